/*
 * Runs the main dialog: builds its controls from a template, searches for the board until one
 * answers, and moves values between the fields and the members. DoModal prepares everything in
 * OnInitDialog and then blocks in exec; if no board was found, OnTimer searches again at each tick
 * and shows or hides the connect window. Buttons reach their handlers through WireCommands, and
 * the PIC and log file commands through the context menu. accept and reject both end in done,
 * which asks for the jumper to be put back before the dialog closes. m_connected and
 * m_programmingMode carry the state between these paths.
 */
#include "app/tavlo_dlg.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTimerEvent>

#include "app/about_dlg.h"
#include "app/app_icon.h"
#include "app/dialog_builder.h"
#include "app/field_transfer.h"
#include "app/hex_file_choice.h"
#include "app/log_view.h"
#include "app/qt_text.h"
#include "base/log_line.h"
#include "base/output_file.h"
#include "base/stopwatch.h"
#include "hexedit/hex_edit.h"
#include "resources/control_ids.h"
#include "transport/transport.h"

namespace tavlo {

namespace {
// How often the board is searched for while none is connected: twice a second.
constexpr int kTimerPeriodMs = 500;
constexpr unsigned kAboutCommand = 16;  // IDM_ABOUTBOX
constexpr const char* kSavePicItem = "Sauvegarder le PIC dans un fichier HEX...";
constexpr const char* kVerifyPicItem = "Vérifier le PIC avec un fichier HEX...";
constexpr const char* kShowPicMemoryItem = "Afficher la mémoire du PIC...";
constexpr const char* kSaveLogItem = "Enregistrer le journal...";
constexpr const char* kSaveLogCaption = "Enregistrer le journal";
constexpr const char* kSaveLogCancelledLine = "Enregistrement du journal annulé";
constexpr const char* kBoardInUseText = "L'interface KOTAR est utilisée par un autre programme...";
}  // namespace

CtavloDlg::CtavloDlg(UiServices& ui, QWidget* parent) : QDialog(parent), m_ui(ui) {
    setWindowFlags(kDialogWindowFlags);
    m_icon = AppIcon();
    InstallStopwatchClock(&m_ui.GetClock());

    // The callback has to give these two ids their own classes, because the static_casts below
    // take a CHexEdit and a LogView for granted. Null leaves the control to BuildDialog.
    const BuiltDialog built =
        BuildDialog(res::MainDialogTemplate(), this,
                    [](const res::ControlTemplate& control, QWidget* parent) -> QWidget* {
                        if (control.id == res::kIdAddressEdit) {
                            return new CHexEdit(parent);
                        }
                        if (control.id == res::kIdLog) {
                            return new LogView(parent);
                        }
                        return nullptr;
                    });
    m_controls = built.byId;
    // These casts are unchecked: the template must hold each id with the matching kind of control,
    // and changing one there means changing it here.
    m_connectedCheck = static_cast<QCheckBox*>(Control(res::kIdConnected));
    m_typeACheck = static_cast<QCheckBox*>(Control(res::kIdTypeA));
    m_logList = static_cast<LogView*>(Control(res::kIdLog));
    m_addressEdit = static_cast<CHexEdit*>(Control(res::kIdAddressEdit));
    m_addressEdit->SetMessageBoxService(&m_ui);
    WireCommands();
    // The About box is also where help is usually looked for.
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { OnSysCommand(kAboutCommand, 0); });
}

CtavloDlg::~CtavloDlg() = default;

// Null for an id the template does not hold. WireCommands, UpdateData and OnInitDialog use the
// result directly, so the ids they name must exist in the main template.
QWidget* CtavloDlg::Control(int id) const {
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

QLineEdit* CtavloDlg::NumberField(int id) const {
    return static_cast<QLineEdit*>(Control(id));
}

// Ties each button to its handler from one table; a new button needs a row here. OK is in the
// table too, rather than tied to accept, so that OnOK can check the fields first.
void CtavloDlg::WireCommands() {
    const std::pair<int, void (CtavloDlg::*)()> commands[] = {
        {res::kIdOk, &CtavloDlg::OnOK},
        {res::kIdVersion, &CtavloDlg::OnVersion},
        {res::kIdStatus, &CtavloDlg::OnStatus},
        {res::kIdCutForward, &CtavloDlg::OnCutForward},
        {res::kIdMotorOn, &CtavloDlg::OnMotorOn},
        {res::kIdMotorOff, &CtavloDlg::OnMotorOff},
        {res::kIdCutBack, &CtavloDlg::OnCutBack},
        {res::kIdReadPic, &CtavloDlg::OnReadPic},
        {res::kIdWritePic, &CtavloDlg::OnWritePic},
        {res::kIdErasePic, &CtavloDlg::OnErasePic},
    };
    for (const auto& [id, handler] : commands) {
        auto* button = static_cast<QPushButton*>(Control(id));
        // The handler is copied into the lambda, which outlives the local table. It is named again
        // because a structured binding cannot be captured plainly before C++20.
        connect(button, &QPushButton::clicked, this,
                [this, handler = handler] { (this->*handler)(); });
    }
}

int CtavloDlg::DoModal() {
    // The fields are filled and the first search is done before exec shows the dialog. The connect
    // window only appears with the first timer tick, about half a second later, as the timer needs
    // the event loop that exec runs.
    OnInitDialog();
    // Modal to no other window: the PIC memory window, a window of its own, stays usable.
    setWindowModality(Qt::WindowModal);
    return exec();
}

bool CtavloDlg::OnInitDialog() {
    UpdateData(false);  // the constructor's values into the fields
    // The system menu's About item: this platform's window menu cannot be
    // extended, so the dialog's own context menu carries it (contextMenuEvent).
    setWindowIcon(m_icon);

    // The opening values, set after the first transfer, so a second UpdateData(false) has to bring
    // them to the screen. m_cutRepeat keeps the value it had from construction. The address field
    // holds its own value and takes no part in UpdateData.
    m_steps = 96;
    m_tempo = 20;
    m_addressEdit->SetValue(0);
    m_motors = 255;
    UpdateData(false);

    if (LocateDevice()) {
        m_connectedCheck->setChecked(true);
        m_connected = true;
    }
    if (!m_connected) {
        // Created only when the first search fails. A null m_connectWindow therefore means that a
        // board was there from the start, which is why OnTimer tests it. The dialog is its parent
        // and deletes it.
        m_connectWindow = new QDialog(this, kDialogWindowFlags);
        BuildDialog(res::ConnectDialogTemplate(), m_connectWindow);
        m_connectWindow->setWindowIcon(m_icon);
        // The template's text is kept before ShowConnectState can replace it, since it has to come
        // back once the board is no longer held by another program.
        m_connectPrompt = m_connectWindow->findChild<QLabel*>()->text();
        ShowConnectState();
        m_timerId = startTimer(kTimerPeriodMs);
    }
    m_resetPromptPending = true;
    m_nextReadAddress = 0;
    Control(res::kIdOk)->setFocus();
    return true;
}

void CtavloDlg::timerEvent(QTimerEvent* event) {
    OnTimer(event->timerId());
}

// Puts the middle of the connect window on the middle of the dialog, frames included. With the
// dialog at x 100 and 400 wide, and a window 200 wide, x is (100 + 500 - 200) / 2 = 200: both
// centres are at 300.
void CtavloDlg::CentreConnectWindow() {
    const QRect dialog = frameGeometry();
    const QRect window = m_connectWindow->frameGeometry();
    const int dialogRight = dialog.x() + dialog.width();
    const int dialogBottom = dialog.y() + dialog.height();
    m_connectWindow->move((dialog.x() + dialogRight - window.width()) / 2,
                          (dialog.y() + dialogBottom - window.height()) / 2);
    m_connectWindow->update();
}

// A board that is plugged in but held by another program needs no plugging in:
// the window says what keeps it, and asks again for the board once the search
// no longer finds it held.
void CtavloDlg::ShowConnectState() {
    // Both callers run LocateDevice first, so the failure read here belongs to the latest search.
    const bool inUse = LastAttachFailure().refusal == AttachRefusal::InUse;
    m_connectWindow->findChild<QLabel*>()->setText(inUse ? FromUtf8(kBoardInUseText)
                                                         : m_connectPrompt);
}

// One search for the board, with the connect window brought into line with its result. A search
// that fails leaves m_connected as it was.
void CtavloDlg::OnTimer(int timerId) {
    if (m_connectWindow) {
        // Repeated at each tick, so the window follows a dialog that the user has moved.
        CentreConnectWindow();
    }
    if (LocateDevice()) {
        m_connectedCheck->setChecked(true);
        m_connected = true;
    }
    // The timer ends with the first success, but this tick carries on: the setVisible below is
    // what hides the connect window.
    if (m_connected) {
        killTimer(timerId);
    }
    if (m_connectWindow) {
        ShowConnectState();
        const bool wasVisible = m_connectWindow->isVisible();
        m_connectWindow->setVisible(!m_connected);
        if (!wasVisible && m_connectWindow->isVisible()) {
            // A window's frame is known only once it is shown: centre it again so
            // that it appears centred rather than off by its frame until the next tick.
            CentreConnectWindow();
        }
    }
}

void CtavloDlg::contextMenuEvent(QContextMenuEvent* event) {
    const std::string_view itemText = res::LoadString(res::kAboutMenuStringId);
    // Without the About text there is no menu at all, not even the log entry.
    if (itemText.empty()) {
        return;
    }
    QMenu menu(this);
    // These stay null while no board is connected. The menu is not rebuilt while it is open, so a
    // board found in the meantime adds its entries only the next time.
    QAction* save = nullptr;
    QAction* verify = nullptr;
    QAction* memory = nullptr;
    // The PIC entries need the board, as the buttons do.
    if (m_connected) {
        save = menu.addAction(FromUtf8(kSavePicItem));
        verify = menu.addAction(FromUtf8(kVerifyPicItem));
        memory = menu.addAction(FromUtf8(kShowPicMemoryItem));
        menu.addSeparator();
    }
    QAction* saveLog = menu.addAction(FromUtf8(kSaveLogItem));
    QAction* about = menu.addAction(FromUtf8(itemText));
    QAction* chosen = menu.exec(event->globalPos());
    // This return has to come before the comparisons: with no board, save is null too, and a
    // dismissed menu would otherwise match it and start OnSavePic.
    if (chosen == nullptr) {
        return;
    }
    if (chosen == about) {
        OnSysCommand(kAboutCommand, 0);
    } else if (chosen == save) {
        OnSavePic();
    } else if (chosen == verify) {
        OnVerifyPic();
    } else if (chosen == memory) {
        OnShowPicMemory();
    } else if (chosen == saveLog) {
        OnSaveLog();
    }
}

// Writes the whole log to a file the user picks. Cancelling, failing and succeeding each add a
// line to the log; the text is taken before the success line is added, so the file does not
// contain it.
void CtavloDlg::OnSaveLog() {
    const auto chosen = m_ui.ChooseSaveFile("Fichier texte", "*.txt", kSaveLogCaption);
    if (!chosen) {
        AppendLog(kSaveLogCancelledLine);
        return;
    }
    // A name without an extension gets ".txt", so that any editor opens it.
    std::string path = *chosen;
    // "journal" becomes "journal.txt", while "journal.log" stays. This comes before ConfirmReplace
    // because the file chooser only saw the name as typed: the question must be about the file
    // that will really be written.
    if (QFileInfo(FromUtf8(path)).suffix().isEmpty()) {
        path += ".txt";
    }
    if (!ConfirmReplace(m_ui, path, kSaveLogCaption)) {
        AppendLog(kSaveLogCancelledLine);
        return;
    }
    const std::string name = QFileInfo(FromUtf8(path)).fileName().toStdString();
    std::string reason;
    QString text = m_logList->AllText();
#ifdef _WIN32
    // A text file for a person on Windows: CRLF line ends, as Notepad writes them.
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
#endif
    if (!WriteOutputFile(path, text.toStdString(), reason)) {
        AppendLog("Échec de l'écriture : journal non enregistré");
        const std::string shown = QDir::toNativeSeparators(FromUtf8(path)).toStdString();
        m_ui.ShowBox({"Impossible d'écrire le fichier " + shown + " :\r\n" + reason,
                      kSaveLogCaption, BoxIcon::Exclamation, BoxButtons::Ok});
        return;
    }
    AppendLog("Journal enregistré dans " + name);
}

void CtavloDlg::OnSysCommand(unsigned commandId, long /*parameter*/) {
    // The low four bits are masked off, as Windows reserves them in system command ids: 16 is
    // 0x10, and 0x13 would count as About too. An id compared this way must have those bits at
    // zero.
    if ((commandId & 0xFFF0) == kAboutCommand) {
        CAboutDlg about(this);
        about.exec();
    }
    // The window manager handles this platform's own window commands itself.
}

// With false, copies the members into the fields; with true, reads the fields back in table order
// and stops at the first one refused. There is no rollback: when the third field is refused, the
// first two members already hold their new values. A caller that gets false should not go on with
// the command.
bool CtavloDlg::UpdateData(bool saveAndValidate) {
    struct Field {
        int id;
        uint32_t* member;
        FieldCheck check;
    };
    const Field fields[] = {
        {res::kIdSteps, &m_steps, {true, 1, 128}},
        {res::kIdTempo, &m_tempo, {true, 1, 127}},
        {res::kIdMotors, &m_motors, {true, 0, 255}},  // one byte on the wire
        {res::kIdCutRepeat, &m_cutRepeat, {}},
    };
    for (const Field& field : fields) {
        QLineEdit* edit = NumberField(field.id);
        if (!saveAndValidate) {
            edit->setText(QString::number(*field.member));
            continue;
        }
        const QString text = edit->text();
        // The view borrows the buffer of text, which must live until SaveField returns. QString
        // holds UTF-16, so nothing is converted.
        const FieldOutcome outcome =
            SaveField(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                          static_cast<size_t>(text.size())),
                      field.check);
        // Stored before ok is looked at: a refused field can still change its member if SaveField
        // gives a value.
        if (outcome.value) {
            *field.member = *outcome.value;
        }
        if (!outcome.ok) {
            m_ui.ShowBox({outcome.message, kApplicationName, BoxIcon::Exclamation, BoxButtons::Ok});
            // The refused field is selected whole, so that typing replaces it.
            edit->setFocus();
            edit->selectAll();
            return false;
        }
    }
    return true;
}

void CtavloDlg::OnOK() {
    if (!UpdateData(true)) {
        return;  // the message was shown; the dialog stays open
    }
    accept();
}

// The jumper prompt comes while the dialog is still open, before QDialog::done hides it and ends
// exec. The flag is raised before OnDestroy, so a second close arriving while the prompt is up
// does not ask again.
void CtavloDlg::done(int result) {
    if (!m_destroyed) {
        m_destroyed = true;
        OnDestroy();
    }
    QDialog::done(result);
}

void CtavloDlg::OnDestroy() {
    EnsureNormalMode();
}

// Takes UTF-8 text without its final form, which LogLine gives it. The selection is dropped and
// the view moved to the end, so the newest line shows even if the user had scrolled up.
void CtavloDlg::AppendLog(const std::string& line) {
    m_logList->AddLine(FromUtf8(LogLine(line)));
    ClearLogSelection();
    m_logList->ScrollToEnd();  // the list's rows have one height: this costs the same at any length
}

void CtavloDlg::ClearLogSelection() {
    // clear() resets the current row as well as the selection; clearSelection() would leave the
    // current row in place.
    m_logList->selectionModel()->clear();
}

// Asks for the jumper only when m_programmingMode says it is in the other position, so calling
// this again costs nothing. The box's answer is not looked at: closing it counts as having moved
// the jumper. The JumperMove in the request is what lets SimulatedJumperUi move the simulated one.
// The address returns to 0 only when the mode really changes.
void CtavloDlg::EnsureNormalMode() {
    if (m_programmingMode) {
        m_ui.ShowBox({"Mettez le cavalier en position normale", kJumperCaption,
                      BoxIcon::Exclamation, BoxButtons::Ok, JumperMove::ToNormal});
        m_addressEdit->SetValue(0);
    }
    m_programmingMode = false;
}

// The counterpart of EnsureNormalMode, for commands that need the programming position. The flag
// changes after the box has closed, so code that runs while it is open still sees the old mode.
void CtavloDlg::EnsureProgrammingMode() {
    if (!m_programmingMode) {
        m_ui.ShowBox({"Mettez le cavalier en position programmation", kJumperCaption,
                      BoxIcon::Exclamation, BoxButtons::Ok, JumperMove::ToProgramming});
        m_addressEdit->SetValue(0);
    }
    m_programmingMode = true;
}

}  // namespace tavlo
