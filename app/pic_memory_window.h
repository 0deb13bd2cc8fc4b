#pragma once
// The PIC's whole memory at a glance, after one read: a grid of program memory
// (eight words a row) followed by the ID words and the configuration word, the
// checksum and the counts of blank words, a comparison with a HEX file that
// marks every differing word, a jump to an address, a copy of the selection as
// text, and a save of what was read. The grid is a view over a model of the
// words, so opening and scrolling cost the rows in view only.

#include <QAbstractTableModel>
#include <QDialog>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/ui_services.h"

class QLabel;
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
    const std::vector<uint32_t>& Differences() const { return m_differences; }

private:
    std::vector<uint16_t> m_words;
    std::map<uint32_t, uint16_t> m_fileWords;  // only the differing ones
    std::vector<uint32_t> m_differences;
};

class PicMemoryWindow : public QDialog {
    Q_OBJECT
public:
    // `log` receives the lines the main window's log should keep (the save).
    PicMemoryWindow(UiServices& ui, std::vector<uint16_t> words,
                    std::function<void(const std::string&)> log, QWidget* parent = nullptr);

    CPicMemoryModel& Model() { return *m_model; }
    QTableView& Grid() { return *m_grid; }
    CHexEdit& AddressField() { return *m_address; }
    QString SummaryText() const;
    QString ComparisonText() const;

    // The actions, as the buttons and keys run them.
    void OnCompare();
    void OnNextDifference();
    void OnPreviousDifference();
    void OnGoToAddress();
    void OnCopy();
    void OnSave();

    // The selected cells as text: a line for each row, "%04X :" and its words.
    QString SelectionText() const;
    // The address of the current cell, if it shows one.
    std::optional<uint32_t> CurrentAddress() const;

private:
    void GoTo(uint32_t address);
    void StepDifference(bool forward);

    UiServices& m_ui;
    std::function<void(const std::string&)> m_log;
    CPicMemoryModel* m_model;
    QTableView* m_grid;
    QLabel* m_summary;
    QLabel* m_comparison;
    QLabel* m_status;
    CHexEdit* m_address;
};

}  // namespace tavlo
