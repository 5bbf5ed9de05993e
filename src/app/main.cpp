// Mr.ZV: one running copy, the about window as start-up screen, then the main window.

#include "app/InstalledCopy.h"
#include "app/MainWindow.h"
#include "app/QuitSignals.h"
#include "app/SingleInstance.h"
#include "app/StartupOptions.h"
#include "app/Translations.h"
#include "ui/AboutWindow.h"

#include <QApplication>
#include <QMessageBox>
#include <QSessionManager>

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
    zv::app::offerSampleDayAtFirstStart(options);

    zv::app::installToolTipTimings();

    // The start-up screen goes by itself when the main window becomes active.
    auto* splash = new zv::ui::AboutWindow;
    splash->show();
    splash->repaint();
    QApplication::processEvents();

    zv::app::MainWindow window(options);
    if (!window.startError().isEmpty()) {
        delete splash;
        QMessageBox::critical(nullptr, QStringLiteral("Mr.ZV"), window.startError());
        return 1;
    }
    QObject::connect(&instance, &zv::app::SingleInstance::raiseRequested, &window,
                     &zv::app::MainWindow::bringToFront);
    QObject::connect(&instance, &zv::app::SingleInstance::archiveHanded, &window,
                     &zv::app::MainWindow::openHandedArchive);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &window, [&window] {
        if (window.isVisible()) // closing has saved them already
            window.saveSettings();
    });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager&) { window.saveSettings(); });
    window.show();
    window.activateWindow();
    if (!options.screenshotFile.isEmpty())
        return zv::app::saveWindowPicture(window, options.screenshotFile);
    if (zv::app::terminationRequested()) { // while it was starting
        window.saveSettings();
        return 0;
    }
    return app.exec();
}
