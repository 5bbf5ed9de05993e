/*
 * Builds the Prompts that show real Qt dialogs: message boxes titled with the program name for
 * questions, notices and error reports, file and folder dialogs, and the system beep. Questions
 * and notices pass their text through handBrokenLines and show it as rich text, so the line breaks
 * the caller wrote stay exactly where they are.
 */
#include "ui/Prompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QStringList>

namespace zv::ui {

QString handBrokenLines(const QString& text) {
    // Only "\r\n" breaks a line; each line is HTML-escaped so '<' or '&' shows as written under
    // the rich-text format, and white-space:pre stops the box from wrapping it again.
    QStringList lines = text.split(QStringLiteral("\r\n"));
    for (QString& line : lines)
        line = line.toHtmlEscaped();
    return QStringLiteral("<p style=\"white-space:pre\">") + lines.join(QStringLiteral("<br>")) +
           QStringLiteral("</p>");
}

Prompts defaultPrompts() {
    Prompts prompts;
    prompts.ask = [](QWidget* parent, const QString& text, QMessageBox::StandardButtons buttons) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Mr.ZV"), handBrokenLines(text),
                        buttons, parent);
        box.setTextFormat(Qt::RichText);
        box.setDefaultButton(QMessageBox::Yes);
        // For standard buttons exec returns the pressed button's value, which the cast turns back
        // into a StandardButton.
        return static_cast<QMessageBox::StandardButton>(box.exec());
    };
    prompts.tell = [](QWidget* parent, const QString& text) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Mr.ZV"), handBrokenLines(text),
                        QMessageBox::Ok, parent);
        box.setTextFormat(Qt::RichText);
        box.exec();
    };
    prompts.openFile = [](QWidget* parent, const FileRequest& request) {
        return QFileDialog::getOpenFileName(parent, request.title, request.folder, request.filter);
    };
    prompts.saveFile = [](QWidget* parent, const FileRequest& request) {
        QFileDialog dialog(parent, request.title, request.folder, request.filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(request.defaultSuffix);
        dialog.selectFile(request.proposedName);
        // The overwrite question is the program's own, with its own text.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.dialogAsksBeforeReplacing);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().front();
    };
    prompts.chooseFolder = [](QWidget* parent, const QString& title, const QString& start) {
        return QFileDialog::getExistingDirectory(parent, title, start, QFileDialog::ShowDirsOnly);
    };
    prompts.report = [](QWidget* parent, const QString& text) {
        QMessageBox::critical(parent, QStringLiteral("Mr.ZV"), text);
    };
    prompts.beep = [] { QApplication::beep(); };
    return prompts;
}

} // namespace zv::ui
