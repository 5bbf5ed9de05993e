/*
 * Builds and fills the horse detail window: a horse list on top, a profile group, a record group
 * of counts and a fixed-size HtmlCellTable of past runs. Every value label is made by addValue,
 * which files it in labels_ under its objectName. horseDetailLabelTexts maps those same names to
 * the texts of a HorseDetail, so showHorse fills the labels by name lookup. fill loads a race into
 * the list with signals blocked, then picks the entry so that the list's signal calls showHorse,
 * which only paints what BuildHorseDetail returns.
 */
#include "ui/HorseDetailWindow.h"

#include "ui/GridFont.h"
#include "ui/HtmlCellTable.h"
#include "ui/QtText.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace zv::ui {
namespace {

// The base pixel width of each past-run column; the constructor widens a column only when its
// widest text or its heading needs more.
constexpr std::array<int, kPastRunGridColumns> kColumnWidths{41, 80, 84, 56, 68, 43, 36, 34, 34,
                                                             46, 36, 64, 80, 34, 34, 34, 112};
// The longest text of each past-run column in bytes of the cell font, where a double-byte
// character takes two: the venue and date (中京05/06/12), a race name of 14 bytes, a class
// (1600万下), a course (障3000M不良), a time, counts with a unit (18頭), a jockey of 8 bytes
// (ルメール), a weight (H55.0), a pace with both halves (H35.5-39.7), four corners with the
// straight, a body weight, a horse number, a margin (-12.3) and a horse name of 18 bytes.
constexpr std::array<int, kPastRunGridColumns> kWidestCellBytes{5, 12, 14, 8,  11, 6, 4, 4, 4,
                                                                8, 5,  10, 10, 4,  4, 5, 18};
// Blank pixels on either side of a cell's text, so that neighbouring texts do not touch.
constexpr int kCellMargin = 3;
// Rows of past runs on another course are drawn in maroon, rows without a time in grey, all others
// in black.
const QColor kMaroon(128, 0, 0);
const QColor kGrey(128, 128, 128);

// Columns 5 to 8 and 10 to 15 are right-aligned; the others keep the cell's own alignment.
bool rightAligned(int column) {
    return (column >= 5 && column <= 8) || (column >= 10 && column <= 15);
}

struct Caption {
    const char* caption;
    const char* label;
};

// Every caption gets the same dark blue colour and bold proportionalFont(12, true); the caller
// places it in a grid.
QLabel* caption(const char* text, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setStyleSheet(QStringLiteral("color: #1A3C66;"));
    label->setFont(proportionalFont(12, true));
    return label;
}

} // namespace

HorseDetailWindow::HorseDetailWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint),
      horseList_(new QComboBox(this)),
      pastRunGrid_(new HtmlCellTable(kPastRunGridRows, kPastRunGridColumns, this)) {
    // The style sheet below selects on this objectName, so the background colour reaches only this
    // widget and not its children.
    setObjectName(QStringLiteral("frmSyosai"));
    setWindowTitle(QStringLiteral("詳細情報"));
    setFont(proportionalFont(12));
    // A plain QWidget paints a style sheet's background only when asked to.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#frmSyosai { background: #DCE3EC; }"));
    report = [this](const QString& message) {
        QMessageBox::critical(this, QStringLiteral("Mr.ZV"), message);
    };

    horseList_->setObjectName(QStringLiteral("cmbBamei"));
    horseList_->setFont(cellFont(12));
    horseList_->setMinimumWidth(220);
    connect(horseList_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            showHorse(index);
    });

    auto* top = new QHBoxLayout;
    top->addWidget(horseList_);
    for (const char* name : {"lblSeinen", "lblUmakigou"}) {
        QLabel* value = addValue(name, this);
        value->setFont(cellFont(12));
        value->setMinimumWidth(110);
        top->addWidget(value);
    }
    top->addStretch(1);

    // Profile: the captions drawn on the window's background picture.
    auto* profile = new QGroupBox(QStringLiteral("プロフィール"), this);
    auto* profileGrid = new QGridLayout(profile);
    const Caption profileFields[] = {
        {"産地", "lblSanti"},      {"生産者", "lblSeisansya"},  {"馬主", "lblBanusi"},
        {"調教師", "lblChokyosi"}, {"総賞金", "lblSouSyokin"},  {"本賞金", "lblHonSyokin"},
        {"父", "lblTiti"},         {"母", "lblHaha"},           {"母父", "lblHahaTiti"},
        {"母母", "lblHahaHaha"},   {"連対脚質", "lblKyakusitu"}};
    // Eleven fields fill six rows: i = 0 to 5 go to caption column 0 and value column 1, and i = 6
    // to 10 go to columns 2 and 3, so i = 7 (母) lands at row 1, column 2.
    int i = 0;
    for (const Caption& field : profileFields) {
        const int row = i % 6, column = (i / 6) * 2;
        profileGrid->addWidget(caption(field.caption, profile), row, column);
        QLabel* value = addValue(field.label, profile);
        value->setMinimumWidth(220);
        profileGrid->addWidget(value, row, column + 1);
        ++i;
    }

    auto* record = new QGroupBox(QStringLiteral("成績 (1着 2着 3着 着外)"), this);
    auto* recordGrid = new QGridLayout(record);
    const Caption records[] = {{"全成績", "lbl1"},       {"全芝", "lbl2"},
                               {"全ダート", "lbl3"},     {"芝重", "lbl4"},
                               {"ダート重", "lbl5"},     {"芝右回り", "lbl6"},
                               {"芝左回り", "lbl7"},     {"ダート右回り", "lbl8"},
                               {"ダート左回り", "lbl9"}, {"直線成績", "lbl10"}};
    // The ten record counts take five rows in columns 0 to 3: i = 6 (芝左回り) goes to row 1, caption
    // column 2, value column 3.
    i = 0;
    for (const Caption& field : records) {
        recordGrid->addWidget(caption(field.caption, record), i % 5, (i / 5) * 2);
        QLabel* value = addValue(field.label, record);
        value->setFont(cellFont(12));
        recordGrid->addWidget(value, i % 5, (i / 5) * 2 + 1);
        ++i;
    }
    const char* turf[] = {"芝〜1000m", "芝〜1200m", "芝〜1400m", "芝〜1600m",
                          "芝〜1800m", "芝〜2000m", "芝〜2200m", "芝2201m〜"};
    const char* dirt[] = {"ダ〜1000m", "ダ〜1200m", "ダ〜1400m", "ダ〜1600m",
                          "ダ〜1800m", "ダ〜2000m", "ダ〜2200m", "ダ2201m〜"};
    // The distance bands fill columns 4 to 7 beside them, one row each; d = 3 gives the names
    // lbl1600 and lbl1600d, the same names horseDetailLabelTexts builds from 1000 + 200 × index.
    for (int d = 0; d < 8; ++d) {
        const std::string name = "lbl" + std::to_string(1000 + 200 * d);
        const std::string dirtName = name + "d";
        recordGrid->addWidget(caption(turf[d], record), d, 4);
        QLabel* turfValue = addValue(name.c_str(), record);
        turfValue->setFont(cellFont(12));
        recordGrid->addWidget(turfValue, d, 5);
        recordGrid->addWidget(caption(dirt[d], record), d, 6);
        QLabel* dirtValue = addValue(dirtName.c_str(), record);
        dirtValue->setFont(cellFont(12));
        recordGrid->addWidget(dirtValue, d, 7);
    }

    pastRunGrid_->setObjectName(QStringLiteral("Grid2"));
    QStringList headers;
    for (const std::string& header : PastRunGridHeaders())
        headers << fromCp932(header);
    pastRunGrid_->setHorizontalHeaderLabels(headers);
    pastRunGrid_->verticalHeader()->hide(); // column 0 carries the row headers
    // Each column holds its longest text and its heading whole.
    int tableWidth = 2;
    for (int c = 0; c < kPastRunGridColumns; ++c) {
        const auto i = static_cast<size_t>(c);
        // A column's text width is its widest byte count times kCellColumnWidth, rounded up, plus
        // 2; the column takes the largest of its base width, that text with a margin on each side,
        // and the header's size hint. Example: were kCellColumnWidth 7, column 0 would need 5 × 7
        // + 2 = 37, plus 6 is 43, which beats its base 41.
        const int text = static_cast<int>(std::ceil(kWidestCellBytes[i] * kCellColumnWidth)) + 2;
        const int width = std::max({kColumnWidths[i], text + 2 * kCellMargin,
                                    pastRunGrid_->horizontalHeader()->sectionSizeHint(c)});
        pastRunGrid_->setColumnWidth(c, width);
        tableWidth += width;
    }
    pastRunGrid_->horizontalHeader()->setFixedHeight(20);
    for (int r = 0; r < kPastRunGridRows; ++r)
        pastRunGrid_->setRowHeight(r, 22);
    // The grid is sized to show every column, the header and five 22 px rows without scrolling, so
    // both scroll bars are turned off.
    pastRunGrid_->setFixedSize(tableWidth, 20 + 5 * 22 + 2);
    pastRunGrid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pastRunGrid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(profile);
    layout->addWidget(record);
    layout->addWidget(pastRunGrid_);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Column 0 holds the row headings, centred on their own background; showHorse blanks only
    // columns 1 onward, so these stay.
    for (int r = 0; r < kPastRunGridRows; ++r)
        pastRunGrid_->setCellHtml(
            r, 0, "<P ALIGN=\"center\">" + PastRunGridRowHeaders()[static_cast<size_t>(r)] + "</P>",
            QColor(Qt::black), QColor(0xEC, 0xE9, 0xD8));
    // The record labels (objectNames "lbl1", "lbl1000d" …) start at four zero counts.
    for (auto& [name, label] : labels_)
        if (name.size() > 3 && name.at(3).isDigit())
            label->setText(fromCp932(CountQuadruple(0, 0, 0, 0)));
}

// The returned pointers point into `detail`, so it must outlive the vector; the thirteen profile
// labels and ten record labels come first.
std::vector<std::pair<QString, const std::string*>>
horseDetailLabelTexts(const HorseDetail& detail) {
    const HorseProfile& p = detail.profile;
    const HorseRecordCounts& r = detail.record;
    std::vector<std::pair<QString, const std::string*>> texts = {
        {QStringLiteral("lblSeinen"), &p.sexAgeCoat},
        {QStringLiteral("lblUmakigou"), &p.entryMark},
        {QStringLiteral("lblSanti"), &p.breedingRegion},
        {QStringLiteral("lblSeisansya"), &p.breeder},
        {QStringLiteral("lblBanusi"), &p.owner},
        {QStringLiteral("lblChokyosi"), &p.trainer},
        {QStringLiteral("lblSouSyokin"), &p.totalPrize},
        {QStringLiteral("lblHonSyokin"), &p.mainPrize},
        {QStringLiteral("lblTiti"), &p.sire},
        {QStringLiteral("lblHaha"), &p.dam},
        {QStringLiteral("lblHahaTiti"), &p.damSire},
        {QStringLiteral("lblHahaHaha"), &p.damDam},
        {QStringLiteral("lblKyakusitu"), &p.runningStyles},
        {QStringLiteral("lbl1"), &r.overall},
        {QStringLiteral("lbl2"), &r.turf},
        {QStringLiteral("lbl3"), &r.dirt},
        {QStringLiteral("lbl4"), &r.turfHeavy},
        {QStringLiteral("lbl5"), &r.dirtHeavy},
        {QStringLiteral("lbl6"), &r.turfRight},
        {QStringLiteral("lbl7"), &r.turfLeft},
        {QStringLiteral("lbl8"), &r.dirtRight},
        {QStringLiteral("lbl9"), &r.dirtLeft},
        {QStringLiteral("lbl10"), &r.straight},
    };
    // Each distance band adds a turf name and a dirt name: i = 2 gives lbl1400 and lbl1400d.
    // dirtByDistance is read with the same index, so it must be at least as long as
    // turfByDistance.
    for (size_t i = 0; i < r.turfByDistance.size(); ++i) {
        const int distance = 1000 + 200 * static_cast<int>(i);
        texts.emplace_back(QStringLiteral("lbl%1").arg(distance), &r.turfByDistance[i]);
        texts.emplace_back(QStringLiteral("lbl%1d").arg(distance), &r.dirtByDistance[i]);
    }
    return texts;
}

// Each value label is selectable by mouse and filed in labels_ under its objectName; a second
// label with the same name would replace the first in the map.
QLabel* HorseDetailWindow::addValue(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    labels_[label->objectName()] = label;
    return label;
}

QString HorseDetailWindow::labelText(const QString& name) const {
    const auto found = labels_.find(name);
    return found == labels_.end() ? QString() : found->second->text();
}

void HorseDetailWindow::fill(const RaceDay* day, std::shared_ptr<const RaceView> view,
                             int entryIndex) {
    // The race day is kept as a raw pointer, so the caller must keep it alive while this window
    // can show a horse; the view is shared.
    day_ = day;
    view_ = std::move(view);
    {
        // The list is refilled with its signals blocked, so showHorse is not called on a
        // half-built list. The index is left at -1 so that the choice below is always a change and
        // fires the signal, even for the entry shown before.
        const QSignalBlocker blocker(horseList_);
        horseList_->clear();
        if (view_)
            for (const std::string& item : HorseListItems(*view_))
                horseList_->addItem(fromCp932(item));
        horseList_->setCurrentIndex(-1);
    }
    // An index outside the list, such as -1, leaves the labels and grid showing the previous
    // horse.
    if (entryIndex >= 0 && entryIndex < horseList_->count()) {
        horseList_->setCurrentIndex(entryIndex); // the list's signal shows the horse
    }
}

int HorseDetailWindow::currentHorse() const {
    return horseList_->currentIndex();
}

void HorseDetailWindow::showHorse(int entryIndex) {
    if (!day_ || !view_)
        return;
    // When called directly rather than from the list, it moves the list to the same entry with
    // signals blocked, so the list does not call back into showHorse.
    if (horseList_->currentIndex() != entryIndex) {
        const QSignalBlocker blocker(horseList_);
        horseList_->setCurrentIndex(entryIndex);
    }
    const HorseDetail detail = BuildHorseDetail(*day_, *view_, entryIndex);
    // Columns 1 onward are blanked first, so a row that the detail leaves unfilled does not keep
    // the previous horse's run.
    for (int r = 0; r < kPastRunGridRows; ++r)
        for (int c = 1; c < kPastRunGridColumns; ++c)
            pastRunGrid_->setCellHtml(r, c, "");
    for (const auto& [name, text] : horseDetailLabelTexts(detail)) {
        const auto found = labels_.find(name);
        if (found != labels_.end())
            found->second->setText(fromCp932(*text));
    }
    for (int r = 0; r < kPastRunGridRows; ++r) {
        const PastRunGridRow& row = detail.rows[static_cast<size_t>(r)];
        if (!row.filled)
            continue;
        // Every cell of a filled row shares one text colour, chosen by the row's class, on a white
        // background.
        const QColor colour = row.rowClass == PastRunRowClass::OtherCourse ? kMaroon
                              : row.rowClass == PastRunRowClass::NoTime    ? kGrey
                                                                           : QColor(Qt::black);
        for (int c = 1; c < kPastRunGridColumns; ++c) {
            const std::string& text = row.cells[static_cast<size_t>(c)];
            // The renderer aligns by paragraph: a right-aligned column wraps its plain text.
            const bool hasParagraph = text.rfind("<P", 0) == 0;
            pastRunGrid_->setCellHtml(
                r, c,
                rightAligned(c) && !hasParagraph ? "<P ALIGN=\"right\">" + text + "</P>" : text,
                colour, QColor(Qt::white));
        }
    }
    pastRunGrid_->setCurrentCell(0, 0);
    // The error is reported only after the window is filled, so the message box appears over
    // whatever could be built.
    if (detail.error)
        report(fromCp932(*detail.error));
}

void HorseDetailWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    emit shownChanged(true);
}

void HorseDetailWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    emit shownChanged(false);
}

} // namespace zv::ui
