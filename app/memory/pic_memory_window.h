#pragma once
// The PIC's whole memory at a glance, after one read: a grid of program memory
// (eight words a row) followed by the ID words and the configuration word, the
// checksum and the counts of blank words, a comparison with a HEX file that
// marks every differing word, a jump to an address, a copy of the selection as
// text, and a save of what was read. The grid is a view over a model of the
// words, so opening and scrolling cost the rows in view only.
//
// The window is a top-level window of its own beside the main window, which
// owns it (one at a time) and tells it whenever it changed the PIC or read words
// that differ from those shown: the window then says above the grid that what it
// shows is older, until Relire (F5) reads the PIC again.

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/memory/memory_texts.h"
#include "app/memory/pic_memory_model.h"
#include "base/ui_services.h"
#include "pic/hex_image.h"

class QAction;
class QFont;
class QLabel;
class QPushButton;
class QTableView;
class CHexEdit;

namespace tavlo {

// Where the memory window goes: beside `main` on the right where `room` has
// space for it, else on the left, else on the side with more space, moved no
// further over `main` than it must to stay on the screen.
QPoint PlaceBeside(const QRect& main, const QSize& window, const QRect& room);

class PicMemoryWindow : public QDialog {
    Q_OBJECT
public:
    // Reads the shown words again, after the prompts of the first read; nothing
    // when the read did not end (the main window has said why).
    using Reader = std::function<std::optional<std::vector<uint16_t>>()>;

    // `log` receives the lines the main window's log should keep (the save).
    PicMemoryWindow(UiServices& ui, std::vector<uint16_t> words,
                    std::function<void(const std::string&)> log, Reader reread,
                    QWidget* parent = nullptr);

    PicMemoryModel& Model() { return *m_model; }
    QTableView& Grid() { return *m_grid; }
    CHexEdit& AddressField() { return *m_address; }
    QString SummaryText() const;
    QString ComparisonText() const;
    // The notice that the words shown are older than the PIC; empty while they are not.
    QString StaleNotice() const;
    // Whether Différence suivante/précédente can be used.
    bool CanStepDifferences() const;

    // New words read: shown, the notice gone, the last comparison run again.
    void SetWords(std::vector<uint16_t> words);
    // The main window changed the PIC.
    void NoteChange(PicEvent event);
    // The main window read these words; the notice shows if one differs from the grid.
    void NoteRead(const std::vector<HexWord>& read, PicEvent event);

    // The actions, as the buttons and keys run them.
    void OnReread();
    void OnCompare();
    void OnNextDifference();
    void OnPreviousDifference();
    void OnGoToAddress();
    void OnCopy();
    void OnSave();

    // The selected cells as text: a line for each run of adjacent selected words
    // in a row, "0x%04X :" (its first word's address) and its words.
    QString SelectionText() const;
    // The address of the current cell, if it shows one.
    std::optional<uint32_t> CurrentAddress() const;

private:
    struct Buttons {
        QPushButton* reread;
        QPushButton* compare;
        QPushButton* previous;
        QPushButton* next;
        QPushButton* goTo;
        QPushButton* save;
    };
    // The parts of the window, built once by the constructor.
    void SetUpGrid(const QFont& fixed);
    Buttons MakeButtons();
    void AddKeys();
    void LayOut(const Buttons& buttons);

    void GoTo(uint32_t address);
    void StepDifference(bool forward);
    void ShowSummary();
    void RunComparison();
    // The comparison put aside until the PIC is read again.
    void HoldComparison();
    void EnableStepping(bool enabled);

    UiServices& m_ui;
    std::function<void(const std::string&)> m_log;
    Reader m_reread;
    PicMemoryModel* m_model;
    QLabel* m_stale;
    QTableView* m_grid;
    QLabel* m_summary;
    QLabel* m_comparison;
    QLabel* m_status;
    CHexEdit* m_address;
    std::vector<QPushButton*> m_stepButtons;
    std::vector<QAction*> m_stepKeys;
    // Why the words shown are older than the PIC; none while they are not.
    std::optional<PicEvent> m_staleEvent;
    // The last file compared: its name and its words, compared again after a new read.
    std::string m_fileName;
    std::map<uint32_t, uint16_t> m_fileWords;
    size_t m_fileWordsOutside = 0;
};

}  // namespace tavlo
