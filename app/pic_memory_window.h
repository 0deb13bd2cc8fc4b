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

#include <QAbstractTableModel>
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

#include "base/ui_services.h"
#include "pic/hex_image.h"

class QAction;
class QLabel;
class QPushButton;
class QTableView;
class CHexEdit;

namespace tavlo {

class CPicMemoryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kColumns = 8;
    static constexpr int kProgramRows = 0x2000 / kColumns;
    static constexpr int kIdRow = kProgramRows;          // 0x2000-0x2003
    static constexpr int kConfigRow = kProgramRows + 1;  // 0x2007

    // `words` holds the words read from address 0 on, at least to 0x2007.
    explicit CPicMemoryModel(std::vector<uint16_t> words, QObject* parent = nullptr);
    // New words read, the comparison's marks cleared.
    void SetWords(std::vector<uint16_t> words);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The word address a cell shows; nothing for the empty cells of the ID and
    // configuration rows.
    std::optional<uint32_t> AddressOf(const QModelIndex& index) const;
    // The cell of a shown address; invalid for an address the grid does not show.
    QModelIndex IndexOf(uint32_t address) const;
    uint16_t Word(uint32_t address) const { return m_words[address]; }
    const std::vector<uint16_t>& Words() const { return m_words; }

    // Marks the words that differ from the file's (a file's word per address);
    // the differing addresses, in order.
    const std::vector<uint32_t>& Compare(const std::map<uint32_t, uint16_t>& fileWords);
    // No word marked, no difference.
    void ClearComparison();
    const std::vector<uint32_t>& Differences() const { return m_differences; }

private:
    std::vector<uint16_t> m_words;
    std::map<uint32_t, uint16_t> m_fileWords;  // only the differing ones
    std::vector<uint32_t> m_differences;
};

// What the main window did that leaves an open memory window showing older words.
enum class PicEvent {
    Erased,      // Erase PIC
    Programmed,  // Write PIC
    Saved,       // the save read other words than those shown
    Verified,    // the verify read other words than those shown
    Read,        // Read PIC read other words than those shown
};
// "Contenu lu avant l'effacement du PIC : relire pour le mettre à jour" and its kin.
QString StaleText(PicEvent event);
// Before a save of words the PIC may no longer hold: "Le contenu affiché a été lu
// avant l'effacement du PIC. L'enregistrer quand même ?" and its kin.
std::string StaleSaveQuestion(PicEvent event);
// After it: "Contenu lu avant l'effacement du PIC enregistré dans copie.hex".
std::string StaleSavedLine(PicEvent event, const std::string& fileName);

// Where the memory window goes: beside `main` on the right where `room` has
// space for it, else on the left, else on the side with more space, moved no
// further over `main` than it must to stay on the screen.
QPoint PlaceBeside(const QRect& main, const QSize& window, const QRect& room);

// What a comparison found, as the window says it: of the `fileWords` words the
// file names in the shown memory `differing` differ; `otherNonBlank` words the
// file does not name are not blank on the PIC; `outside` words of the file are
// beyond the shown memory.
QString DescribeComparison(size_t fileWords, size_t differing, size_t otherNonBlank,
                           size_t outside);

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

    CPicMemoryModel& Model() { return *m_model; }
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
    CPicMemoryModel* m_model;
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

// The memory window `owner` (the main window) has open, if any.
PicMemoryWindow* OpenMemoryWindow(QObject* owner);
// Makes `window` the one `owner` has open: deleted with `owner` at the latest.
void AdoptMemoryWindow(QObject* owner, PicMemoryWindow* window);
// Tell the memory window `owner` has open, if any.
void NotePicChanged(QObject* owner, PicEvent event);
void NotePicRead(QObject* owner, const std::vector<HexWord>& read, PicEvent event);

}  // namespace tavlo
