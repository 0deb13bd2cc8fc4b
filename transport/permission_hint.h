#pragma once
// What to tell a user whom Linux does not let open the board's node: the
// advice of the hidraw backend, and of the simulated board, which answers with
// the codes of a Linux board.

namespace tavlo {

// The advice, in English for the command line and in French for the window.
const char* PermissionHint();
const char* PermissionHintFrench();

}  // namespace tavlo
