// screenshot --home DIR --race N --out FILE.png
//            [--window main|kaime|save-picks|about|options|login|download|hit-rate|hit-rate-chart|
//                      tools-menu|horse-detail|development-chart|gap-map|open-archive|manual]
//            [--three-runs] [--horse N] [--manual FILE]
// Starts the main window on the data set of DIR with a fresh settings store, shows race N (-1:
// none, as with an empty folder) and writes the chosen window as it is drawn, without a display
// (offscreen platform). The options, login and download windows need no data set; the download
// window shows a member's offers. The hit-rate windows show the report of a season generated
// into a temporary folder (seed 7, 12 days): its R rank table, or its chart. tools-menu draws the
// main window with its ツール menu open; horse-detail the detail of horse N (1-based, default 1)
// of the race; gap-map the day's GAP map (its GAP data file made first when missing);
// open-archive the file dialog of the open-archive command on the working folder; manual the
// first page of the user manual FILE (default: the one the program would open) in the help window.

#include "app/MainWindow.h"
#include "app/StartupOptions.h"
#include "app/Translations.h"
#include "dataset/Cp932.h"
#include "sample/SampleSeason.h"
#include "ui/AboutWindow.h"
#include "ui/DevelopmentChartWindow.h"
#include "ui/DownloadWindow.h"
#include "ui/GapMapWindow.h"
#include "ui/HitRateWindow.h"
#include "ui/HorseDetailWindow.h"
#include "ui/LoginWindow.h"
#include "ui/ManualWindow.h"
#include "ui/OptionWindow.h"
#include "ui/PicksDetailWindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {
const char* const kUsage =
    "usage: screenshot --home DIR --race N --out FILE.png "
    "[--window main|kaime|save-picks|about|options|login|download|hit-rate|hit-rate-chart|"
    "tools-menu|horse-detail|development-chart|gap-map|open-archive|manual] "
    "[--three-runs] [--horse N] [--manual FILE]\n";

// Lets the event loop run for `ms` milliseconds: a file dialog lists its folder on a thread.
void settle(int ms) {
    QEventLoop wait;
    QTimer::singleShot(ms, &wait, &QEventLoop::quit);
    wait.exec();
}

// `window` with the pop-up `popup` drawn over it where it stands on the screen.
QPixmap withPopup(QWidget* window, QWidget* popup) {
    QPixmap shot = window->grab();
    QPainter painter(&shot);
    painter.drawPixmap(window->mapFromGlobal(popup->pos()), popup->grab());
    return shot;
}

bool save(const QPixmap& shot, const QString& out, QTextStream& err) {
    if (shot.save(out))
        return true;
    err << "cannot write " << out << '\n';
    return false;
}
} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zv::app::installQtTranslations(app);
    zv::app::installFileDialogFitting(app);
    QTextStream err(stderr);

    QString home, out, window = QStringLiteral("main");
    QString manual;
    int race = 0;
    int horse = 1;
    bool threeRuns = false;
    const QStringList arguments = QApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (a == QLatin1String("--home") && hasValue)
            home = arguments[++i];
        else if (a == QLatin1String("--race") && hasValue)
            race = arguments[++i].toInt();
        else if (a == QLatin1String("--out") && hasValue)
            out = arguments[++i];
        else if (a == QLatin1String("--window") && hasValue)
            window = arguments[++i];
        else if (a == QLatin1String("--horse") && hasValue)
            horse = arguments[++i].toInt();
        else if (a == QLatin1String("--manual") && hasValue)
            manual = arguments[++i];
        else if (a == QLatin1String("--three-runs"))
            threeRuns = true;
        else {
            err << kUsage;
            return 2;
        }
    }
    const QStringList windows{QStringLiteral("main"),           QStringLiteral("kaime"),
                              QStringLiteral("save-picks"),     QStringLiteral("about"),
                              QStringLiteral("options"),        QStringLiteral("login"),
                              QStringLiteral("download"),       QStringLiteral("hit-rate"),
                              QStringLiteral("hit-rate-chart"), QStringLiteral("tools-menu"),
                              QStringLiteral("horse-detail"),   QStringLiteral("development-chart"),
                              QStringLiteral("gap-map"),        QStringLiteral("open-archive"),
                              QStringLiteral("manual")};
    if (home.isEmpty() || out.isEmpty() || !windows.contains(window)) {
        err << kUsage;
        return 2;
    }

    QTemporaryDir settingsFolder;
    zv::app::StartupOptions options = zv::app::parseStartupOptions(
        {QStringLiteral("--home"), home}, QApplication::applicationFilePath(), {});
    options.settingsFile = settingsFolder.filePath(QStringLiteral("zv.ini"));
    options.optionFile.clear();

    if (window == QLatin1String("manual")) {
        // The manual's first page in the program's own help window (F1), at the size of a
        // browser window on a laptop screen.
        const QString page = manual.isEmpty() ? options.manualFile : manual;
        if (!QFileInfo::exists(page)) {
            err << "no manual at " << page << '\n';
            return 1;
        }
        zv::ui::ManualWindow viewer;
        viewer.resize(1280, 700);
        viewer.showPage(QFileInfo(page).absoluteFilePath());
        QApplication::processEvents();
        return save(viewer.grab(), out, err) ? 0 : 1;
    }

    zv::app::MainWindow main(options);
    // No message box may wait for a click here: messages go to the error output.
    main.prompts.report = [&err](QWidget*, const QString& message) { err << message << '\n'; };
    // A missing GAP data file is made without asking.
    main.prompts.ask = [](QWidget*, const QString&, QMessageBox::StandardButtons) {
        return QMessageBox::Yes;
    };
    if (!main.startError().isEmpty()) {
        err << main.startError() << '\n';
        return 1;
    }
    main.show();
    QApplication::processEvents();
    // The dialogs are drawn as they open over the main window, with or without a race day.
    QWidget* dialog = nullptr;
    zv::ui::ProxyFields proxy;
    zv::ui::DownloadContext context;
    context.programFolder = options.programFolder;
    context.proxy = &proxy;
    context.readLogin = [](QString*) {
        return zv::ui::StoredLogin{0, QStringLiteral("zv-user"), QStringLiteral("secret")};
    };
    context.readSaveFolder = [&] { return options.programFolder + QStringLiteral("VXD"); };
    if (window == QLatin1String("options"))
        dialog = new zv::ui::OptionWindow(proxy, &main);
    if (window == QLatin1String("login"))
        dialog = new zv::ui::LoginWindow(context, &main);
    if (window == QLatin1String("download")) {
        // The offers of a member login as the service's configuration file gives them.
        auto* download = new zv::ui::DownloadWindow(context, &main);
        zv::Login login;
        login.provider = "BIGLOBE";
        login.userId = "zv-user";
        login.memberLabel = zv::toCp932("zv-userはBIGLOBEメンバーとして認証されています");
        const std::string base = "https://data.example.jp/data/member/b/";
        login.offers = {
            {"hb070526.lzh", zv::toCp932("出馬表+競走馬"), "210", base},
            {"hb070527.lzh", zv::toCp932("出馬表+競走馬"), "210", base},
            {"hs070527.lzh", zv::toCp932("出馬表+競走馬(日曜重賞付)"), "315", base},
            {"j070526.lzh", zv::toCp932("予想オッズ"), "74", base},
            {"j070527.lzh", zv::toCp932("予想オッズ"), "74", base},
        };
        download->showSignedIn(login);
        download->setRowChecked(1, true);
        download->setRowChecked(4, true);
        dialog = download;
    }
    QTemporaryDir seasonFolder;
    if (window.startsWith(QLatin1String("hit-rate"))) {
        zv::SeasonOptions season;
        season.days = 12;
        std::string error;
        if (!zv::WriteSampleSeason(QFile::encodeName(seasonFolder.path()).toStdString(), season,
                                   error)) {
            err << "cannot write the sample season: " << QString::fromStdString(error) << '\n';
            return 1;
        }
        main.showHitRateReport();
        zv::ui::HitRateWindow* report = main.hitRateWindow();
        report->setFolder(seasonFolder.path());
        QEventLoop wait;
        bool shown = false;
        QObject::connect(report, &zv::ui::HitRateWindow::reportFinished, &wait,
                         [&](bool ok) { shown = ok, wait.quit(); });
        report->startReport();
        if (report->running())
            wait.exec();
        if (!shown) {
            err << "the hit-rate report of the sample season failed\n";
            return 1;
        }
        if (window == QLatin1String("hit-rate-chart"))
            report->tabs()->setCurrentIndex(static_cast<int>(zv::ui::HitRateWindow::Tab::Chart));
        dialog = report;
    }
    if (dialog) {
        dialog->show();
        QApplication::processEvents();
        if (!dialog->grab().save(out)) {
            err << "cannot write " << out << '\n';
            return 1;
        }
        return 0;
    }
    if (race >= 0 && main.currentRace() < 0) {
        err << "no data set in " << home << '\n';
        return 1;
    }
    if (threeRuns)
        main.showThreePastRuns();
    // Shown again even when it is the race the load showed: that showing may have failed, and a
    // picture of a race that is not on screen must not pass for one.
    if (race >= 0 && !main.ShowRace(race)) {
        err << "race " << race << " cannot be shown\n";
        return 1;
    }
    QApplication::processEvents();

    if (window == QLatin1String("tools-menu")) {
        // The menu opened from the bar, as a click on ツール opens it.
        QMenu* tools = main.findChild<QMenu*>(QStringLiteral("T1"));
        main.menuBar()->setActiveAction(tools->menuAction());
        QApplication::processEvents();
        if (!tools->isVisible()) {
            err << "the tools menu did not open\n";
            return 1;
        }
        return save(withPopup(&main, tools), out, err) ? 0 : 1;
    }
    if (window == QLatin1String("horse-detail")) {
        main.openHorseDetail(horse);
        QApplication::processEvents();
        auto* detail = main.horseDetailWindow();
        if (!detail->isVisible() || detail->currentHorse() != horse - 1) {
            err << "horse " << horse << " of race " << race << " cannot be shown\n";
            return 1;
        }
        return save(detail->grab(), out, err) ? 0 : 1;
    }
    if (window == QLatin1String("development-chart")) {
        main.showDevelopmentMap();
        QApplication::processEvents();
        return save(main.chartWindow()->grab(), out, err) ? 0 : 1;
    }
    if (window == QLatin1String("gap-map")) {
        main.showGapHorseMap();
        // The batch that makes a missing GAP file runs in the background.
        while (main.longRuns()->busy())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QApplication::processEvents();
        if (!main.gapMapWindow() || !main.gapMapWindow()->isVisible()) {
            err << "the GAP map did not open\n";
            return 1;
        }
        return save(main.gapMapWindow()->grab(), out, err) ? 0 : 1;
    }
    if (window == QLatin1String("open-archive")) {
        // The dialog as the command asks for it (title, filters), on the working folder, drawn
        // once it has listed the folder.
        bool shown = false;
        main.prompts.openFile = [&](QWidget* parent, const zv::ui::FileRequest& request) {
            QFileDialog dialog(parent, request.title, QDir::currentPath(), request.filter);
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            dialog.show();
            settle(1500);
            shown = save(dialog.grab(), out, err);
            return QString();
        };
        main.openArchive();
        return shown ? 0 : 1;
    }

    QWidget* target = &main;
    std::unique_ptr<QFileDialog> saveDialog;
    if (window == QLatin1String("kaime") || window == QLatin1String("save-picks")) {
        main.openPicksDetail();
        target = main.picksDetailWindow();
        QApplication::processEvents();
    }
    if (window == QLatin1String("save-picks")) {
        // The picks save dialog as the window shows it, in Qt's own widgets.
        saveDialog = main.picksDetailWindow()->makeSaveDialog();
        saveDialog->setOption(QFileDialog::DontUseNativeDialog);
        saveDialog->show();
        QApplication::processEvents();
        target = saveDialog.get();
    }
    if (window == QLatin1String("about")) {
        // The about window is cut to its picture; draw it over white to show the cut.
        zv::ui::AboutWindow about;
        about.show();
        QApplication::processEvents();
        // render() sets its own clip, so the shape is given as the region to draw: a clip set on
        // the painter beforehand would let the cut-away colour show along the edges.
        QPixmap shot(about.size());
        shot.fill(Qt::white);
        QPainter painter(&shot);
        about.render(&painter, QPoint(), about.mask(), QWidget::DrawChildren);
        painter.end();
        if (!shot.save(out)) {
            err << "cannot write " << out << '\n';
            return 1;
        }
        return 0;
    }
    if (!target->grab().save(out)) {
        err << "cannot write " << out << '\n';
        return 1;
    }
    return 0;
}
