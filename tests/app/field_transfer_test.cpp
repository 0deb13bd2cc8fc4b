// The dialog's number fields as the transfer saves them: the "%u" reading of
// the text, the range checks and the member's value after a refusal.
#include "app/field_transfer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tavlo {
namespace {

constexpr const char* kNotANumber = "Veuillez entrer un entier positif.";
constexpr const char* kStepsRange = "Veuillez entrer un entier compris entre 1 et 128.";
constexpr FieldCheck kNoRange{};
constexpr FieldCheck kSteps{true, 1, 128};
constexpr FieldCheck kMotors{true, 0, 255};

struct SaveCase {
    const char* name;
    std::u16string text;
    FieldCheck check;
    std::optional<uint32_t> value;  // what the member takes
    const char* message;            // nullptr: saved
};

class SaveFieldTest : public testing::TestWithParam<SaveCase> {};

TEST_P(SaveFieldTest, ValueAndMessage) {
    const SaveCase& c = GetParam();
    const FieldOutcome outcome = SaveField(c.text, c.check);
    EXPECT_EQ(outcome.value, c.value);
    EXPECT_EQ(outcome.ok, c.message == nullptr);
    EXPECT_EQ(outcome.message, c.message ? c.message : "");
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SaveFieldTest,
    testing::Values(
        // Read as "%u" reads: blanks, a sign, digits up to the first other character.
        SaveCase{"Plain", u"96", kNoRange, 96u, nullptr},
        SaveCase{"TrailingText", u"  42abc", kNoRange, 42u, nullptr},
        SaveCase{"Tab", u"\t7 8", kNoRange, 7u, nullptr},
        SaveCase{"Plus", u"+5", kNoRange, 5u, nullptr},
        SaveCase{"MinusZero", u"-0", kNoRange, 0u, nullptr},
        SaveCase{"Highest", u"4294967295", kNoRange, 4294967295u, nullptr},
        SaveCase{"Empty", u"", kNoRange, std::nullopt, kNotANumber},
        SaveCase{"Blanks", u"   ", kNoRange, std::nullopt, kNotANumber},
        SaveCase{"Letter", u"x1", kNoRange, std::nullopt, kNotANumber},
        // Only the first 63 characters are read.
        SaveCase{"Past63", std::u16string(62, u'0') + u"12", kNoRange, 1u, nullptr},
        // Never the value modulo 2^32: the number box where the field has no range...
        SaveCase{"Past32Bits", u"4294967296", kNoRange, std::nullopt, kNotANumber},
        SaveCase{"FarPast32Bits", u"99999999999", kNoRange, std::nullopt, kNotANumber},
        SaveCase{"Negative", u"-1", kNoRange, std::nullopt, kNotANumber},
        // ...its range box where it has one, the member keeping its value.
        SaveCase{"StepsPast32Bits", u"4294967297", kSteps, std::nullopt, kStepsRange},
        SaveCase{"StepsNegative", u"-5", kSteps, std::nullopt, kStepsRange},
        // A value out of range but within 32 bits is kept in the member.
        SaveCase{"StepsAbove", u"129", kSteps, 129u, kStepsRange},
        SaveCase{"StepsEmpty", u"", kSteps, std::nullopt, kNotANumber},
        SaveCase{"MotorsZero", u"0", kMotors, 0u, nullptr},
        SaveCase{"Motors255", u"255", kMotors, 255u, nullptr},
        SaveCase{"Motors256", u"256", kMotors, 256u,
                 "Veuillez entrer un entier compris entre 0 et 255."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavlo
