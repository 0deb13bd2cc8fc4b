/*
 * Turns one flat array of PIC words, indexed by word address, into the cells of a Qt grid, and
 * holds the marks left by a comparison with a file. AddressOf and IndexOf translate between cells
 * and addresses and must stay exact inverses: display and flags rely on the first, the comparison
 * on the second. New words, a comparison or its clearing change the data inside a model reset, so
 * attached views ask for their cells again.
 */
#include "app/memory/pic_memory_model.h"

#include <QBrush>
#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <algorithm>

#include "app/memory/memory_texts.h"
#include "pic/pic_reports.h"

namespace tavlo {

namespace {

// A differing word: dark text on light orange, whatever the palette.
const QColor kDifferenceText(0x00, 0x00, 0x00);
const QColor kDifferenceBackground(0xFF, 0xC8, 0x8C);

// A blank word's text: halfway from the palette's text to its background.
QColor DimmedText() {
    // Read at each call, so the shade follows a palette change. Black text on a white base gives
    // (0 + 255) / 2 = 127 for each channel, a mid grey.
    const QPalette palette = QGuiApplication::palette();
    const QColor text = palette.color(QPalette::Text);
    const QColor base = palette.color(QPalette::Base);
    return QColor((text.red() + base.red()) / 2, (text.green() + base.green()) / 2,
                  (text.blue() + base.blue()) / 2);
}

}  // namespace

bool IsBlankWord(uint16_t word) {
    // Bits above the 14 are ignored: 0xFFFF counts as blank just as 0x3FFF does.
    return (word & kPicWordMask) == kPicBlankWord;
}

PicMemoryModel::PicMemoryModel(std::vector<uint16_t> words, QObject* parent)
    : QAbstractTableModel(parent), m_words(std::move(words)) {
    // A short read is padded with blank words up to kPicMemoryEnd, a longer one is kept whole.
    // data(), Word() and Compare() index m_words with no bounds check and rely on this length.
    m_words.resize(std::max<size_t>(m_words.size(), kPicMemoryEnd), kPicBlankWord);
}

void PicMemoryModel::SetWords(std::vector<uint16_t> words) {
    // A reset makes the view forget its current cell and selection, which is why the window notes
    // the current address before calling and sets a cell again afterwards.
    beginResetModel();
    m_words = std::move(words);
    m_words.resize(std::max<size_t>(m_words.size(), kPicMemoryEnd), kPicBlankWord);
    m_fileWords.clear();
    m_differences.clear();
    endResetModel();
}

int PicMemoryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kConfigRow + 1;
}

int PicMemoryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

std::optional<uint32_t> PicMemoryModel::AddressOf(const QModelIndex& index) const {
    if (!index.isValid()) {
        return std::nullopt;
    }
    const int row = index.row();
    const int column = index.column();
    if (row < kProgramRows) {
        return static_cast<uint32_t>(row * kColumns + column);
    }
    if (row == kIdRow && column < static_cast<int>(kPicIdWords)) {
        return kPicConfigBase + static_cast<uint32_t>(column);
    }
    if (row == kConfigRow && column == 0) {
        return kPicConfigWordAddress;
    }
    return std::nullopt;
}

// Address 0x0013 (19) gives row 19 / 8 = 2, column 19 % 8 = 3. Addresses between the ID words and
// the configuration word fall through every test and give an invalid index.
QModelIndex PicMemoryModel::IndexOf(uint32_t address) const {
    if (address < kPicConfigBase) {
        return index(static_cast<int>(address / kColumns), static_cast<int>(address % kColumns));
    }
    if (address < kPicConfigBase + kPicIdWords) {
        return index(kIdRow, static_cast<int>(address - kPicConfigBase));
    }
    if (address == kPicConfigWordAddress) {
        return index(kConfigRow, 0);
    }
    return {};
}

QVariant PicMemoryModel::data(const QModelIndex& index, int role) const {
    const std::optional<uint32_t> address = AddressOf(index);
    if (!address) {
        return {};
    }
    const uint16_t word = m_words[*address];
    switch (role) {
        case Qt::DisplayRole:
            return Hex4(word);
        case Qt::TextAlignmentRole:
            return int(Qt::AlignCenter);
        // Tested before blankness: a blank word that differs needs the dark text, as the dimmed
        // one follows the palette and the orange does not.
        case Qt::ForegroundRole:
            if (m_fileWords.count(*address)) {
                return QBrush(kDifferenceText);
            }
            // Blank words fade, so that what the PIC holds stands out.
            if (IsBlankWord(word)) {
                return QBrush(DimmedText());
            }
            return {};
        // DifferenceDelegate takes a valid background as the sign of a differing word, so other
        // cells must return nothing here.
        case Qt::BackgroundRole:
            if (m_fileWords.count(*address)) {
                return QBrush(kDifferenceBackground);
            }
            return {};
        case Qt::ToolTipRole: {
            QString tip = QStringLiteral("Adresse %1 : %2").arg(AddressText(*address), Hex4(word));
            if (const auto file = m_fileWords.find(*address); file != m_fileWords.end()) {
                tip += QStringLiteral("\nFichier : %1").arg(Hex4(file->second));
            }
            return tip;
        }
        default:
            return {};
    }
}

QVariant PicMemoryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical && role == Qt::ToolTipRole) {
        if (section == kIdRow) {
            return QStringLiteral("Mots d'identification");
        }
        if (section == kConfigRow) {
            return QStringLiteral("Mot de configuration");
        }
        return {};
    }
    if (role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (orientation == Qt::Horizontal) {
        return QStringLiteral("+%1").arg(section);
    }
    // Each row by its first word's address, written as the address field takes it;
    // the last two rows say what their words are.
    const QString address = AddressText(*AddressOf(index(section, 0)));
    if (section == kIdRow) {
        return QStringLiteral("ID ") + address;
    }
    if (section == kConfigRow) {
        return QStringLiteral("Config ") + address;
    }
    return address;
}

Qt::ItemFlags PicMemoryModel::flags(const QModelIndex& index) const {
    return AddressOf(index) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void PicMemoryModel::ClearComparison() {
    beginResetModel();
    m_fileWords.clear();
    m_differences.clear();
    endResetModel();
}

// The map is walked by ascending address, so the result is sorted, as the binary searches in
// StepDifference require. The returned reference is to the member, which the next comparison,
// clearing or SetWords empties.
const std::vector<uint32_t>& PicMemoryModel::Compare(
    const std::map<uint32_t, uint16_t>& fileWords) {
    beginResetModel();
    m_fileWords.clear();
    m_differences.clear();
    for (const auto& [address, value] : fileWords) {
        if (!IndexOf(address).isValid()) {
            continue;
        }
        // The PIC keeps 14 bits a word, as the verify compares them.
        if ((m_words[address] & kPicWordMask) != (value & kPicWordMask)) {
            // Stored unmasked, so the tooltip shows the file's word as it was given.
            m_fileWords[address] = value;
            m_differences.push_back(address);
        }
    }
    endResetModel();
    return m_differences;
}

}  // namespace tavlo
