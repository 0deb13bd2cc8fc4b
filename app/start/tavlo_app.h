#pragma once
#include "base/ui_services.h"

namespace tavlo {

// The application object: runs the main dialog and ends the program when it closes.
class TavloApp {
public:
    explicit TavloApp(UiServices& ui) : m_ui(ui) {}
    // Returns false: the program has no message loop of its own after the dialog.
    bool InitInstance();

private:
    UiServices& m_ui;
};

}  // namespace tavlo
