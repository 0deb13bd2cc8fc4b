#pragma once
// What to tell a user whom the system does not let open the board's node.

namespace tavlo {

// True for the error codes of an open refused for lack of rights.
bool IsPermissionError(int code);
// True for the error code of an open refused because another program holds the board.
bool IsInUseError(int code);

// The advice, in English for the command line and in French for the window.
const char* PermissionHint();
const char* PermissionHintFrench();

}  // namespace tavlo
