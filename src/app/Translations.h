#pragma once
// Qt's own Japanese texts for its standard dialogs and buttons ("保存", "キャンセル", "はい" …):
// the program speaks Japanese, so the file dialogs and message boxes must too. And Qt's file
// dialog laid out so that its columns show their texts whole.

class QApplication;
class QCoreApplication;
class QFileDialog;

namespace zv::app {

// Loads qtbase_ja from Qt's translations folder into `app`, with the few texts that file lacks
// (the file dialog's "Folder" type, whose context was renamed in Qt 6). False when the file is
// not there (the package with Qt's translations is missing); the dialogs then stay in English.
bool installQtTranslations(QCoreApplication& app);

// Qt's own file dialog (the one used where the desktop offers none) opens too small for Japanese
// texts: its size and type columns come out squeezed ("154…KiB"). From now on every such dialog
// of `app` is fitted as it is shown.
void installFileDialogFitting(QApplication& app);

// Sizes a file dialog drawn by Qt itself: the size, type and date columns follow their contents
// and the dialog is wide enough for them; a native dialog is left as it is.
void fitFileDialog(QFileDialog* dialog);

} // namespace zv::app
