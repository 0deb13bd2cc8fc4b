/*
 * Checks that the six outcomes listed in the test give different texts: a set drops duplicates, so
 * two equal texts would leave it smaller than the list.
 */
#include "ops/operation.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tavlo::ops {
namespace {

TEST(OutcomeText, EveryOutcomeHasItsOwnText) {
    const Outcome all[] = {Outcome::Done,    Outcome::NoBoard, Outcome::TransferFailed,
                           Outcome::Refused, Outcome::Busy,    Outcome::Cancelled};
    std::set<std::string> texts;
    for (Outcome outcome : all) {
        texts.insert(OutcomeText(outcome));
    }
    EXPECT_EQ(texts.size(), std::size(all));
}

}  // namespace
}  // namespace tavlo::ops
