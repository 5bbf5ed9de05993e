// Mr.ZV: one running copy, the about window as start-up screen, then the main window.

#include "app/InstalledCopy.h"
#include "app/MainWindow.h"
#include "app/QuitSignals.h"
#include "app/SingleInstance.h"
#include "app/StartupOptions.h"
#include "app/Translations.h"
#include "archive/ImportArchive.h"
#include "ui/AboutWindow.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QSessionManager>
#include <QTimer>
#include <memory>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // No display name: Qt would append it to every window caption ("買い目の詳細 — Mr.ZV").
    QApplication::setApplicationName(QStringLiteral("Mr.ZV"));
    zv::app::installQtTranslations(app);
    zv::app::installFileDialogFitting(app);

    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    const zv::app::StartupOptions options = zv::app::parseStartupOptions(
        arguments, QApplication::applicationFilePath(), qEnvironmentVariable("ZV_HOME"));

    // Ended by the session (logout, shutdown, kill) rather than closed: the settings are saved
    // all the same.
    zv::app::quitOnTerminationSignals(app);

    // A second start hands its archive to the running copy, which imports it.
    zv::app::SingleInstance instance(zv::app::SingleInstance::defaultName());
    if (!instance.becomePrimary(options.arguments.value(0)))
        return 0;
    // A copy killed while its import's message box was open left its staging folder behind.
    zv::RemoveStaleStagingFolders(QFile::encodeName(options.programFolder).toStdString());
    zv::app::offerSampleDayAtFirstStart(options);

    zv::app::installToolTipTimings();

    // The start-up screen goes by itself when the main window becomes active. The main window is
    // made once the event loop runs, so that the screen is drawn while it is being made.
    QPointer<zv::ui::AboutWindow> splash = new zv::ui::AboutWindow;
    splash->show();

    std::unique_ptr<zv::app::MainWindow> window;
    QTimer::singleShot(0, &app, [&] {
        window = std::make_unique<zv::app::MainWindow>(options);
        if (!window->startError().isEmpty()) {
            delete splash;
            QMessageBox::critical(nullptr, QStringLiteral("Mr.ZV"), window->startError());
            QCoreApplication::exit(1);
            return;
        }
        zv::app::MainWindow* main = window.get();
        QObject::connect(&instance, &zv::app::SingleInstance::raiseRequested, main,
                         &zv::app::MainWindow::bringToFront);
        QObject::connect(&instance, &zv::app::SingleInstance::archiveHanded, main,
                         &zv::app::MainWindow::openHandedArchive);
        QObject::connect(&app, &QCoreApplication::aboutToQuit, main, [main] {
            if (main->isVisible()) // closing has saved them already
                main->saveSettings();
        });
        QObject::connect(&app, &QGuiApplication::commitDataRequest, main,
                         [main](QSessionManager&) { main->saveSettings(); });
        main->show();
        main->activateWindow();
        if (!options.screenshotFile.isEmpty()) {
            zv::app::saveWindowPictureWhenReady(*main, options.screenshotFile,
                                                [](int code) { QCoreApplication::exit(code); });
            return;
        }
        if (zv::app::terminationRequested()) { // while it was starting
            main->saveSettings();
            QCoreApplication::exit(0);
        }
    });
    const int code = app.exec();
    // The windows go while the application that owns their resources is still there.
    window.reset();
    delete splash;
    return code;
}
