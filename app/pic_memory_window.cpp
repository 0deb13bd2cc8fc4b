#include "app/pic_memory_window.h"

#include <QAction>
#include <QApplication>
#include <QBrush>
#include <QClipboard>
#include <QColor>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <set>

#include "app/hex_file_choice.h"
#include "app/pic_file_texts.h"
#include "app/qt_text.h"
#include "hexedit/hex_edit.h"
#include "pic/hex_image.h"
#include "pic/pic_reports.h"

namespace tavlo {

namespace {

constexpr const char* kWindowCaption = "Mémoire du PIC";
constexpr uint16_t kBlankWord = 0x3FFF;

QString Hex4(uint32_t value) {
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

// --- the model ----------------------------------------------------------------

CPicMemoryModel::CPicMemoryModel(std::vector<uint16_t> words, QObject* parent)
    : QAbstractTableModel(parent), m_words(std::move(words)) {
    m_words.resize(std::max<size_t>(m_words.size(), kPicConfigWordAddress + 1), kBlankWord);
}

int CPicMemoryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kConfigRow + 1;
}

int CPicMemoryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

std::optional<uint32_t> CPicMemoryModel::AddressOf(const QModelIndex& index) const {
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

QModelIndex CPicMemoryModel::IndexOf(uint32_t address) const {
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

QVariant CPicMemoryModel::data(const QModelIndex& index, int role) const {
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
        case Qt::ForegroundRole:
            // Blank words fade, so that what the PIC holds stands out.
            if ((word & kPicWordMask) == kBlankWord && !m_fileWords.count(*address)) {
                return QBrush(QColor(0xA8, 0xA8, 0xA8));
            }
            return {};
        case Qt::BackgroundRole:
            if (m_fileWords.count(*address)) {
                return QBrush(QColor(0xFF, 0xC8, 0x8C));
            }
            return {};
        case Qt::ToolTipRole: {
            QString tip = QStringLiteral("Adresse %1 : %2").arg(Hex4(*address), Hex4(word));
            if (const auto file = m_fileWords.find(*address); file != m_fileWords.end()) {
                tip += QStringLiteral("\nFichier : %1").arg(Hex4(file->second));
            }
            return tip;
        }
        default:
            return {};
    }
}

QVariant CPicMemoryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (orientation == Qt::Horizontal) {
        return QStringLiteral("+%1").arg(section);
    }
    if (section < kProgramRows) {
        return Hex4(static_cast<uint32_t>(section * kColumns));
    }
    if (section == kIdRow) {
        return QStringLiteral("ID %1").arg(Hex4(kPicConfigBase));
    }
    return QStringLiteral("Config %1").arg(Hex4(kPicConfigWordAddress));
}

Qt::ItemFlags CPicMemoryModel::flags(const QModelIndex& index) const {
    return AddressOf(index) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

const std::vector<uint32_t>& CPicMemoryModel::Compare(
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
            m_fileWords[address] = value;
            m_differences.push_back(address);
        }
    }
    endResetModel();
    return m_differences;
}

// --- the window ---------------------------------------------------------------

PicMemoryWindow::PicMemoryWindow(UiServices& ui, std::vector<uint16_t> words,
                                 std::function<void(const std::string&)> log, QWidget* parent)
    : QDialog(parent),
      m_ui(ui),
      m_log(std::move(log)),
      m_model(new CPicMemoryModel(std::move(words), this)),
      m_grid(new QTableView(this)),
      m_summary(new QLabel(this)),
      m_comparison(new QLabel(this)),
      m_status(new QLabel(this)),
      m_address(new CHexEdit(this)) {
    setWindowTitle(FromUtf8(kWindowCaption));
    setAttribute(Qt::WA_DeleteOnClose);
    m_address->SetMessageBoxService(&ui);

    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m_grid->setFont(fixed);
    m_grid->setModel(m_model);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setWordWrap(false);
    // Fixed sizes: the view never measures 8K cells to lay them out.
    const QFontMetrics metrics(fixed);
    QHeaderView* rows = m_grid->verticalHeader();
    rows->setFont(fixed);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(metrics.height() + 6);
    rows->setFixedWidth(metrics.horizontalAdvance(QStringLiteral("Config 2007")) + 16);
    QHeaderView* columns = m_grid->horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Fixed);
    columns->setDefaultSectionSize(metrics.horizontalAdvance(QStringLiteral("0000")) + 20);
    m_grid->setMinimumWidth(rows->width() +
                            CPicMemoryModel::kColumns * columns->defaultSectionSize() +
                            m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8);

    auto* copy = new QAction(QStringLiteral("Copier"), m_grid);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(copy, &QAction::triggered, this, &PicMemoryWindow::OnCopy);
    m_grid->addAction(copy);
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);

    auto* compare = new QPushButton(QStringLiteral("Comparer avec un fichier HEX..."), this);
    auto* previous = new QPushButton(QStringLiteral("Différence précédente"), this);
    auto* next = new QPushButton(QStringLiteral("Différence suivante"), this);
    previous->setToolTip(QStringLiteral("Maj+F3"));
    next->setToolTip(QStringLiteral("F3"));
    auto* goTo = new QPushButton(QStringLiteral("Aller à l'adresse"), this);
    auto* save = new QPushButton(QStringLiteral("Sauvegarder dans un fichier HEX..."), this);
    for (QPushButton* button : {compare, previous, next, goTo, save}) {
        button->setAutoDefault(false);
    }
    connect(compare, &QPushButton::clicked, this, &PicMemoryWindow::OnCompare);
    connect(previous, &QPushButton::clicked, this, &PicMemoryWindow::OnPreviousDifference);
    connect(next, &QPushButton::clicked, this, &PicMemoryWindow::OnNextDifference);
    connect(goTo, &QPushButton::clicked, this, &PicMemoryWindow::OnGoToAddress);
    connect(m_address, &QLineEdit::returnPressed, this, &PicMemoryWindow::OnGoToAddress);
    connect(save, &QPushButton::clicked, this, &PicMemoryWindow::OnSave);
    auto* nextKey = new QAction(this);
    nextKey->setShortcut(QKeySequence(Qt::Key_F3));
    connect(nextKey, &QAction::triggered, this, &PicMemoryWindow::OnNextDifference);
    auto* previousKey = new QAction(this);
    previousKey->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
    connect(previousKey, &QAction::triggered, this, &PicMemoryWindow::OnPreviousDifference);
    addAction(nextKey);
    addAction(previousKey);

    m_address->setMaximumWidth(metrics.horizontalAdvance(QStringLiteral("0x00000")) + 16);
    m_address->SetValue(0);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    auto* compareRow = new QHBoxLayout;
    compareRow->addWidget(compare);
    compareRow->addWidget(previous);
    compareRow->addWidget(next);
    compareRow->addStretch();
    layout->addLayout(compareRow);
    layout->addWidget(m_comparison);
    auto* addressRow = new QHBoxLayout;
    addressRow->addWidget(new QLabel(QStringLiteral("Adr :"), this));
    addressRow->addWidget(m_address);
    addressRow->addWidget(goTo);
    addressRow->addStretch();
    addressRow->addWidget(save);
    layout->addLayout(addressRow);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_status);

    // Counted over the words a backup keeps, the checksum as tavlo-cli gives it.
    const std::vector<HexWord> kept = BackupWords(0, m_model->Words());
    const auto blank = std::count_if(kept.begin(), kept.end(), [](const HexWord& word) {
        return (word.value & kPicWordMask) == kBlankWord;
    });
    m_summary->setText(
        QStringLiteral("Somme de contrôle : %1    Mots vierges : %2    Mots non vierges : %3")
            .arg(Hex4(ImageChecksum(kept)))
            .arg(blank)
            .arg(static_cast<qsizetype>(kept.size()) - blank));
    m_comparison->setText(QStringLiteral("Aucune comparaison"));
    m_grid->setCurrentIndex(m_model->index(0, 0));
    resize(minimumSizeHint().width(), 560);
}

QString PicMemoryWindow::SummaryText() const {
    return m_summary->text();
}
QString PicMemoryWindow::ComparisonText() const {
    return m_comparison->text();
}

std::optional<uint32_t> PicMemoryWindow::CurrentAddress() const {
    return m_model->AddressOf(m_grid->currentIndex());
}

void PicMemoryWindow::GoTo(uint32_t address) {
    const QModelIndex index = m_model->IndexOf(address);
    if (!index.isValid()) {
        m_status->setText(
            QStringLiteral("L'adresse %1 n'est pas dans la mémoire affichée").arg(Hex4(address)));
        return;
    }
    m_status->clear();
    m_grid->setCurrentIndex(index);
    m_grid->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void PicMemoryWindow::OnGoToAddress() {
    GoTo(m_address->GetValue());
}

void PicMemoryWindow::StepDifference(bool forward) {
    const std::vector<uint32_t>& differences = m_model->Differences();
    if (differences.empty()) {
        return;
    }
    const std::optional<uint32_t> current = CurrentAddress();
    // From the current cell on, round from the last difference to the first.
    auto target = differences.begin();
    if (forward) {
        target = current ? std::upper_bound(differences.begin(), differences.end(), *current)
                         : differences.begin();
        if (target == differences.end()) {
            target = differences.begin();
        }
    } else {
        const auto after = current
                               ? std::lower_bound(differences.begin(), differences.end(), *current)
                               : differences.end();
        target = after == differences.begin() ? differences.end() - 1 : after - 1;
    }
    GoTo(*target);
}

void PicMemoryWindow::OnNextDifference() {
    StepDifference(true);
}
void PicMemoryWindow::OnPreviousDifference() {
    StepDifference(false);
}

void PicMemoryWindow::OnCompare() {
    // Checked as Write PIC and the verify check a file, but for the words the PIC
    // does not have: nothing is sent here, and the comparison counts them as
    // beyond the memory shown (data EEPROM of a PIC tool's file, say).
    HexImage image;
    const std::optional<std::string> chosen =
        ChooseHexImage(m_ui, kWindowCaption, image, false, kCompareChooserTitle);
    if (!chosen) {
        return;
    }
    std::map<uint32_t, uint16_t> fileWords;
    size_t outside = 0;
    for (const HexWord& word : HexImageWords(image)) {
        fileWords[word.address] = word.value;
        if (!m_model->IndexOf(word.address).isValid()) {
            ++outside;
        }
    }
    const size_t differing = m_model->Compare(fileWords).size();
    QString text = FromUtf8(HexFileName(*chosen)) + QStringLiteral(" : ");
    text += differing == 0 ? QStringLiteral("identique au PIC")
            : differing == 1
                ? QStringLiteral("1 mot diffère")
                : QStringLiteral("%1 mots diffèrent").arg(static_cast<qulonglong>(differing));
    if (outside > 0) {
        text += QStringLiteral(" (%1 hors de la mémoire affichée, non comparé%2)")
                    .arg(static_cast<qulonglong>(outside))
                    .arg(outside > 1 ? QStringLiteral("s") : QString());
    }
    m_comparison->setText(text);
    if (differing > 0) {
        GoTo(m_model->Differences().front());
    }
}

QString PicMemoryWindow::SelectionText() const {
    std::set<std::pair<int, int>> cells;
    for (const QModelIndex& index : m_grid->selectionModel()->selectedIndexes()) {
        if (m_model->AddressOf(index)) {
            cells.insert({index.row(), index.column()});
        }
    }
    QString text;
    int row = -1;
    for (const auto& [r, c] : cells) {
        const uint32_t address = *m_model->AddressOf(m_model->index(r, c));
        if (r != row) {
            if (row >= 0) {
                text += QLatin1Char('\n');
            }
            text += Hex4(address) + QStringLiteral(" :");
            row = r;
        }
        text += QLatin1Char(' ') + Hex4(m_model->Word(address));
    }
    if (!text.isEmpty()) {
        text += QLatin1Char('\n');
    }
    return text;
}

void PicMemoryWindow::OnCopy() {
    const QString text = SelectionText();
    if (!text.isEmpty()) {
        QApplication::clipboard()->setText(text);
    }
}

void PicMemoryWindow::OnSave() {
    // The dialog menu's save, by its own helpers: the extension added, the
    // question before a file is replaced, the backup's words, the one writer.
    const std::optional<std::string> path = ChooseHexSavePath(m_ui);
    if (!path || !SaveHexBackup(m_ui, *path, m_model->Words(), m_log)) {
        return;
    }
    const std::string line = "PIC sauvegardé dans " + HexFileName(*path);
    m_log(line);
    m_status->setText(FromUtf8(line));
}

}  // namespace tavlo
