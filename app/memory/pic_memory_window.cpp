#include "app/memory/pic_memory_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <set>

#include "app/about_dlg.h"
#include "app/dialog_face.h"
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

}  // namespace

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

PicMemoryWindow::PicMemoryWindow(UiServices& ui, std::vector<uint16_t> words,
                                 std::function<void(const std::string&)> log, Reader reread,
                                 QWidget* parent)
    : QDialog(parent),
      m_ui(ui),
      m_log(std::move(log)),
      m_reread(std::move(reread)),
      m_model(new PicMemoryModel(std::move(words), this)),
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

    const QFont fixed = FixedPitchFace();
    SetUpGrid(fixed);
    const Buttons buttons = MakeButtons();
    AddKeys();

    m_address->setMaximumWidth(QFontMetrics(fixed).horizontalAdvance(QStringLiteral("0x00000")) +
                               16);
    m_address->SetValue(0);

    // The notice: dark text on a light yellow, readable in any palette.
    m_stale->setWordWrap(true);
    m_stale->setMargin(6);
    m_stale->setStyleSheet(QStringLiteral(
        "QLabel { color: #000000; background: #FFF2B3; border: 1px solid #C8A000; }"));
    m_stale->hide();

    LayOut(buttons);

    ShowSummary();
    m_comparison->setText(QStringLiteral("Aucune comparaison"));
    EnableStepping(false);
    m_grid->setCurrentIndex(m_model->index(0, 0));
    resize(minimumSizeHint().width(), 560);
}

void PicMemoryWindow::SetUpGrid(const QFont& fixed) {
    m_grid->setFont(fixed);
    DrawBorderAsLine(*m_grid);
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
                            PicMemoryModel::kColumns * columns->defaultSectionSize() +
                            m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8);

    auto* copy = new QAction(QStringLiteral("Copier"), m_grid);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(copy, &QAction::triggered, this, &PicMemoryWindow::OnCopy);
    m_grid->addAction(copy);
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
}

PicMemoryWindow::Buttons PicMemoryWindow::MakeButtons() {
    Buttons b;
    b.reread = new QPushButton(QStringLiteral("Relire"), this);
    b.reread->setToolTip(QStringLiteral("Lire de nouveau le PIC (F5)"));
    b.compare = new QPushButton(QStringLiteral("Comparer avec un fichier HEX..."), this);
    b.previous = new QPushButton(QStringLiteral("Différence précédente"), this);
    b.next = new QPushButton(QStringLiteral("Différence suivante"), this);
    b.previous->setToolTip(QStringLiteral("Maj+F3"));
    b.next->setToolTip(QStringLiteral("F3"));
    b.goTo = new QPushButton(QStringLiteral("Aller à l'adresse"), this);
    b.save = new QPushButton(QStringLiteral("Sauvegarder dans un fichier HEX..."), this);
    for (QPushButton* button : {b.reread, b.compare, b.previous, b.next, b.goTo, b.save}) {
        button->setAutoDefault(false);
    }
    connect(b.reread, &QPushButton::clicked, this, &PicMemoryWindow::OnReread);
    connect(b.compare, &QPushButton::clicked, this, &PicMemoryWindow::OnCompare);
    connect(b.previous, &QPushButton::clicked, this, &PicMemoryWindow::OnPreviousDifference);
    connect(b.next, &QPushButton::clicked, this, &PicMemoryWindow::OnNextDifference);
    connect(b.goTo, &QPushButton::clicked, this, &PicMemoryWindow::OnGoToAddress);
    connect(m_address, &QLineEdit::returnPressed, this, &PicMemoryWindow::OnGoToAddress);
    connect(b.save, &QPushButton::clicked, this, &PicMemoryWindow::OnSave);
    m_stepButtons = {b.previous, b.next};
    return b;
}

void PicMemoryWindow::AddKeys() {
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
    m_stepKeys = {previousKey, nextKey};
}

void PicMemoryWindow::LayOut(const Buttons& b) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_stale);
    auto* summaryRow = new QHBoxLayout;
    summaryRow->addWidget(m_summary, 1);
    summaryRow->addWidget(b.reread);
    layout->addLayout(summaryRow);
    auto* compareRow = new QHBoxLayout;
    compareRow->addWidget(b.compare);
    compareRow->addWidget(b.previous);
    compareRow->addWidget(b.next);
    compareRow->addStretch();
    layout->addLayout(compareRow);
    m_comparison->setWordWrap(true);
    layout->addWidget(m_comparison);
    auto* addressRow = new QHBoxLayout;
    addressRow->addWidget(new QLabel(QStringLiteral("Adr :"), this));
    addressRow->addWidget(m_address);
    addressRow->addWidget(b.goTo);
    addressRow->addStretch();
    addressRow->addWidget(b.save);
    layout->addLayout(addressRow);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_status);
    // Tab follows the rows from the top: "Adr :" goes on to its own button.
    const std::vector<QWidget*> tabOrder = {b.reread,  b.compare, b.previous, b.next,
                                            m_address, b.goTo,    b.save,     m_grid};
    for (size_t i = 0; i + 1 < tabOrder.size(); ++i) {
        QWidget::setTabOrder(tabOrder[i], tabOrder[i + 1]);
    }
}

void PicMemoryWindow::ShowSummary() {
    // Counted over the words a backup keeps; the checksum as tavlo-cli prints it.
    const std::vector<HexWord> kept = BackupWords(0, m_model->Words());
    const auto blank = std::count_if(kept.begin(), kept.end(),
                                     [](const HexWord& word) { return IsBlankWord(word.value); });
    m_summary->setText(
        QStringLiteral("Somme de contrôle : %1    Mots vierges : %2    Mots non vierges : %3")
            .arg(AddressText(ImageChecksum(kept)))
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
                              .arg(AddressText(address)));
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
        if (!m_fileWords.count(address) && !IsBlankWord(m_model->Word(address))) {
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
            text += AddressText(address) + QStringLiteral(" :");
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
    if (m_staleEvent && m_ui.ShowBox({StaleSaveQuestion(*m_staleEvent), kSaveCaption,
                                      BoxIcon::Exclamation, BoxButtons::OkCancel, JumperMove::None,
                                      BoxAnswer::Cancel}) != BoxAnswer::Ok) {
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

}  // namespace tavlo
