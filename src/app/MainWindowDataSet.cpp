// The main window's commands that obtain a race day or write files from it: the proxy settings,
// the download, the archive import, the exports and the batch run.

#include "app/MainWindow.h"
#include "ui/OptionWindow.h"

namespace zv::app {

void MainWindow::popOptionClick() {
    ui::OptionWindow window(proxy_, this);
    window.exec();
}

} // namespace zv::app
