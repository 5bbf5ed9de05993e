#pragma once
// Prompts: everything the program asks or tells the user (questions, notices, error reports,
// file and folder dialogs, the beep). Each is one replaceable function, so a test answers them as
// a user would, through the same seam the core's question callbacks reach; the defaults show the
// real dialogs.

#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

namespace zv::ui {

struct FileRequest {
    QString title;
    QString folder;        // where the dialog starts; empty: the dialog's own choice
    QString proposedName;  // file name offered
    QString defaultSuffix; // without the dot
    QString filter;        // in the dialog's syntax: "Text (*.kmi);;…"
    // Whether the save dialog itself asks before replacing a file; the exports ask their own
    // question instead.
    bool dialogAsksBeforeReplacing = false;
};

struct Prompts {
    // A confirmation with `buttons`; the button pressed.
    std::function<QMessageBox::StandardButton(QWidget* parent, const QString& text,
                                              QMessageBox::StandardButtons buttons)>
        ask;
    // A notice with an OK button.
    std::function<void(QWidget* parent, const QString& text)> tell;
    // The chosen path, empty when cancelled.
    std::function<QString(QWidget* parent, const FileRequest& request)> openFile;
    std::function<QString(QWidget* parent, const FileRequest& request)> saveFile;
    std::function<QString(QWidget* parent, const QString& title, const QString& start)>
        chooseFolder;
    // The application's general error report.
    std::function<void(QWidget* parent, const QString& text)> report;
    // The system beep: a command that cannot act now.
    std::function<void()> beep;

    // Yes of a Yes/No, Yes/Cancel or Yes/Abort confirmation.
    bool confirm(QWidget* parent, const QString& text, QMessageBox::StandardButtons buttons) const {
        return ask(parent, text, buttons) == QMessageBox::Yes;
    }
};

// The real dialogs. Texts broken into lines by hand ("\r\n") keep exactly those lines.
Prompts defaultPrompts();

// A message whose lines were broken by hand, as rich text that the box does not wrap again.
QString handBrokenLines(const QString& text);

} // namespace zv::ui
