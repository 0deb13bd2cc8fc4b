#pragma once
// The one way code below the window asks the operator something: a modal box.
// The window layer implements it with real boxes; tests use a recorder that
// answers from a script and keeps every box it was asked to show.

#include <string>

namespace tavlo {

enum class BoxIcon { None, Exclamation };  // the warning and exclamation icons are one icon
enum class BoxButtons { Ok, OkCancel };
enum class BoxAnswer { Ok, Cancel };
// Where a box asks the operator to move the board's jumper, the position it
// names; closing such a box counts as having moved it (the simulated board
// follows it).
enum class JumperMove { None, ToNormal, ToProgramming };

struct BoxRequest {
    std::string text;  // UTF-8
    std::string caption;
    BoxIcon icon = BoxIcon::None;
    BoxButtons buttons = BoxButtons::Ok;
    JumperMove jumper = JumperMove::None;
    // The button Enter presses; Cancel only on an OK+Cancel box.
    BoxAnswer defaultButton = BoxAnswer::Ok;
};

class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    // Shows the box modally and returns when the operator has closed it.
    // Escape and the close button answer Cancel on an OK+Cancel box, OK on an OK box.
    virtual BoxAnswer ShowBox(const BoxRequest& request) = 0;
};

// The name every box without a caption of its own carries.
inline constexpr const char* kApplicationName = "tavlo";

}  // namespace tavlo
