#include "hexedit/hex_edit.h"

#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <optional>

#include "hexedit/clipboard_text.h"
#include "hexedit/hex_text.h"
#include "hexedit/key_filter.h"
#include "hexedit/paste_check.h"
#include "hexedit/qt_clipboard_access.h"

namespace {

std::u16string_view View(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())};
}

// The key-downs the filter watches. Ctrl counts whatever else is held with it;
// Delete counts with any modifiers (Shift+Delete cuts, Ctrl+Delete erases a word).
std::optional<tavlo::WatchedKey> WatchedKeyOf(const QKeyEvent& event) {
    const bool ctrl = event.modifiers().testFlag(Qt::ControlModifier);
    if (ctrl && event.key() == Qt::Key_X) {
        return tavlo::WatchedKey::CtrlX;
    }
    if (ctrl && event.key() == Qt::Key_V) {
        return tavlo::WatchedKey::CtrlV;
    }
    if (event.key() == Qt::Key_Delete) {
        return tavlo::WatchedKey::Delete;
    }
    return std::nullopt;
}

// The text a key event would type into the line edit, empty when it types
// nothing. Ctrl and Ctrl+Shift make shortcuts, never text, as the line edit
// itself decides; with other modifiers (AltGr, Alt) the text is typed.
QString TypedText(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ControlModifier ||
        modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) {
        return {};
    }
    return event.text();
}

QString FromCode(char32_t code) {
    return QString::fromUcs4(&code, 1);
}

}  // namespace

tavlo::FieldState CHexEdit::Snapshot::State() const {
    return {View(text), start, end};
}

CHexEdit::CHexEdit(QWidget* parent)
    : QLineEdit(parent),
      m_systemClipboard(std::make_unique<tavlo::QtClipboardAccess>()),
      m_clipboard(m_systemClipboard.get()) {
    // A drop would put text in past the filter; the field takes none.
    setAcceptDrops(false);
    // Typed text should arrive as key events, where the filter sees it; commits
    // from an input method that still arrive are filtered in inputMethodEvent.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // textChanged follows every change, typed or set, so the mode never lags.
    connect(this, &QLineEdit::textChanged, this, &CHexEdit::OnUpdate);
}

CHexEdit::~CHexEdit() = default;

void CHexEdit::SetClipboard(tavlo::ClipboardAccess* clipboard) {
    m_clipboard = clipboard != nullptr ? clipboard : m_systemClipboard.get();
}

uint32_t CHexEdit::GetValue() const {
    return tavlo::FieldValue(View(text()), m_hexMode);
}

void CHexEdit::SetValue(int32_t value) {
    setText(QString::fromLatin1(tavlo::FormatFieldValue(value)));
}

void CHexEdit::OnUpdate() {
    m_hexMode = tavlo::IsHexMode(View(text()));
    update();
}

int CHexEdit::OnConvert() {
    const QString now = text();
    setText(QString::fromLatin1(tavlo::ConvertFieldText(View(now), m_hexMode)));
    return 0;
}

CHexEdit::Snapshot CHexEdit::Capture() const {
    Snapshot s;
    s.text = text();
    if (hasSelectedText()) {
        s.start = selectionStart();
        s.end = selectionEnd();
    } else {
        s.start = s.end = cursorPosition();
    }
    return s;
}

bool CHexEdit::PreTranslateMessage(QKeyEvent* event) {
    const Snapshot now = Capture();
    const tavlo::FieldState field = now.State();

    if (const std::optional<tavlo::WatchedKey> key = WatchedKeyOf(*event)) {
        const bool pasteAllowed =
            *key == tavlo::WatchedKey::CtrlV && tavlo::PasteAllowed(field, PeekClipboard());
        return tavlo::FilterKeyDown(*key, field, pasteAllowed) == tavlo::FilterAction::Eat;
    }
    // Backspace with any modifiers, as the character 8.
    if (event->key() == Qt::Key_Backspace) {
        return tavlo::FilterCharacter(tavlo::kBackspaceCode, field).action ==
               tavlo::FilterAction::Eat;
    }

    const QString typed = TypedText(*event);
    if (typed.isEmpty()) {
        return false;  // not watched: the line edit handles it as it likes
    }
    const QList<uint> codes = typed.toUcs4();
    if (codes.size() != 1) {
        // Several characters from one key: each one is weighed in turn.
        TypeFiltered(typed);
        return true;
    }
    const tavlo::CharacterVerdict verdict = tavlo::FilterCharacter(codes.front(), field);
    switch (verdict.action) {
        case tavlo::FilterAction::Pass:
            return false;
        case tavlo::FilterAction::Eat:
            return true;
        case tavlo::FilterAction::Replace:
            // The line edit would type the key's own text; put in the replacement
            // instead, through insert so that it can be undone like typing.
            if (!isReadOnly()) {
                insert(FromCode(verdict.character));
            }
            return true;
    }
    return true;
}

void CHexEdit::TypeFiltered(const QString& text) {
    for (uint code : text.toUcs4()) {
        const Snapshot now = Capture();
        const tavlo::CharacterVerdict verdict = tavlo::FilterCharacter(code, now.State());
        if (verdict.action != tavlo::FilterAction::Eat && verdict.character >= 32 &&
            !isReadOnly()) {
            insert(FromCode(verdict.character));
        }
    }
}

void CHexEdit::keyPressEvent(QKeyEvent* event) {
    if (PreTranslateMessage(event)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CHexEdit::inputMethodEvent(QInputMethodEvent* event) {
    // Composition is not shown; only committed text counts, through the filter.
    TypeFiltered(event->commitString());
    event->accept();
}

void CHexEdit::contextMenuEvent(QContextMenuEvent* event) {
    OnContextMenu(event->globalPos());
    event->accept();
}

void CHexEdit::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton) {
        // The line edit would insert the selection's text unchecked; the press
        // has already put the caret where the text goes.
        PasteSelection();
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void CHexEdit::PasteSelection() {
    if (isReadOnly()) {
        return;
    }
    const std::optional<std::string> selection = m_clipboard->SelectionText();
    if (!selection) {
        return;
    }
    // The text goes in at the caret, in place of nothing, as the line edit's own
    // middle-click paste does; a refused text leaves the field as it was.
    deselect();
    if (CheckPasteText(*selection)) {
        insert(QString::fromUtf8(selection->data(), static_cast<int>(selection->size())));
    }
}

bool CHexEdit::CheckPasteText(std::string_view text) const {
    const Snapshot now = Capture();
    return tavlo::CheckPasteText(now.State(), text);
}

tavlo::ClipboardPeek CHexEdit::PeekClipboard() {
    tavlo::ClipboardPeek peek = tavlo::PeekClipboard(*m_clipboard);
    if (!peek.opened) {
        ShowCannotOpenClipboard();
    }
    return peek;
}

void CHexEdit::ShowCannotOpenClipboard() {
    if (m_boxes != nullptr) {
        m_boxes->ShowBox({"Cannot open clipboard!", tavlo::kApplicationName, tavlo::BoxIcon::None,
                          tavlo::BoxButtons::Ok});
    }
}

QMenu* CHexEdit::BuildContextMenu() {
    const Snapshot now = Capture();
    const tavlo::ContextMenuInputs inputs{now.State(), isReadOnly(), isUndoAvailable(),
                                          PeekClipboard()};
    const auto grayed = tavlo::GrayedContextMenuEntries(inputs);

    auto menu = new QMenu(this);
    for (int i = 0; i < tavlo::kContextMenuSize; ++i) {
        const tavlo::ContextMenuEntry& entry = tavlo::kContextMenuEntries[i];
        if (entry.text == nullptr) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromUtf8(entry.text));
        action->setData(entry.id);
        action->setEnabled(!grayed[i]);
    }
    return menu;
}

void CHexEdit::OnContextMenu(const QPoint& globalPos) {
    setFocus(Qt::OtherFocusReason);
    QPointer<QMenu> menu = BuildContextMenu();
    QPointer<CHexEdit> self = this;
    const QAction* chosen = menu->exec(globalPos);
    // The field may have gone with its dialog while the menu was open.
    const int id = chosen != nullptr ? chosen->data().toInt() : 0;
    delete menu.data();
    if (self != nullptr && id != 0) {
        OnCommand(id);
    }
}

bool CHexEdit::OnCommand(int id) {
    if (tavlo::IsEditCommand(id)) {
        // Without the clipboard the text is not rewritten, but the command still runs.
        if (m_clipboard->Open()) {
            NormalizeClipboardText();
        }
        RunEditCommand(id);
        return true;
    }
    if (id == tavlo::ID_SELECT_ALL) {
        selectAll();
        return true;
    }
    if (id == tavlo::ID_CONVERT) {
        OnConvert();
        return true;
    }
    return false;
}

void CHexEdit::NormalizeClipboardText() {
    tavlo::NormalizeClipboardText(*m_clipboard);
}

void CHexEdit::RunEditCommand(int id) {
    // The line edit would edit a read-only text through these calls; a read-only
    // field only copies. Clearing also needs a selection: QLineEdit::del alone
    // would erase the character after the caret.
    const bool editable = !isReadOnly();
    switch (id) {
        case tavlo::kMenuUndoCommand:
            if (editable) {
                undo();
            }
            break;
        case tavlo::kMenuCutCommand:
            if (editable) {
                cut();
            } else {
                copy();
            }
            break;
        case tavlo::kMenuCopyCommand:
            copy();
            break;
        case tavlo::kMenuPasteCommand:
            if (editable) {
                paste();
            }
            break;
        case tavlo::kMenuClearCommand:
            if (editable && hasSelectedText()) {
                del();
            }
            break;
        default:
            break;
    }
}
