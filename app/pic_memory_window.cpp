#include "app/pic_memory_window.h"

#include <QAction>
#include <QApplication>
#include <QBrush>
#include <QClipboard>
#include <QColor>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <set>

#include "app/about_dlg.h"
#include "app/hex_file_choice.h"
#include "app/pic_file_texts.h"
#include "app/qt_text.h"
#include "hexedit/hex_edit.h"
#include "pic/hex_image.h"
#include "pic/pic_reports.h"

namespace tavlo {

namespace {

constexpr const char* kWindowCaption = "Mémoire du PIC";
constexpr const char* kSaveCaption = "Sauvegarde du PIC";
constexpr uint16_t kBlankWord = 0x3FFF;

QString Hex4(uint32_t value) {
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

// An address as the address field shows it and reads it back: "0x0800".
QString Address(uint32_t value) {
    return QStringLiteral("0x") + Hex4(value);
}

bool IsBlank(uint16_t word) {
    return (word & kPicWordMask) == kBlankWord;
}

// A differing word: dark text on light orange, whatever the palette.
const QColor kDifferenceText(0x00, 0x00, 0x00);
const QColor kDifferenceBackground(0xFF, 0xC8, 0x8C);

// A blank word's text: halfway from the palette's text to its background.
QColor DimmedText() {
    const QPalette palette = QGuiApplication::palette();
    const QColor text = palette.color(QPalette::Text);
    const QColor base = palette.color(QPalette::Base);
    return QColor((text.red() + base.red()) / 2, (text.green() + base.green()) / 2,
                  (text.blue() + base.blue()) / 2);
}

QString Count(size_t count) {
    return QString::number(static_cast<qulonglong>(count));
}

// A differing word keeps its colours when it is the current or a selected cell:
// some styles paint the selection over a cell's own background (Windows' a pale
// grey), which would leave the difference F3 landed on looking like any other
// word. The selection is drawn as a frame in the palette's highlight instead.
class DifferenceDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (!(option.state & QStyle::State_Selected) || !index.data(Qt::BackgroundRole).isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem plain = option;
        plain.state &= ~QStyle::State_Selected;
        QStyledItemDelegate::paint(painter, plain, index);
        painter->save();
        painter->setPen(QPen(option.palette.color(QPalette::Highlight), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRectF(option.rect).adjusted(1, 1, -1, -1));
        painter->restore();
    }
};

// How much a reason for the notice weighs: the notice names the heaviest one
// until the PIC is read again (an erase is not hidden by the reads after it).
int Weight(PicEvent event) {
    switch (event) {
        case PicEvent::Erased:
            return 2;
        case PicEvent::Programmed:
            return 1;
        default:
            return 0;
    }
}

// "l'effacement du PIC" and its kin: what the words shown were read before.
const char* StaleWhat(PicEvent event) {
    switch (event) {
        case PicEvent::Erased:
            return "l'effacement du PIC";
        case PicEvent::Programmed:
            return "la programmation du PIC";
        case PicEvent::Saved:
            return "la sauvegarde du PIC, qui a lu d'autres mots";
        case PicEvent::Verified:
            return "la vérification du PIC, qui a lu d'autres mots";
        case PicEvent::Read:
            return "la lecture du PIC, qui a lu d'autres mots";
    }
    return "";
}

}  // namespace

// --- the model ----------------------------------------------------------------

CPicMemoryModel::CPicMemoryModel(std::vector<uint16_t> words, QObject* parent)
    : QAbstractTableModel(parent), m_words(std::move(words)) {
    m_words.resize(std::max<size_t>(m_words.size(), kPicConfigWordAddress + 1), kBlankWord);
}

void CPicMemoryModel::SetWords(std::vector<uint16_t> words) {
    beginResetModel();
    m_words = std::move(words);
    m_words.resize(std::max<size_t>(m_words.size(), kPicConfigWordAddress + 1), kBlankWord);
    m_fileWords.clear();
    m_differences.clear();
    endResetModel();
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
            if (m_fileWords.count(*address)) {
                return QBrush(kDifferenceText);
            }
            // Blank words fade, so that what the PIC holds stands out.
            if (IsBlank(word)) {
                return QBrush(DimmedText());
            }
            return {};
        case Qt::BackgroundRole:
            if (m_fileWords.count(*address)) {
                return QBrush(kDifferenceBackground);
            }
            return {};
        case Qt::ToolTipRole: {
            QString tip = QStringLiteral("Adresse %1 : %2").arg(Address(*address), Hex4(word));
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
    const QString address = Address(*AddressOf(index(section, 0)));
    if (section == kIdRow) {
        return QStringLiteral("ID ") + address;
    }
    if (section == kConfigRow) {
        return QStringLiteral("Config ") + address;
    }
    return address;
}

Qt::ItemFlags CPicMemoryModel::flags(const QModelIndex& index) const {
    return AddressOf(index) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void CPicMemoryModel::ClearComparison() {
    beginResetModel();
    m_fileWords.clear();
    m_differences.clear();
    endResetModel();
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

// --- the texts ----------------------------------------------------------------

QString StaleText(PicEvent event) {
    return QStringLiteral("Contenu lu avant %1 : relire pour le mettre à jour")
        .arg(QString::fromUtf8(StaleWhat(event)));
}

std::string StaleSaveQuestion(PicEvent event) {
    return std::string("Le contenu affiché a été lu avant ") + StaleWhat(event) +
           ". L'enregistrer quand même ?";
}

std::string StaleSavedLine(PicEvent event, const std::string& fileName) {
    // A reason that ends in its own clause is closed by a comma.
    const std::string what = StaleWhat(event);
    const bool clause = what.find(',') != std::string::npos;
    return "Contenu lu avant " + what + (clause ? ", " : " ") + "enregistré dans " + fileName;
}

QPoint PlaceBeside(const QRect& main, const QSize& window, const QRect& room) {
    constexpr int kGap = 8;
    const int right = main.right() + 1 + kGap;
    const int left = main.left() - kGap - window.width();
    int x = 0;
    if (right + window.width() <= room.right() + 1) {
        x = right;
    } else if (left >= room.left()) {
        x = left;
    } else if (room.right() - main.right() >= main.left() - room.left()) {
        x = room.right() + 1 - window.width();  // against the screen's right edge
    } else {
        x = room.left();
    }
    x = std::max(room.left(), x);
    const int y = std::clamp(main.top(), room.top(),
                             std::max(room.top(), room.bottom() + 1 - window.height()));
    return {x, y};
}

QString DescribeComparison(size_t fileWords, size_t differing, size_t otherNonBlank,
                           size_t outside) {
    QString text = fileWords == 0
                       ? QStringLiteral("Aucun mot du fichier n'est dans la mémoire affichée")
                       : FromUtf8(ComparisonVerdict(fileWords, differing));
    // The words the file leaves out, unless it names every word shown.
    if (fileWords < BackupWordAddresses().size()) {
        text += otherNonBlank == 0 ? QStringLiteral(" ; les autres mots du PIC sont vierges")
                : otherNonBlank == 1
                    ? QStringLiteral(" ; 1 autre mot du PIC n'est pas vierge")
                    : QStringLiteral(" ; %1 autres mots du PIC ne sont pas vierges")
                          .arg(Count(otherNonBlank));
    }
    if (outside == 1) {
        text += QStringLiteral(" (1 mot du fichier hors de la mémoire affichée, non comparé)");
    } else if (outside > 1) {
        text += QStringLiteral(" (%1 mots du fichier hors de la mémoire affichée, non comparés)")
                    .arg(Count(outside));
    }
    return text;
}

// --- the window ---------------------------------------------------------------

PicMemoryWindow::PicMemoryWindow(UiServices& ui, std::vector<uint16_t> words,
                                 std::function<void(const std::string&)> log, Reader reread,
                                 QWidget* parent)
    : QDialog(parent),
      m_ui(ui),
      m_log(std::move(log)),
      m_reread(std::move(reread)),
      m_model(new CPicMemoryModel(std::move(words), this)),
      m_stale(new QLabel(this)),
      m_grid(new QTableView(this)),
      m_summary(new QLabel(this)),
      m_comparison(new QLabel(this)),
      m_status(new QLabel(this)),
      m_address(new CHexEdit(this)) {
    // A window of its own: it neither stays above the main window nor blocks it.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setWindowTitle(FromUtf8(kWindowCaption));
    setAttribute(Qt::WA_DeleteOnClose);
    m_address->SetMessageBoxService(&ui);

    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m_grid->setFont(fixed);
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(new DifferenceDelegate(m_grid));
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setWordWrap(false);
    // Tab goes on to the next control, as everywhere else; the arrows move in the grid.
    m_grid->setTabKeyNavigation(false);
    // Fixed sizes: the view never measures 8K cells to lay them out.
    const QFontMetrics metrics(fixed);
    QHeaderView* rows = m_grid->verticalHeader();
    rows->setFont(fixed);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(metrics.height() + 6);
    rows->setFixedWidth(metrics.horizontalAdvance(QStringLiteral("Config 0x0000")) + 16);
    QHeaderView* columns = m_grid->horizontalHeader();
    // The columns share the grid's width (no cell is measured for it).
    columns->setSectionResizeMode(QHeaderView::Stretch);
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

    auto* rereadButton = new QPushButton(QStringLiteral("Relire"), this);
    rereadButton->setToolTip(QStringLiteral("Lire de nouveau le PIC (F5)"));
    auto* compare = new QPushButton(QStringLiteral("Comparer avec un fichier HEX..."), this);
    auto* previous = new QPushButton(QStringLiteral("Différence précédente"), this);
    auto* next = new QPushButton(QStringLiteral("Différence suivante"), this);
    previous->setToolTip(QStringLiteral("Maj+F3"));
    next->setToolTip(QStringLiteral("F3"));
    auto* goTo = new QPushButton(QStringLiteral("Aller à l'adresse"), this);
    auto* save = new QPushButton(QStringLiteral("Sauvegarder dans un fichier HEX..."), this);
    for (QPushButton* button : {rereadButton, compare, previous, next, goTo, save}) {
        button->setAutoDefault(false);
    }
    connect(rereadButton, &QPushButton::clicked, this, &PicMemoryWindow::OnReread);
    connect(compare, &QPushButton::clicked, this, &PicMemoryWindow::OnCompare);
    connect(previous, &QPushButton::clicked, this, &PicMemoryWindow::OnPreviousDifference);
    connect(next, &QPushButton::clicked, this, &PicMemoryWindow::OnNextDifference);
    connect(goTo, &QPushButton::clicked, this, &PicMemoryWindow::OnGoToAddress);
    connect(m_address, &QLineEdit::returnPressed, this, &PicMemoryWindow::OnGoToAddress);
    connect(save, &QPushButton::clicked, this, &PicMemoryWindow::OnSave);
    auto* rereadKey = new QAction(this);
    rereadKey->setShortcut(QKeySequence(Qt::Key_F5));
    connect(rereadKey, &QAction::triggered, this, &PicMemoryWindow::OnReread);
    auto* nextKey = new QAction(this);
    nextKey->setShortcut(QKeySequence(Qt::Key_F3));
    connect(nextKey, &QAction::triggered, this, &PicMemoryWindow::OnNextDifference);
    auto* previousKey = new QAction(this);
    previousKey->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
    connect(previousKey, &QAction::triggered, this, &PicMemoryWindow::OnPreviousDifference);
    addAction(rereadKey);
    addAction(nextKey);
    addAction(previousKey);
    // Help is looked for under F1 here too, as in the main window.
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] {
        CAboutDlg about(this);
        about.exec();
    });
    m_stepButtons = {previous, next};
    m_stepKeys = {previousKey, nextKey};

    m_address->setMaximumWidth(metrics.horizontalAdvance(QStringLiteral("0x00000")) + 16);
    m_address->SetValue(0);

    // The notice: dark text on a light yellow, readable in any palette.
    m_stale->setWordWrap(true);
    m_stale->setMargin(6);
    m_stale->setStyleSheet(QStringLiteral(
        "QLabel { color: #000000; background: #FFF2B3; border: 1px solid #C8A000; }"));
    m_stale->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_stale);
    auto* summaryRow = new QHBoxLayout;
    summaryRow->addWidget(m_summary, 1);
    summaryRow->addWidget(rereadButton);
    layout->addLayout(summaryRow);
    auto* compareRow = new QHBoxLayout;
    compareRow->addWidget(compare);
    compareRow->addWidget(previous);
    compareRow->addWidget(next);
    compareRow->addStretch();
    layout->addLayout(compareRow);
    m_comparison->setWordWrap(true);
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
    // Tab follows the rows from the top: "Adr :" goes on to its own button.
    const std::vector<QWidget*> tabOrder = {rereadButton, compare, previous, next,
                                            m_address,    goTo,    save,     m_grid};
    for (size_t i = 0; i + 1 < tabOrder.size(); ++i) {
        QWidget::setTabOrder(tabOrder[i], tabOrder[i + 1]);
    }

    ShowSummary();
    m_comparison->setText(QStringLiteral("Aucune comparaison"));
    EnableStepping(false);
    m_grid->setCurrentIndex(m_model->index(0, 0));
    resize(minimumSizeHint().width(), 560);
}

void PicMemoryWindow::ShowSummary() {
    // Counted over the words a backup keeps; the checksum as tavlo-cli prints it.
    const std::vector<HexWord> kept = BackupWords(0, m_model->Words());
    const auto blank = std::count_if(kept.begin(), kept.end(),
                                     [](const HexWord& word) { return IsBlank(word.value); });
    m_summary->setText(
        QStringLiteral("Somme de contrôle : %1    Mots vierges : %2    Mots non vierges : %3")
            .arg(Address(ImageChecksum(kept)))
            .arg(blank)
            .arg(static_cast<qsizetype>(kept.size()) - blank));
}

QString PicMemoryWindow::SummaryText() const {
    return m_summary->text();
}
QString PicMemoryWindow::ComparisonText() const {
    return m_comparison->text();
}
QString PicMemoryWindow::StaleNotice() const {
    return m_stale->isHidden() ? QString() : m_stale->text();
}
bool PicMemoryWindow::CanStepDifferences() const {
    return !m_model->Differences().empty();
}

void PicMemoryWindow::SetWords(std::vector<uint16_t> words) {
    const std::optional<uint32_t> current = CurrentAddress();
    m_model->SetWords(std::move(words));
    m_staleEvent.reset();
    m_stale->hide();
    m_status->clear();
    ShowSummary();
    if (m_fileName.empty()) {
        m_grid->setCurrentIndex(m_model->IndexOf(current.value_or(0)));
    } else {
        RunComparison();
    }
}

void PicMemoryWindow::NoteChange(PicEvent event) {
    if (!m_staleEvent || Weight(event) > Weight(*m_staleEvent)) {
        m_staleEvent = event;
    }
    m_stale->setText(StaleText(*m_staleEvent));
    m_stale->show();
    // A verdict over words the PIC may no longer hold would claim more than was
    // checked: it waits for the next read.
    HoldComparison();
}

void PicMemoryWindow::HoldComparison() {
    m_model->ClearComparison();
    EnableStepping(false);
    if (!m_fileName.empty()) {
        m_comparison->setText(
            FromUtf8(m_fileName) +
            QStringLiteral(" — comparaison après la relecture du PIC (Relire, F5)"));
    }
}

void PicMemoryWindow::EnableStepping(bool enabled) {
    for (QPushButton* button : m_stepButtons) {
        button->setEnabled(enabled);
    }
    for (QAction* key : m_stepKeys) {
        key->setEnabled(enabled);
    }
}

void PicMemoryWindow::NoteRead(const std::vector<HexWord>& read, PicEvent event) {
    for (const HexWord& word : read) {
        if (m_model->IndexOf(word.address).isValid() &&
            (m_model->Word(word.address) & kPicWordMask) != (word.value & kPicWordMask)) {
            NoteChange(event);
            return;
        }
    }
}

void PicMemoryWindow::OnReread() {
    if (!m_reread) {
        return;
    }
    std::optional<std::vector<uint16_t>> words = m_reread();
    if (words) {
        SetWords(std::move(*words));
    }
}

std::optional<uint32_t> PicMemoryWindow::CurrentAddress() const {
    return m_model->AddressOf(m_grid->currentIndex());
}

void PicMemoryWindow::GoTo(uint32_t address) {
    const QModelIndex index = m_model->IndexOf(address);
    if (!index.isValid()) {
        m_status->setText(QStringLiteral("L'adresse %1 n'est pas dans la mémoire affichée")
                              .arg(Address(address)));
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
        ChooseHexImage(m_ui, kWindowCaption, image, m_log, false, kCompareChooserTitle);
    if (!chosen) {
        return;
    }
    m_fileName = HexFileName(*chosen);
    m_fileWords.clear();
    m_fileWordsOutside = 0;
    for (const HexWord& word : HexImageWords(image)) {
        if (m_model->IndexOf(word.address).isValid()) {
            m_fileWords[word.address] = word.value;
        } else {
            ++m_fileWordsOutside;
        }
    }
    if (m_staleEvent) {
        HoldComparison();
        return;
    }
    RunComparison();
}

void PicMemoryWindow::RunComparison() {
    const size_t differing = m_model->Compare(m_fileWords).size();
    size_t otherNonBlank = 0;
    for (const uint32_t address : BackupWordAddresses()) {
        if (!m_fileWords.count(address) && !IsBlank(m_model->Word(address))) {
            ++otherNonBlank;
        }
    }
    m_comparison->setText(
        FromUtf8(m_fileName) + QStringLiteral(" — ") +
        DescribeComparison(m_fileWords.size(), differing, otherNonBlank, m_fileWordsOutside));
    EnableStepping(differing > 0);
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
    // A word's address is its line's address plus its place on the line: a line
    // ends at a gap in the selection and at the end of a row.
    QString text;
    int row = -1;
    uint32_t next = 0;
    for (const auto& [r, c] : cells) {
        const uint32_t address = *m_model->AddressOf(m_model->index(r, c));
        if (r != row || address != next) {
            if (row >= 0) {
                text += QLatin1Char('\n');
            }
            text += Address(address) + QStringLiteral(" :");
            row = r;
        }
        text += QLatin1Char(' ') + Hex4(m_model->Word(address));
        next = address + 1;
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
    // Under the notice the words shown may no longer be the PIC's: the file
    // would not be a backup of the PIC, and the operator is asked first.
    if (m_staleEvent &&
        m_ui.ShowBox({StaleSaveQuestion(*m_staleEvent), kSaveCaption, BoxIcon::Exclamation,
                      BoxButtons::OkCancel, BoxAnswer::Cancel}) != BoxAnswer::Ok) {
        m_log(kSaveCancelledLine);
        return;
    }
    // The dialog menu's save, by its own helpers: the extension added, the
    // question before a file is replaced, the backup's words, the one writer.
    const std::optional<std::string> path = ChooseHexSavePath(m_ui);
    if (!path) {
        m_log(kSaveCancelledLine);
        return;
    }
    if (!SaveHexBackup(m_ui, *path, m_model->Words(), m_log)) {
        return;
    }
    const std::string name = HexFileName(*path);
    const std::string line =
        m_staleEvent ? StaleSavedLine(*m_staleEvent, name) : "PIC sauvegardé dans " + name;
    m_log(line);
    m_status->setText(FromUtf8(line));
}

// --- the main window's one memory window -----------------------------------------

namespace {

constexpr const char* kKeeperName = "tavloPicMemoryWindowKeeper";

// A child of the main window that holds its memory window, which has no parent
// widget (so that it stays beside the main window, not above it), and deletes
// it with the main window.
class MemoryWindowKeeper : public QObject {
public:
    explicit MemoryWindowKeeper(QObject* owner) : QObject(owner) {
        setObjectName(QString::fromLatin1(kKeeperName));
    }
    ~MemoryWindowKeeper() override { delete window.data(); }
    QPointer<PicMemoryWindow> window;
};

MemoryWindowKeeper* KeeperOf(QObject* owner) {
    return dynamic_cast<MemoryWindowKeeper*>(
        owner->findChild<QObject*>(QString::fromLatin1(kKeeperName), Qt::FindDirectChildrenOnly));
}

}  // namespace

PicMemoryWindow* OpenMemoryWindow(QObject* owner) {
    MemoryWindowKeeper* keeper = KeeperOf(owner);
    return keeper ? keeper->window.data() : nullptr;
}

void AdoptMemoryWindow(QObject* owner, PicMemoryWindow* window) {
    MemoryWindowKeeper* keeper = KeeperOf(owner);
    if (!keeper) {
        keeper = new MemoryWindowKeeper(owner);
    }
    delete keeper->window.data();
    keeper->window = window;
}

void NotePicChanged(QObject* owner, PicEvent event) {
    if (PicMemoryWindow* window = OpenMemoryWindow(owner)) {
        window->NoteChange(event);
    }
}

void NotePicRead(QObject* owner, const std::vector<HexWord>& read, PicEvent event) {
    if (PicMemoryWindow* window = OpenMemoryWindow(owner)) {
        window->NoteRead(read, event);
    }
}

}  // namespace tavlo
