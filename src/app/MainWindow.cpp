#include "app/MainWindow.h"

#include "app/SecondaryWindows.h"
#include "app/WindowPlacement.h"
#include "dataset/Cp932.h"
#include "dataset/RaceList.h"
#include "history/HistoryStore.h"
#include "ui/AboutWindow.h"
#include "ui/GridFont.h"
#include "ui/HitRateWindow.h"
#include "ui/HorseDetailWindow.h"
#include "ui/ImageButton.h"
#include "ui/ManualWindow.h"
#include "ui/PicksDetailWindow.h"
#include "ui/Pictures.h"
#include "ui/QtText.h"
#include "ui/RaceGridView.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QProxyStyle>
#include <QScreen>
#include <QStatusBar>
#include <QUrl>
#include <QVBoxLayout>

namespace zv::app {
namespace {

// Widths of the race grid's columns at creation, in pixels.
constexpr std::array<int, kGridColumnCount> kGridColumnWidths{26, 26, 125, 228, 228, 228,
                                                              57, 50, 57,  50,  49,  35};
constexpr int kThreeRunsWidth = 1175;
constexpr int kTwoRunsWidth = 947;
constexpr int kPastRunColumnWidth = 228;

// Picks panel: columns 馬連, 3連複, 3連単 and rows heading, first line, second line. A column is
// at least kPanelLabelWidth wide, wider when a line needs it (a formation of six two-digit
// horses does), and the next one starts kPanelColumnGap after it.
constexpr int kPanelLeft = 480;
constexpr std::array<int, 3> kPanelRowY{59, 75, 89};
constexpr int kPanelLabelWidth = 150;
constexpr int kPanelColumnGap = 1;
// Room kept after a column's longest line, so that it never runs into the next column's text.
constexpr int kPanelTextGap = 12;
constexpr int kPanelRightMargin = 8;
// Letter sizes of the panel: its own, and the smallest it takes to fit a narrow window whole.
constexpr int kPanelPixels = 12;
constexpr int kPanelSmallestPixels = 9;
// The 3連複 lines move a little left in the 大穴 pattern.
constexpr int kLongShotTrioFirstShift = -4;
constexpr int kLongShotTrioSecondShift = -3;

const QString kPanelTextColour = QStringLiteral("#EEEEEE");
const QString kPanelSecondLineColour = QStringLiteral("#FFFFFF");

class TitleBand : public QWidget {
public:
    explicit TitleBand(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("pnlTitle"));
        setFixedHeight(ui::kBandHeight);
    }
    std::function<void()> resized;

protected:
    void resizeEvent(QResizeEvent*) override {
        if (resized)
            resized();
    }

    void paintEvent(QPaintEvent*) override {
        if (picture_.width() != width())
            picture_ = ui::bandPicture(width());
        QPainter(this).drawPixmap(0, 0, picture_);
    }

private:
    QPixmap picture_;
};

class ToolTipStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == QStyle::SH_ToolTip_WakeUpDelay)
            return 250;
        if (hint == QStyle::SH_ToolTip_FallAsleepDelay)
            return 250;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

Qt::SortOrder toOrder(SortDirection direction) {
    return direction == SortDirection::Ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
}

} // namespace

void installToolTipTimings() {
    QApplication::setStyle(new ToolTipStyle);
}

MainWindow::MainWindow(const StartupOptions& options, QWidget* parent)
    : QMainWindow(parent), prompts(ui::defaultPrompts()), options_(options),
      settings_(options.settingsFile) {
    setObjectName(QStringLiteral("frmZV"));
    setWindowTitle(QStringLiteral("Mr.ZV"));
    setWindowIcon(ui::windowIcon());
    createControls();
    // The GAP map makes a missing GAP data file with the batch of the loaded day.
    runBatch = [this](const QString& gapPath, std::function<void()> then) {
        runDayBatch(gapPath, [then = std::move(then)](bool) {
            if (then)
                then();
        });
    };
}

MainWindow::~MainWindow() {
    // The owned windows go first, while this window can still hear from them; a report or a long
    // run still going stops before the history store it uses goes.
    delete secondary_;
    longRuns_->disconnect(this);
    longRuns_.reset();
    picksDetail_->disconnect(this);
}

void MainWindow::createControls() {
    // The GAP folder must exist before anything can write a day's GAP file into it.
    gapFolder_ = options_.programFolder + QStringLiteral("Gap/");
    if (!QDir().mkpath(gapFolder_))
        startError_ = QStringLiteral("I/O error: %1").arg(QDir::toNativeSeparators(gapFolder_));
    helpFile_ = options_.manualFile;

    picksDetailShown_ = false;
    createRaceDay();

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("pnlClient"));
    central->setStyleSheet(QStringLiteral("#pnlClient { background: #DCE3EC; }"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* band = new TitleBand(central);
    band->resized = [this] { layoutBand(); };
    band_ = band;
    layout->addWidget(band_);
    raceGrid_ = new ui::RaceGridView(central);
    layout->addWidget(raceGrid_, 1);
    // Without a race the band stays at the top, where it is with one; the space below stays empty.
    layout->addStretch(0);
    raceGrid_->hide();
    setCentralWidget(central);

    for (int c = 0; c < kGridColumnCount; ++c)
        raceGrid_->setColumnWidth(c, kGridColumnWidths[static_cast<size_t>(c)]);
    connect(raceGrid_, &ui::RaceGridView::headerClicked, this, &MainWindow::sortByHeader);
    connect(raceGrid_, &ui::RaceGridView::linkClicked, this, &MainWindow::openHorseDetail);
    raceGrid_->setContextMenuPolicy(Qt::CustomContextMenu);

    buildBand();
    buildStatusBar();
    createLongRuns();
    buildCommands();
    updateCommandAvailability();
    // The two past-run items act as a radio pair; the menus that hold them show the current
    // options.
    const auto checkDisplayOptions = [this] {
        for (QAction* item : commandItems(CommandId::TwoPastRuns))
            item->setChecked(!threePastRuns_);
        for (QAction* item : commandItems(CommandId::ThreePastRuns))
            item->setChecked(threePastRuns_);
        for (QAction* item : commandItems(CommandId::AutomaticResize))
            item->setChecked(autoResize_);
    };
    connect(menu(MenuId::Race), &QMenu::aboutToShow, this, checkDisplayOptions);
    connect(raceGrid_, &QWidget::customContextMenuRequested, this,
            [this, checkDisplayOptions](const QPoint& pos) {
                checkDisplayOptions();
                menu(MenuId::GridPopUp)->popup(raceGrid_->viewport()->mapToGlobal(pos));
            });

    setAcceptDrops(true);

    // Developer mode (the option file) shows the separator and the bulk buy-ticket item.
    developerMode_ = readDeveloperMode(optionFilesOf(options_));
    for (QAction* bar : developerSeparators_)
        bar->setVisible(developerMode_);
    for (size_t i = 0; i < menuItems().size(); ++i)
        if (menuItems()[i].visibility == Visibility::Developer)
            itemActions_[i]->setVisible(developerMode_);
    if (QAction* bulk = commandShortcut(CommandId::BulkBuyTicketFile))
        bulk->setEnabled(developerMode_);

    // Geometry and display options as the last run left them; a height too low to be useful
    // falls back to the remembered full height.
    setMinimumWidth(kMinimumWidth);
    setMaximumWidth(kMaximumWidth);
    int height = settings_.readInt(Setting::MainHeight, kDefaultHeight);
    height2_ = settings_.readInt(Setting::MainHeight2, kDefaultHeight);
    if (height < 100)
        height = height2_;
    const int width = std::clamp(settings_.readInt(Setting::MainWidth, kDefaultWidth),
                                 kMinimumWidth, kMaximumWidth);
    resize(width, height);
    RestoreWindowPosition(*this, settings_, kMainWindowPosition, PrimaryScreenCentre());
    fitToScreen();
    threePastRuns_ = settings_.readBool(Setting::Show3Sou, false);
    autoResize_ = settings_.readBool(Setting::AutoResize, true);
    races_->setUserOddsMode(settings_.readBool(Setting::UserOddsMode, false));

    // The picks detail window lives from start to end; closing only hides it.
    picksDetail_ = new ui::PicksDetailWindow(this);
    picksDetail_->setSaveFolder(options_.programFolder);
    connect(picksDetail_, &ui::PicksDetailWindow::shownChanged, this,
            [this](bool shown) { picksDetailShown_ = shown; });
    connect(picksDetail_, &ui::PicksDetailWindow::saved, statusBar(),
            [this](const QString& message) { statusBar()->showMessage(message); });
    RestoreWindowPosition(*picksDetail_, settings_, kPicksDetailPosition, PrimaryScreenCentre());
    history_ = std::make_unique<HistoryConnection>(options_.programFolder, optionFilesOf(options_));
    createSecondaryWindows();
    createUserOddsEntry();
}

void MainWindow::createSecondaryWindows() {
    SecondaryWindows::Context context;
    context.mainWindow = this;
    context.programFolder = options_.programFolder;
    context.settings = &settings_;
    context.races = races_;
    context.history = history_.get();
    context.longRun = &longRuns_->state();
    context.prompts = &prompts;
    // Through the window's own seam, which a test may replace after the start.
    context.runBatch = [this](const QString& gapPath, std::function<void()> then) {
        runBatch(gapPath, std::move(then));
    };
    context.openProductWebPage = [this] { openProductWebPage(); };
    context.showStatus = [this](const QString& message) { statusBar()->showMessage(message); };
    secondary_ = new SecondaryWindows(std::move(context));
    connect(secondary_, &SecondaryWindows::horseDetailRequested, this,
            &MainWindow::horseDetailRequested);
}

void MainWindow::createRaceDay() {
    RaceDayController::Context context;
    context.programFolder = options_.programFolder;
    context.history = [this](std::vector<std::string>* messages) {
        // No history is read here while a progress window is open (the batch writes it then).
        return !history_ || longRuns_->state().progressOpen ? HistoryLookup{}
                                                            : history_->lookup(messages);
    };
    context.report = [this](const QString& message) { reportError(message); };
    races_ = new RaceDayController(std::move(context), this);
    connect(races_, &RaceDayController::raceShown, this, &MainWindow::showCurrentRace);
    connect(races_, &RaceDayController::raceFailed, this, &MainWindow::showFailedRace);
    connect(races_, &RaceDayController::viewChanged, this, &MainWindow::showEnteredRanks);
}

void MainWindow::buildBand() {
    logo_ = new QLabel(band_);
    logo_->setObjectName(QStringLiteral("imgLogo"));
    logo_->setPixmap(ui::bandLogo());
    logo_->setGeometry(4, 0, 190, 54);
    logo_->setToolTip(QString::fromUtf8(kLogoTip));
    logo_->setToolTipDuration(kToolTipDuration);
    logo_->setCursor(Qt::PointingHandCursor);
    logo_->installEventFilter(this);

    titleLine1_ = new QLabel(band_);
    titleLine1_->setObjectName(QStringLiteral("lblTitle1"));
    titleLine1_->setFont(ui::proportionalFont(15, true));
    titleLine1_->setStyleSheet(QStringLiteral("color: #FFFFFF; background: transparent;"));
    titleLine2_ = new QLabel(band_);
    titleLine2_->setObjectName(QStringLiteral("lblTitle2"));
    titleLine2_->setFont(ui::proportionalFont(12));
    titleLine2_->setStyleSheet(QStringLiteral("color: #F2D88A; background: transparent;"));

    for (int i = 0; i < 4; ++i) {
        auto* image = new QLabel(band_);
        image->setObjectName(QStringLiteral("imgPatt%1").arg(i));
        image->setPixmap(ui::patternPicture(i, false));
        image->setGeometry(318 + i * 39, 60, ui::kPatternSize.width(), ui::kPatternSize.height());
        patternImages_[static_cast<size_t>(i)] = image;
        auto* link = new QLabel(band_);
        link->setObjectName(QStringLiteral("kai%1").arg(i));
        link->hide();
        picksLinks_[static_cast<size_t>(i)] = link;
    }

    const QFont panelFont = ui::proportionalFont(kPanelPixels);
    for (size_t column = 0; column < 3; ++column) {
        for (size_t line = 0; line < 3; ++line) {
            auto* label = new QLabel(band_);
            // The objectNames: 馬連 "lblKai0"-"lblKai2", 3連複 "lblKai5"-"lblKai7", 3連単
            // "lblKai10"-"lblKai12".
            label->setObjectName(QStringLiteral("lblKai%1").arg(column * 5 + line));
            label->setFont(panelFont);
            label->setGeometry(kPanelLeft +
                                   static_cast<int>(column) * (kPanelLabelWidth + kPanelColumnGap),
                               kPanelRowY[line], kPanelLabelWidth, 16);
            label->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                                     .arg(line == 2 ? kPanelSecondLineColour : kPanelTextColour));
            label->hide();
            picksPanelLabels_[column][line] = label;
        }
    }

    for (const ToolButtonSpec& spec : toolButtons()) {
        auto* button =
            new ui::ImageButton(ui::toolButtonPicture(spec.index, ui::ButtonFace::Normal),
                                ui::toolButtonPicture(spec.index, ui::ButtonFace::Hover),
                                ui::toolButtonPicture(spec.index, ui::ButtonFace::Pressed), band_);
        button->setObjectName(QStringLiteral("ImageButton%1").arg(spec.index));
        button->setToolTip(QString::fromUtf8(spec.tip));
        button->setToolTipDuration(kToolTipDuration);
        button->setHoverEnabled(true);
        button->setVisible(!spec.hidden);
        const CommandId command = spec.command;
        connect(button, &QAbstractButton::clicked, this, [this, command] { runCommand(command); });
        toolButtons_[static_cast<size_t>(spec.index)] = button;
    }
    layoutBand();
}

void MainWindow::layoutBand() {
    if (!titleLine1_)
        return;
    int x = 8;
    for (ui::ImageButton* button : toolButtons_) {
        if (button->isHidden())
            continue;
        button->move(x, 65);
        x += ui::kToolButtonSize.width() + 2;
    }
    const int titleWidth = std::max(100, band_->width() - 200);
    titleLine1_->setGeometry(198, 7, titleWidth, 22);
    titleLine2_->setGeometry(198, 31, titleWidth, 18);
    layoutPicksPanel();
}

void MainWindow::layoutPicksPanel() {
    // The user reads every horse of a line: a column is as wide as its longest line, and where
    // the band is narrower than the panel, its letters get smaller until every line fits.
    const auto columnWidths = [this](const QFont& font) {
        const QFontMetrics metrics(font);
        std::array<int, 3> widths{};
        for (size_t column = 0; column < 3; ++column) {
            widths[column] = kPanelLabelWidth * font.pixelSize() / kPanelPixels;
            for (const QLabel* label : picksPanelLabels_[column])
                if (!label->isHidden())
                    widths[column] = std::max(
                        widths[column], metrics.horizontalAdvance(label->text()) + kPanelTextGap);
        }
        return widths;
    };
    const auto panelWidth = [](const std::array<int, 3>& widths) {
        return kPanelLeft + widths[0] + widths[1] + widths[2] + 2 * kPanelColumnGap +
               kPanelRightMargin;
    };
    int pixels = kPanelPixels;
    QFont font = ui::proportionalFont(pixels);
    std::array<int, 3> widths = columnWidths(font);
    picksPanelWidth_ = std::max(picksPanelWidth_, panelWidth(widths));
    while (pixels > kPanelSmallestPixels && panelWidth(widths) > band_->width()) {
        font = ui::proportionalFont(--pixels);
        widths = columnWidths(font);
    }
    const bool longShot = races_->view() && races_->view()->evaluation.marksShown &&
                          races_->view()->evaluation.pattern == Pattern::LongShot;
    int x = kPanelLeft;
    for (size_t column = 0; column < 3; ++column) {
        for (size_t line = 0; line < 3; ++line) {
            QLabel* label = picksPanelLabels_[column][line];
            int shift = 0;
            if (longShot && column == 1)
                shift = line == 1   ? kLongShotTrioFirstShift
                        : line == 2 ? kLongShotTrioSecondShift
                                    : 0;
            if (label->font() != font)
                label->setFont(font);
            label->setGeometry(x + shift, kPanelRowY[line], widths[column], 16);
        }
        x += widths[column] + kPanelColumnGap;
    }
}

void MainWindow::buildStatusBar() {
    fixedStatus_ = new QLabel(QStringLiteral(" Mr.ZV  競馬予想支援ソフト "), this);
    fixedStatus_->setObjectName(QStringLiteral("staFixed"));
    sortStatus_ = new QLabel(this);
    sortStatus_->setObjectName(QStringLiteral("staUserOdds"));
    dataGauge_ = new QProgressBar(this);
    dataGauge_->setObjectName(QStringLiteral("gauData"));
    dataGauge_->setRange(0, 100);
    dataGauge_->setValue(0);
    dataGauge_->setTextVisible(false);
    dataGauge_->setFixedSize(150, 14);
    statusBar()->setFont(ui::proportionalFont(12));
    statusBar()->addWidget(fixedStatus_);
    statusBar()->addWidget(sortStatus_);
    dataStatus_ = new QLabel(this);
    dataStatus_->setObjectName(QStringLiteral("staData"));
    // A notice of what is not shown and why (odds of another day) is read whole: it takes a
    // second line of the bar where one is too short.
    dataStatus_->setWordWrap(true);
    statusBar()->addWidget(dataStatus_, 1);
    statusBar()->addPermanentWidget(dataGauge_);
}

void MainWindow::buildCommands() {
    // The main menu is shown as a bar: every command can be found with the mouse, with Alt and
    // the underlined letter, and with F10, not only through its shortcut key.
    menuBar_ = new QMenuBar(this);
    menuBar_->setObjectName(QStringLiteral("MainMenu1"));
    menuBar_->setFont(ui::proportionalFont(12));
    setMenuBar(menuBar_);
    auto* menuKey = new QAction(this);
    menuKey->setObjectName(QStringLiteral("key_MainMenu1"));
    menuKey->setShortcut(QKeySequence(Qt::Key_F10));
    menuKey->setShortcutContext(Qt::WindowShortcut);
    connect(menuKey, &QAction::triggered, this, [this] {
        const QList<QAction*> menus = menuBar_->actions();
        if (!menus.isEmpty()) {
            menuBar_->setActiveAction(menus.front());
        }
    });
    addAction(menuKey);

    for (const MenuItemSpec& item : menuItems()) {
        QString text = QString::fromUtf8(item.caption);
        if (!item.shortcut.isEmpty())
            text += QLatin1Char('\t') + item.shortcut.toString(QKeySequence::NativeText);
        auto* act = new QAction(text, this);
        act->setObjectName(QString::fromLatin1(item.name));
        act->setVisible(item.visibility == Visibility::Shown);
        // The display options show their state; the popularity entry mode too.
        act->setCheckable(
            item.command == CommandId::TwoPastRuns || item.command == CommandId::ThreePastRuns ||
            item.command == CommandId::AutomaticResize || item.command == CommandId::UserOddsMode);
        const CommandId command = item.command;
        connect(act, &QAction::triggered, this, [this, command] { runCommand(command); });
        itemActions_.push_back(act);
    }

    // One shortcut per command; it acts while one of the command's items can be shown.
    for (const MenuItemSpec& item : menuItems()) {
        if (item.shortcut.isEmpty() || shortcuts_.count(item.command))
            continue;
        bool shown = false;
        for (const MenuItemSpec& other : menuItems())
            shown =
                shown || (other.command == item.command && other.visibility != Visibility::Hidden);
        auto* shortcut = new QAction(this);
        shortcut->setObjectName(QStringLiteral("key_") + QString::fromLatin1(item.name));
        shortcut->setShortcut(item.shortcut);
        shortcut->setShortcutContext(Qt::WindowShortcut);
        shortcut->setEnabled(shown);
        const CommandId command = item.command;
        connect(shortcut, &QAction::triggered, this, [this, command] { runCommand(command); });
        addAction(shortcut);
        shortcuts_[item.command] = shortcut;
    }

    for (const MenuSpec& spec : menus()) {
        QMenu* m = new QMenu(QString::fromUtf8(spec.caption), this);
        m->setObjectName(QString::fromLatin1(spec.name));
        m->setFont(ui::proportionalFont(12));
        menus_[spec.id] = m;
    }
    for (const MenuSpec& spec : menus()) {
        QMenu* m = menus_[spec.id];
        for (const MenuEntry& entry : spec.entries) {
            switch (entry.kind) {
            case MenuEntry::Kind::Item:
                m->addAction(itemAction(menuItemFor(entry.command, spec.placement)));
                break;
            case MenuEntry::Kind::Separator:
                m->addSeparator();
                break;
            case MenuEntry::Kind::DeveloperSeparator: {
                QAction* bar = m->addSeparator();
                bar->setObjectName(QString::fromLatin1(entry.name));
                developerSeparators_ << bar;
                break;
            }
            case MenuEntry::Kind::SubMenu:
                m->addMenu(menus_[entry.subMenu]);
                break;
            }
        }
        if (spec.onMenuBar)
            menuBar_->addMenu(m);
    }
    raceMenu_ = new QMenu(this);
    raceMenu_->setObjectName(QStringLiteral("popMenu"));
    raceMenu_->setFont(ui::proportionalFont(12));
}

QMenu* MainWindow::menu(MenuId id) const {
    const auto found = menus_.find(id);
    return found == menus_.end() ? nullptr : found->second;
}

QAction* MainWindow::itemAction(const MenuItemSpec* item) const {
    return item ? itemActions_[static_cast<size_t>(item - menuItems().data())] : nullptr;
}

QList<QAction*> MainWindow::commandItems(CommandId command) const {
    QList<QAction*> items;
    for (size_t i = 0; i < menuItems().size(); ++i)
        if (menuItems()[i].command == command)
            items << itemActions_[i];
    return items;
}

QAction* MainWindow::commandShortcut(CommandId command) const {
    const auto found = shortcuts_.find(command);
    return found == shortcuts_.end() ? nullptr : found->second;
}

QLabel* MainWindow::label(const QString& name) const {
    return band_->findChild<QLabel*>(name, Qt::FindDirectChildrenOnly);
}

ui::ImageButton* MainWindow::toolButton(int index) const {
    return toolButtons_[static_cast<size_t>(index)];
}

QString MainWindow::sortStatusText() const {
    return sortStatus_->text();
}

QString MainWindow::dataStatusText() const {
    return dataStatus_->text();
}

namespace {

// What a command needs before it can act: the file commands write the shown race or the loaded
// day, and without one they would only offer to save an empty file.
enum class Needs { Nothing, ShownRace, Day };

Needs needsOf(CommandId command) {
    switch (command) {
    case CommandId::Print:
    case CommandId::BuyTicketFile:
        return Needs::ShownRace;
    case CommandId::ExternalIndexFile:
    case CommandId::CsvFile:
    case CommandId::BulkBuyTicketFile:
    case CommandId::NewsletterHtml:
        return Needs::Day;
    default:
        return Needs::Nothing;
    }
}

bool runsBesideLongRun(CommandId command) {
    switch (command) {
    case CommandId::Help:
    case CommandId::HelpMenu:
    case CommandId::ProductWebPage:
    case CommandId::ServiceWebPage:
    case CommandId::About:
    case CommandId::Quit: // closing stops the run first, as the window's close button does
        return true;
    default:
        return false;
    }
}

} // namespace

bool MainWindow::canRun(CommandId command) const {
    // While a long run works on the day or the folder, only what leaves both alone can start.
    if (longRuns_ && longRuns_->busy() && !runsBesideLongRun(command))
        return false;
    switch (needsOf(command)) {
    case Needs::ShownRace:
        return races_->view() != nullptr && races_->currentRace() >= 0;
    case Needs::Day:
        return races_->day().raceCount > 0;
    case Needs::Nothing:
        break;
    }
    return true;
}

void MainWindow::updateCommandAvailability() {
    for (size_t i = 0; i < menuItems().size(); ++i)
        itemActions_[i]->setEnabled(canRun(menuItems()[i].command));
}

void MainWindow::runCommand(CommandId command) {
    // A shortcut still reaches here while its menu item is greyed out.
    if (!canRun(command)) {
        prompts.beep();
        return;
    }
    switch (command) {
    case CommandId::Download:
        startDownload();
        break;
    case CommandId::OpenArchive:
        openArchive();
        break;
    case CommandId::SelectRace:
        selectRace();
        break;
    case CommandId::PreviousRace:
        showPreviousRace();
        break;
    case CommandId::NextRace:
        showNextRace();
        break;
    case CommandId::DevelopmentMap:
        showDevelopmentMap();
        break;
    case CommandId::UserOddsMode:
        toggleUserOddsMode();
        break;
    case CommandId::OutputMenu:
        openOutputMenu();
        break;
    case CommandId::GapHorseMap:
        showGapHorseMap();
        break;
    case CommandId::HelpMenu:
        openHelpMenu();
        break;
    case CommandId::PicksDetail:
        openPicksDetail();
        break;
    case CommandId::Help:
        showHelp();
        break;
    case CommandId::ProductWebPage:
        openProductWebPage();
        break;
    case CommandId::ServiceWebPage:
        openServiceWebPage();
        break;
    case CommandId::About:
        showAbout();
        break;
    case CommandId::TwoPastRuns:
        showTwoPastRuns();
        break;
    case CommandId::ThreePastRuns:
        showThreePastRuns();
        break;
    case CommandId::AutomaticResize:
        toggleAutomaticResize();
        break;
    case CommandId::HitRateReport:
        showHitRateReport();
        break;
    case CommandId::Print:
        printRace();
        break;
    case CommandId::NewsletterHtml:
        writeNewsletterHtml();
        break;
    case CommandId::Options:
        openOptions();
        break;
    case CommandId::BuyTicketFile:
        writeBuyTicketFile();
        break;
    case CommandId::ExternalIndexFile:
        writeExternalIndexFile();
        break;
    case CommandId::CsvFile:
        writeCsvFile();
        break;
    case CommandId::BulkBuyTicketFile:
        writeBulkBuyTicketFile();
        break;
    case CommandId::Quit:
        close();
        break;
    }
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!firstShowDone_) {
        firstShowDone_ = true;
        startUp();
    }
}

void MainWindow::startUp() {
    // The popularity entry mode as it was left.
    setUserOddsMode(races_->userOddsMode());
    // A history database that is there but cannot be opened is told once, as the window appears.
    if (!history_->openNotice().isEmpty())
        reportError(history_->openNotice());
    // An archive named on the command line is imported before the folder's day is read, so the
    // day shown is the one it brought.
    if (!options_.arguments.isEmpty()) {
        ImportArchive(options_.arguments.front(), [this](bool loaded) {
            if (!loaded)
                loadProgramFolderDataSet();
        });
        return;
    }
    loadProgramFolderDataSet();
}

bool MainWindow::loadProgramFolderDataSet() {
    const QString folder = options_.programFolder;
    // A file the day cannot do without is named in the status bar, with what is not shown.
    for (const char* name : {kHeaderFileName, kEntryFileName, kHorseFileName}) {
        if (!QFileInfo::exists(folder + QString::fromLatin1(name))) {
            dataStatus_->setText(QStringLiteral("%1 がありません。レースは表示されません。")
                                     .arg(QString::fromLatin1(name)));
            return false;
        }
    }
    dataStatus_->setText(
        QFileInfo::exists(folder + QString::fromLatin1(kOddsFileName))
            ? QString()
            : QStringLiteral("%1 がありません。オッズ、R・O・ZV指数と印は表示されません。")
                  .arg(QString::fromLatin1(kOddsFileName)));
    const Result<LoadReport> report = races_->loadProgramFolder();
    rebuildRaceMenu();
    if (!report) {
        showCoreError(report.error().message);
        return false;
    }
    if (!report->loaded)
        return false;
    if (const std::string notice = LoadNotice(*report); !notice.empty())
        showCoreError(notice);
    // Said where the blank odds columns are seen, and at every race, not once in a box.
    if (const std::string notice = OddsMismatchNotice(races_->day()); !notice.empty())
        dataStatus_->setText(ui::fromCp932(notice));
    return ShowRace(0);
}

void MainWindow::rebuildRaceMenu() {
    updateCommandAvailability();
    raceMenu_->clear();
    for (int r = 0;
         r < static_cast<int>(races_->day().headers.size()) && r < races_->day().raceCount; ++r) {
        QAction* item = raceMenu_->addAction(
            ui::fromCp932(races_->day().headers[static_cast<size_t>(r)].menuCaption));
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, r] { ShowRace(r); });
    }
    markShownRaceInMenu();
}

void MainWindow::markShownRaceInMenu() {
    const QList<QAction*> items = raceMenu_->actions();
    for (qsizetype r = 0; r < items.size(); ++r)
        items[r]->setChecked(r == races_->currentRace());
}

void MainWindow::reportError(const QString& message) {
    prompts.report(this, message);
}

bool MainWindow::confirmYesCancel(const QString& question) {
    return prompts.confirm(this, question, QMessageBox::Yes | QMessageBox::Cancel);
}

void MainWindow::showCoreError(const std::string& cp932Message) {
    reportError(ui::fromCp932(cp932Message));
}

bool MainWindow::ShowRace(int race) {
    return races_->showRace(race);
}

void MainWindow::showFailedRace(int race, const QString& reason) {
    // The titles are this race's now: the grid of the race shown before must not stay under
    // them. The status bar keeps the reason once the message box is closed.
    showRaceTitles(race);
    updateCommandAvailability();
    raceGrid_->raceModel()->clear();
    setPatternImages(Pattern::None);
    updatePicksPanel(false);
    statusBar()->showMessage(QStringLiteral("このレースは表示できません: ") + reason);
    reportError(reason);
}

void MainWindow::showRaceTitles(int race) {
    const RaceHeader& header = races_->day().headers[static_cast<size_t>(race)];
    titleLine1_->setText(ui::fromCp932(header.titleLine1));
    titleLine2_->setText(ui::fromCp932(header.titleLine2));
    markShownRaceInMenu();
}

void MainWindow::showCurrentRace(int race) {
    showRaceTitles(race);
    statusBar()->clearMessage();
    updateCommandAvailability();

    const RaceView& view = *races_->view();
    const SortMode mode = races_->sortMode();
    if (mode == SortMode::HorseNumber) {
        raceGrid_->setSortIndicatorColumn(GridColumn::HorseNumber, Qt::AscendingOrder);
    } else {
        sortStatus_->setText(ui::fromCp932(SortModeStatusText(mode)));
        raceGrid_->setSortIndicatorColumn(ShowIndicatorColumn(mode), toOrder(ShowDirection(mode)));
    }
    raceGrid_->raceModel()->setRaceView(races_->view(), races_->rowOrder());

    const RaceEvaluation& evaluation = view.evaluation;
    setPatternImages(evaluation.marksShown ? evaluation.pattern : Pattern::None);
    updatePicksPanel(evaluation.marksShown);

    raceGrid_->setCurrentIndex(raceGrid_->raceModel()->index(0, 0));
    raceGrid_->scrollToTop();
    raceGrid_->show();
    applyDisplayOptions();
    refreshPicksDetail();
    // A malformed course statistics line is reported once, with the race already on screen.
    for (const std::string& notice : view.notices)
        showCoreError(notice);
    userOddsList_->hide();
    secondary_->refresh();
    emit raceShown(race);
}

void MainWindow::setPatternImages(Pattern pattern) {
    // Pictures 0 to 3 stand for the patterns 1 to 4.
    for (int i = 0; i < 4; ++i) {
        const bool on = static_cast<int>(pattern) == i + 1;
        patternOn_[static_cast<size_t>(i)] = on;
        patternImages_[static_cast<size_t>(i)]->setPixmap(ui::patternPicture(i, on));
    }
}

void MainWindow::updatePicksPanel(bool visible) {
    for (QLabel* link : picksLinks_)
        link->hide();
    const RaceView* view = races_->view().get();
    const PicksPanel* panel = visible && view && view->panel ? &*view->panel : nullptr;
    const std::array<const PicksColumn*, 3> columns{
        panel ? &panel->quinella : nullptr, panel ? &panel->trio : nullptr,
        panel && panel->trifecta ? &*panel->trifecta : nullptr};
    for (size_t column = 0; column < 3; ++column) {
        const PicksColumn* texts = columns[column];
        // A column the core left out of the panel is one the window hides.
        const std::array<const std::string*, 3> lines{texts ? &texts->heading : nullptr,
                                                      texts ? &texts->first : nullptr,
                                                      texts ? &texts->second : nullptr};
        for (size_t line = 0; line < 3; ++line) {
            QLabel* label = picksPanelLabels_[column][line];
            if (lines[line])
                label->setText(ui::fromCp932(*lines[line]));
            label->setVisible(lines[line] != nullptr);
        }
    }
    layoutPicksPanel();
    refreshPicksDetail();
}

void MainWindow::refreshPicksDetail() {
    const int race = races_->currentRace();
    if (!picksDetailShown_ || !races_->view() || race < 0)
        return;
    picksDetail_->setDetail(races_->view()->picksDetail,
                            races_->day().headers[static_cast<size_t>(race)].raceLine);
}

void MainWindow::applyDisplayOptions() {
    if (!autoResize_)
        return;
    // The window fits the day's largest field, not the race on screen: it keeps its height from
    // race to race instead of jumping at every change, and every race of the day fits it.
    const int rows = std::max(LargestField(races_->day()), raceGrid_->raceModel()->rowCount()) + 1;
    raceGrid_->setColumnWidth(static_cast<int>(GridColumn::PastRun3),
                              threePastRuns_ ? kPastRunColumnWidth : 0);
    // One resize: the window laid out at a height the screen cannot hold and then again at the
    // height it can was half the cost of fitting it to a race.
    // As wide as the grid's columns, or as the widest picks panel met so far where that is wider:
    // a panel in its full letter size where the screen has the room.
    fitToScreen(QSize(std::max(threePastRuns_ ? kThreeRunsWidth : kTwoRunsWidth, picksPanelWidth_),
                      rows * ui::RaceGridView::kRowHeight + 150));
}

void MainWindow::fitToScreen(std::optional<QSize> wanted) {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        if (wanted)
            resize(*wanted);
        return;
    }
    // The frame counts too. Until the desktop has put its frame around the window (before the
    // first show, and still while the first race is shown from the show event) its size is not
    // known, so the title bar and borders of a usual desktop stand in for it, a little more than
    // most: taken as none, the frame of a window as tall as the screen stuck out above it.
    // Platforms that draw no frames have none.
    const QRect available = screen->availableGeometry();
    const QRect frame = frameGeometry();
    const bool framed = isVisible() && frame.size() != size();
    static const bool frameless =
        QGuiApplication::platformName().startsWith(QLatin1String("offscreen")) ||
        QGuiApplication::platformName() == QLatin1String("minimal");
    const QSize decoration = framed ? frame.size() - size() : frameless ? QSize() : QSize(16, 48);
    const QSize room = available.size() - decoration;
    // A wanted size within the window's limits, as resizing to it would have made it.
    const QSize current =
        wanted ? wanted->boundedTo(maximumSize()).expandedTo(minimumSize()) : size();
    const QSize fitted(std::min(current.width(), std::max(room.width(), minimumWidth())),
                       std::min(current.height(), room.height()));
    if (fitted != size())
        resize(fitted);
    // Before the first show the position is the one the window was closed at, already kept on
    // the screen; moving it by a guessed frame would drift it at every start.
    if (!isVisible())
        return;
    // The whole window stays on the screen: the last rows and the status bar remain reachable.
    const QSize outer = fitted + decoration;
    const QPoint from = frame.topLeft();
    const QPoint to(std::clamp(from.x(), available.left(),
                               std::max(available.left(), available.right() + 1 - outer.width())),
                    std::clamp(from.y(), available.top(),
                               std::max(available.top(), available.bottom() + 1 - outer.height())));
    if (to != from)
        move(to);
}

void MainWindow::sortByHeader(int section) {
    if (section < 0 || section >= kGridColumnCount)
        return;
    const auto column = static_cast<GridColumn>(section);
    const std::optional<SortChoice> choice = races_->sortByHeader(column);
    if (!choice)
        return;
    sortStatus_->setText(ui::fromCp932(SortModeStatusText(choice->mode)));
    raceGrid_->raceModel()->setRowOrder(races_->rowOrder());
    // The head of the new order is what the user sorted for: the rows scrolled out of sight
    // before the click would hide it.
    raceGrid_->scrollToTop();
    raceGrid_->setSortIndicatorColumn(
        choice->mode == SortMode::HorseNumber ? GridColumn::HorseNumber : column,
        toOrder(choice->direction));
}

void MainWindow::startDownload() {
    if (!prompts.confirm(
            this,
            QStringLiteral(
                "【ご注意】\r\n\r\n自動ダウンロード機能は定額パック(Aコース、Bコース、Cコース)"
                "に\r\n"
                "対応しておりませんので、定額パックをご契約の方は、ブラウザを\r\n"
                "利用してダウンロードしてください。\r\n\r\n自動ダウンロードを継続しますか？"),
            QMessageBox::Yes | QMessageBox::Abort))
        return;
    openLoginWindow();
}

void MainWindow::openArchive() {
    const QString stored = settings_.readText(Setting::DataDir);
    const QString folder = !stored.isEmpty() && QFileInfo(stored).isDir() ? stored : QString();
    // Two entries: the race-card archives and the predicted-odds archives.
    const QString filter =
        QStringLiteral("「出馬表+競走馬」(VXD)データ (*hb*.lzh *hz*.lzh *od*.lzh);;"
                       "「予想オッズ」(VXD)データ (j*.lzh qz3_jb*.lzh)");
    const QString path = prompts.openFile(
        this, {QStringLiteral("「出馬表+競走馬」または「予想オッズ」(VXD)データの選択"),
               folder,
               {},
               {},
               filter});
    if (!path.isEmpty())
        ImportArchive(path);
}

void MainWindow::navigate(const Navigation& step) {
    switch (step.action) {
    case NavigationAction::Beep:
        prompts.beep();
        break;
    case NavigationAction::OpenRaceMenu:
        raceMenu_->popup(QCursor::pos());
        break;
    case NavigationAction::ShowRace:
        ShowRace(step.race);
        break;
    }
}

void MainWindow::selectRace() {
    navigate(SelectRace(static_cast<int>(raceMenu_->actions().size())));
}

void MainWindow::showPreviousRace() {
    navigate(PreviousRace(races_->currentRace()));
}

void MainWindow::showNextRace() {
    navigate(NextRace(races_->currentRace(), races_->day().raceCount));
}

void MainWindow::openOutputMenu() {
    menu(MenuId::OutputPopUp)->popup(QCursor::pos());
}

void MainWindow::openHelpMenu() {
    menu(MenuId::HelpPopUp)->popup(QCursor::pos());
}

void MainWindow::openPicksDetail() {
    if (raceGrid_->isHidden())
        return;
    if (!picksDetailShown_) {
        picksDetailShown_ = true;
        refreshPicksDetail();
    }
    bringForward(picksDetail_);
}

void MainWindow::showTwoPastRuns() {
    threePastRuns_ = false;
    applyDisplayOptions();
}

void MainWindow::showThreePastRuns() {
    threePastRuns_ = true;
    applyDisplayOptions();
}

void MainWindow::toggleAutomaticResize() {
    autoResize_ = !autoResize_;
}

void MainWindow::showHelp() {
    // F1 must not pass in silence when the manual is missing or nothing can show it.
    const QString cannotOpen =
        QStringLiteral("ヘルプファイル %1 を開けません。").arg(QDir::toNativeSeparators(helpFile_));
    if (helpFile_.isEmpty() || !QFileInfo::exists(helpFile_)) {
        reportError(cannotOpen +
                    QStringLiteral("\nマニュアルがインストールされていません。Mr.ZV "
                                   "をインストールし直してください（ソースからビルドした場合は "
                                   "cmake --build でマニュアルもビルドフォルダに置かれます）。"));
        return;
    }
    // The program's own viewer, always: the desktop's browser is only known to have been asked
    // (xdg-open started), never whether one showed the page.
    if (!manualWindow_)
        manualWindow_ = new ui::ManualWindow(this);
    manualWindow_->showPage(helpFile_);
}

ui::ManualWindow* MainWindow::manualWindow() const {
    return manualWindow_;
}

void MainWindow::openProductWebPage() {
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(kProductWebPage)));
}

void MainWindow::openServiceWebPage() {
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(kServiceWebPage)));
}

void MainWindow::showAbout() {
    auto* about = new ui::AboutWindow(this);
    about->startFade();
    about->exec();
}

void MainWindow::handleDroppedFiles(const QStringList& paths) {
    if (paths.isEmpty())
        return;
    // The whole path counts: a long path is not cut short, so its extension is never lost.
    const QString& first = paths.front();
    if (first.endsWith(QStringLiteral(".lzh"), Qt::CaseSensitive))
        ImportArchive(first);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        paths << url.toLocalFile();
    handleDroppedFiles(paths);
    event->acceptProposedAction();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == logo_ && event->type() == QEvent::MouseButtonRelease) {
        openProductWebPage();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::bringToFront() {
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void MainWindow::openHandedArchive(const QString& path) {
    bringToFront();
    handleDroppedFiles({path});
}

void MainWindow::saveSettings() {
    SaveWindowPosition(pos(), settings_, kMainWindowPosition);
    settings_.writeInt(Setting::MainHeight, height());
    settings_.writeInt(Setting::MainHeight2, height2_);
    settings_.writeInt(Setting::MainWidth, width());
    settings_.writeBool(Setting::AutoResize, autoResize_);
    settings_.writeBool(Setting::Show3Sou, threePastRuns_);
    settings_.writeBool(Setting::UserOddsMode, races_->userOddsMode());
    secondary_->save();
    SaveWindowPosition(picksDetail_->pos(), settings_, kPicksDetailPosition);
    settings_.sync();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A long run ends first (the abort button's way, where it has one): its worker uses the day,
    // the folder and the history database that closing lets go.
    if (longRuns_->busy()) {
        longRuns_->state().cancel = true;
        closeAfterLongRun_ = true;
        event->ignore();
        return;
    }
    saveSettings();
    // The windows that outlive a close of their own are hidden with this one, so that closing it
    // ends the program; a report still reading stops before the history closes.
    secondary_->closeAll();
    picksDetail_->hide();
    if (const QString error = history_->close(); !error.isEmpty())
        reportError(error);
    event->accept();
}

// The secondary windows' commands, held by their controller.
ui::HorseDetailWindow* MainWindow::horseDetailWindow() const {
    return secondary_->horseDetail();
}

ui::DevelopmentChartWindow* MainWindow::chartWindow() const {
    return secondary_->chart();
}

ui::GapMapWindow* MainWindow::gapMapWindow() const {
    return secondary_->gapMap();
}

ui::HitRateWindow* MainWindow::hitRateWindow() const {
    return secondary_->hitRate();
}

void MainWindow::openHorseDetail(int horseNumber) {
    secondary_->openHorseDetail(horseNumber);
}

void MainWindow::showDevelopmentMap() {
    secondary_->showDevelopmentMap();
}

void MainWindow::showHitRateReport() {
    secondary_->showHitRateReport();
}

void MainWindow::showGapHorseMap() {
    secondary_->showGapHorseMap();
}

} // namespace zv::app
