#pragma once
// The main dialog: the fields the commands read, the event log, the connection
// watch and the jumper guard. The command handlers are members too; they live
// beside their subsystems (machine/, pic/).

#include <QDialog>
#include <QIcon>
#include <cstdint>
#include <map>
#include <string>

#include "base/ui_services.h"

class QCheckBox;
class QLineEdit;
class CHexEdit;

namespace tavlo {

class LogView;

enum class CutDirection { Forward, Back };

class CtavloDlg : public QDialog {
    Q_OBJECT
public:
    explicit CtavloDlg(UiServices& ui, QWidget* parent = nullptr);
    ~CtavloDlg() override;

    // Runs the start-up (OnInitDialog), then the dialog modally.
    int DoModal();
    bool OnInitDialog();

    // The field transfer: false loads the members into the fields, true saves the
    // fields into the members with their checks and stops at the first failure.
    bool UpdateData(bool saveAndValidate = true);

    void OnTimer(int timerId);
    void OnSysCommand(unsigned commandId, long parameter);
    void OnOK();
    void OnDestroy();

    void AppendLog(const std::string& line);
    void ClearLogSelection();

    void EnsureNormalMode();
    void EnsureProgrammingMode();

    // Machine commands.
    void OnStatus();
    void OnVersion();
    void OnMotorOn();
    void OnMotorOff();
    void OnCutForward();
    void OnCutBack();
    void RunCutCycle(CutDirection direction);

    // Boot-loader commands.
    void ReadPreamble();
    void OnReadPic();
    void OnErasePic();
    void OnWritePic();
    // The dialog menu's PIC entries: the whole PIC into a HEX file, and the PIC
    // compared with a HEX file.
    void OnSavePic();
    void OnVerifyPic();
    // The whole PIC read once and shown in the memory window.
    void OnShowPicMemory();
    // The log's lines into a plain UTF-8 text file.
    void OnSaveLog();

    // The control with that template id, nullptr when there is none.
    QWidget* Control(int id) const;
    QWidget* ConnectWindow() const { return m_connectWindow; }
    UiServices& Ui() { return m_ui; }

    // Members, in declaration order.
    QCheckBox* m_connectedCheck = nullptr;  // res::kIdConnected
    QCheckBox* m_typeACheck = nullptr;      // res::kIdTypeA
    LogView* m_logList = nullptr;           // res::kIdLog
    QIcon m_icon;
    QDialog* m_connectWindow = nullptr;  // template 129, made only while the board is absent
    int m_timerId = 0;
    bool m_resetPromptPending = true;
    uint16_t m_nextReadAddress = 0;
    uint32_t m_steps = 0;
    uint32_t m_tempo = 0;
    uint32_t m_motors = 0;
    bool m_connected = false;
    uint32_t m_cutRepeat = 1;
    ::CHexEdit* m_addressEdit = nullptr;  // res::kIdAddressEdit
    bool m_programmingMode = false;

public slots:
    void done(int result) override;

protected:
    void timerEvent(QTimerEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void WireCommands();
    QLineEdit* NumberField(int id) const;
    void CentreConnectWindow();
    // The connect window's text for what the last search found.
    void ShowConnectState();
    QString m_connectPrompt;
    // Read PIC's RESET prompt, for the PIC entries that read from address 0.
    void RunReadResetPrompt();
    bool m_destroyed = false;
    std::map<int, QWidget*> m_controls;
    UiServices& m_ui;
};

}  // namespace tavlo
