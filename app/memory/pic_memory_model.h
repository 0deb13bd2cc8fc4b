#pragma once
// The words of the memory window's grid: program memory eight words a row, then
// a row of ID words and a row for the configuration word; a comparison with a
// file's words marks the ones that differ. The grid asks for the cells in view
// only.

#include <QAbstractTableModel>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "pic/pic_memory_map.h"

namespace tavlo {

// A word the PIC holds when nothing was written there (its 14 bits all set).
bool IsBlankWord(uint16_t word);

class PicMemoryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kColumns = 8;
    static constexpr int kProgramRows = kPicProgramWords / kColumns;
    static constexpr int kIdRow = kProgramRows;          // 0x2000-0x2003
    static constexpr int kConfigRow = kProgramRows + 1;  // 0x2007

    // `words` holds the words read from address 0 on, at least to 0x2007.
    explicit PicMemoryModel(std::vector<uint16_t> words, QObject* parent = nullptr);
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

}  // namespace tavlo
