#pragma once
// Qt's own Japanese texts for its standard dialogs and buttons ("保存", "キャンセル", "はい" …):
// the program speaks Japanese, so the file dialogs and message boxes must too.

class QCoreApplication;

namespace zv::app {

// Loads qtbase_ja from Qt's translations folder into `app`. False when the file is not there
// (the package with Qt's translations is missing); the dialogs then stay in English.
bool installQtTranslations(QCoreApplication& app);

} // namespace zv::app
