#pragma once
// The address field: a line edit holding a PIC word address either in
// hexadecimal with a "0x" prefix or in decimal. It filters typing and pasting
// so the prefix stays whole and only hex digits get in, offers its own French
// context menu with a hexadecimal/decimal conversion, and upper-cases the
// clipboard's text before the menu's edit commands. Every decision is one of
// the Qt-free functions beside it; this class gathers their inputs and applies
// their answers.

#include <QLineEdit>
#include <QString>
#include <cstdint>
#include <memory>
#include <string_view>

#include "base/message_box.h"
#include "hexedit/clipboard_access.h"
#include "hexedit/context_menu.h"
#include "hexedit/field_state.h"

class QMenu;

class CHexEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit CHexEdit(QWidget* parent = nullptr);
    ~CHexEdit() override;

    // Where "Cannot open clipboard!" goes; none shows no box.
    void SetMessageBoxService(tavlo::MessageBoxService* boxes) { m_boxes = boxes; }
    // The clipboard to use; nullptr goes back to the system clipboard.
    void SetClipboard(tavlo::ClipboardAccess* clipboard);

    // The number in the field, 0 when the text holds none.
    uint32_t GetValue() const;
    // Shows the value as "0x%04x".
    void SetValue(int32_t value);
    // The text reads as hexadecimal; follows every change of the text.
    bool IsHexMode() const { return m_hexMode; }

    // Recomputes the mode after a change of the text.
    void OnUpdate();
    // Rewrites the shown number from hexadecimal to decimal or back. Returns 0.
    int OnConvert();
    // The keyboard filter: true when the key event is used up here (refused,
    // or its character inserted in a replaced form).
    bool PreTranslateMessage(QKeyEvent* event);
    // Builds the menu with the entries' states as they are now, shows it at the
    // screen point and carries out the chosen command.
    void OnContextMenu(const QPoint& globalPos);
    // The menu OnContextMenu shows; each action carries its command id as data.
    // The caller owns it.
    QMenu* BuildContextMenu();
    // Carries out a menu command; false for an id that is not one of the menu's.
    bool OnCommand(int id);
    // The paste check of a text (UTF-8) against the field as it is now.
    bool CheckPasteText(std::string_view text) const;
    // Upper-cases the clipboard's text; the clipboard is open on entry and
    // closed on return.
    void NormalizeClipboardText();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The text and selection taken at one moment, and the view the rules read.
    struct Snapshot {
        QString text;
        int start = 0;
        int end = 0;
        tavlo::FieldState State() const;
    };
    Snapshot Capture() const;
    // Reads the clipboard for a paste decision, telling the operator when it
    // would not open.
    tavlo::ClipboardPeek PeekClipboard();
    void ShowCannotOpenClipboard();
    // Runs each character of a text through the character rule, inserting those
    // that pass, one after the other.
    void TypeFiltered(const QString& text);
    void RunEditCommand(int id);
    // The middle click's paste of the selection, through the paste check.
    void PasteSelection();

    bool m_hexMode = false;
    tavlo::MessageBoxService* m_boxes = nullptr;
    std::unique_ptr<tavlo::ClipboardAccess> m_systemClipboard;
    tavlo::ClipboardAccess* m_clipboard = nullptr;
};
