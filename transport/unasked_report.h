#pragma once
// The error of an exchange before which the board had sent a report that no
// request asked for, found while in the middle of a run. The board's replies
// name no request: on USB, one sent twice comes a polling interval after the
// first, after the look for stale reports before the next request, and that
// request takes it; its own reply is the one found waiting later. What was
// taken since may then belong to other requests, so the run stops there rather
// than hand on words that may be shifted. A value outside errno's range, and
// one of the codes Windows leaves to applications.

namespace tavlo::hid {

inline constexpr int kUnaskedReportError = 0x20000002;
inline constexpr const char* kUnaskedReportText =
    "the board sent a reply that no request asked for: the replies taken before it may "
    "belong to other requests";

}  // namespace tavlo::hid
