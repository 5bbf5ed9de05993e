#include "app/Translations.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTranslator>
#include <QTreeView>
#include <cstring>

namespace zv::app {
namespace {

// Texts of Qt 6 that qtbase_ja of Qt 6.4 has no entry for: the file type names of the file
// dialog moved to the context QAbstractFileIconProvider, where the translation has none.
class MissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        struct Text {
            const char* context;
            const char* source;
            const char* japanese;
        };
        static constexpr Text texts[] = {
            {"QAbstractFileIconProvider", "Folder", "フォルダ"},
            {"QAbstractFileIconProvider", "File Folder", "フォルダ"},
            {"QAbstractFileIconProvider", "Drive", "ドライブ"},
            {"QAbstractFileIconProvider", "Shortcut", "ショートカット"},
            {"QAbstractFileIconProvider", "Alias", "エイリアス"},
            {"QAbstractFileIconProvider", "Unknown", "不明"},
        };
        if (!context || !sourceText)
            return {};
        for (const Text& text : texts)
            if (std::strcmp(context, text.context) == 0 &&
                std::strcmp(sourceText, text.source) == 0)
                return QString::fromUtf8(text.japanese);
        return {};
    }
};

class FileDialogFitter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (auto* dialog = qobject_cast<QFileDialog*>(watched))
                fitFileDialog(dialog);
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

bool installQtTranslations(QCoreApplication& app) {
    // The program speaks Japanese whatever the session's language: Qt's own texts, the names of
    // file types in the file dialog and the dates it shows follow this locale.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    // Searched after qtbase_ja, which is installed later: it only fills what that file lacks.
    QCoreApplication::installTranslator(new MissingQtTexts(&app));
    auto* translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                          QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

void installFileDialogFitting(QApplication& app) {
    app.installEventFilter(new FileDialogFitter(&app));
}

void fitFileDialog(QFileDialog* dialog) {
    auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!tree)
        return; // a native dialog
    // Name, size, type, date: the name takes what the others leave; they follow their contents,
    // also as the folder's entries arrive, and their headings.
    QHeaderView* header = tree->header();
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(40);
    for (int c = 1; c < header->count(); ++c)
        header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    // Room for a name beside the other columns, within the screen: some 60 by 32 lines of text.
    const int line = QFontMetrics(tree->font()).height();
    QSize size = dialog->size().expandedTo(QSize(line * 60, line * 32));
    if (const QScreen* screen = dialog->screen())
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    if (size != dialog->size())
        dialog->resize(size);
}

} // namespace zv::app
