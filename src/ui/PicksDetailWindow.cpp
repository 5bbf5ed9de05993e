/*
 * Shows one race's picks detail lines in a read-only, non-wrapping text pane, with the race line
 * in the status bar, and lets the user save, copy or select them. setDetail keeps the raw CP932
 * strings and converts them only for display. Saving goes through saveToFile, which asks for a
 * path with makeSaveDialog, and then save, which writes the kept raw lines with saveTo. A failure
 * is reported in a message box and a success through the saved signal. Show and hide events are
 * relayed as shownChanged.
 */
#include "ui/PicksDetailWindow.h"

#include "export/TextFile.h"
#include "picks/PickTexts.h"
#include "ui/GridFont.h"
#include "ui/QtText.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QToolBar>

namespace zv::ui {
namespace {

// Every tip of the program hides after the same time, these two included.
constexpr int kToolTipDuration = 8000;

// Draws a 20 x 20 icon by hand. With save true it is a rounded square holding two smaller
// rectangles; otherwise it is two overlapping sheets, the second painted over the first.
QIcon paintedIcon(bool save) {
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1A, 0x3C, 0x66), 1.4));
    if (save) {
        p.setBrush(QColor(0x4A, 0x7C, 0xB5));
        p.drawRoundedRect(QRectF(2.5, 2.5, 15, 15), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5.5, 2.5, 9, 6));
        p.setBrush(QColor(0xF2, 0xC1, 0x4E));
        p.drawRect(QRectF(5.5, 11.5, 9, 6));
    } else {
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 2.5, 10, 12));
        p.setBrush(QColor(0xE6, 0xEE, 0xF8));
        p.drawRect(QRectF(7.5, 5.5, 10, 12));
    }
    return QIcon(pixmap);
}

} // namespace

PicksDetailWindow::PicksDetailWindow(QWidget* parent)
    // A fixed-size dialog: a title, a close button, nothing to maximise or resize.
    : QMainWindow(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                              Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      detailText_(new QPlainTextEdit(this)), raceLineLabel_(new QLabel(this)) {
    setObjectName(QStringLiteral("frmKaime"));
    setWindowTitle(QStringLiteral("買い目の詳細"));
    setFont(proportionalFont(12));

    auto* file = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    auto* saveAction = file->addAction(QStringLiteral("テキストファイルとして保存(&S)..."));
    saveAction->setObjectName(QStringLiteral("mnuSave"));
    saveAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    file->addSeparator();
    auto* closeAction = file->addAction(QStringLiteral("買い目の詳細を閉じる(&X)"));
    closeAction->setObjectName(QStringLiteral("mnuClose"));
    closeAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    auto* edit = menuBar()->addMenu(QStringLiteral("編集(&E)"));
    auto* copyAction = edit->addAction(QStringLiteral("選択範囲をコピー(&C)"));
    copyAction->setObjectName(QStringLiteral("mnuCopy"));
    copyAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    auto* selectAllAction = edit->addAction(QStringLiteral("すべて選択(&A)"));
    selectAllAction->setObjectName(QStringLiteral("mnuAll"));
    selectAllAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    connect(saveAction, &QAction::triggered, this, &PicksDetailWindow::saveToFile);
    connect(closeAction, &QAction::triggered, this, &PicksDetailWindow::closeDetail);
    connect(copyAction, &QAction::triggered, this, &PicksDetailWindow::copySelection);
    connect(selectAllAction, &QAction::triggered, this, &PicksDetailWindow::selectAllText);

    auto* tools = addToolBar(QStringLiteral("tools"));
    tools->setMovable(false);
    tools->setIconSize(QSize(20, 20));
    auto* saveTool = tools->addAction(paintedIcon(true), QString());
    saveTool->setObjectName(QStringLiteral("btnSave"));
    saveTool->setToolTip(QStringLiteral("保存"));
    auto* copyTool = tools->addAction(paintedIcon(false), QString());
    copyTool->setObjectName(QStringLiteral("btnEdit"));
    copyTool->setToolTip(QStringLiteral("選択範囲をコピー"));
    connect(saveTool, &QAction::triggered, this, &PicksDetailWindow::saveToFile);
    connect(copyTool, &QAction::triggered, this, &PicksDetailWindow::copySelection);
    // The tip duration is set on the tool bar's button widgets, because the duration is a QWidget
    // property and the actions have none.
    for (QAction* tool : {saveTool, copyTool})
        tools->widgetForAction(tool)->setToolTipDuration(kToolTipDuration);

    detailText_->setObjectName(QStringLiteral("Memo1"));
    detailText_->setReadOnly(true);
    detailText_->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont memoFont(QStringLiteral("Arial"));
    // The families are tried in order, so the later ones stand in where Arial is not installed.
    memoFont.setFamilies(QStringList()
                         << QStringLiteral("Arial") << QStringLiteral("Liberation Sans")
                         << QStringLiteral("IPAPGothic"));
    // A pixel size rather than a point size keeps the text's width independent of the screen's DPI
    // setting, which matters inside the fixed-size window.
    memoFont.setPixelSize(14);
    detailText_->setFont(memoFont);
    setCentralWidget(detailText_);

    raceLineLabel_->setObjectName(QStringLiteral("spSkinStatusPanel1"));
    statusBar()->addWidget(raceLineLabel_, 1);
    statusBar()->setSizeGripEnabled(false);

    // The client area is 392 x 443 below the menu bar; the tool bar, the memo and the status bar
    // share it.
    setFixedSize(392, 443 + menuBar()->sizeHint().height());
}

void PicksDetailWindow::setDetail(const std::vector<std::string>& lines,
                                  const std::string& raceLine) {
    // The raw lines are kept as given, so saving writes the core's bytes rather than a round trip
    // through QString.
    lines_ = lines;
    raceLine_ = raceLine;
    raceLineLabel_->setText(fromCp932(raceLine));
    QStringList text;
    for (const std::string& line : lines)
        text << fromCp932(line);
    // The lines are joined with LF for display only; the written file gets CR LF after every line
    // from the writer.
    detailText_->setPlainText(text.join(QLatin1Char('\n')));
}

QString PicksDetailWindow::detailText() const {
    return detailText_->toPlainText();
}

QString PicksDetailWindow::statusText() const {
    return raceLineLabel_->text();
}

QString PicksDetailWindow::proposedFileName() const {
    return fromCp932(ProposedPicksFileName(raceLine_));
}

bool PicksDetailWindow::saveTo(const QString& path, QString* error) const {
    // The core's writer: a whole file or none, and a failure that gives the system's reason.
    const Result<bool> written = WriteLinesFile(toPathBytes(path), lines_);
    if (!written && error)
        *error = fromCp932(written.error().message);
    return bool(written);
}

std::unique_ptr<QFileDialog> PicksDetailWindow::makeSaveDialog() {
    auto dialog =
        std::make_unique<QFileDialog>(this, QStringLiteral("買い目をテキストファイルとして保存"),
                                      saveFolder_, QStringLiteral("テキストファイル(*.txt)"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // No overwrite question: choosing an existing file replaces it, as the core's writer does.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    // A typed name without an extension gets .txt appended.
    dialog->setDefaultSuffix(QStringLiteral("txt"));
    dialog->selectFile(proposedFileName());
    return dialog;
}

void PicksDetailWindow::saveToFile() {
    const std::unique_ptr<QFileDialog> dialog = makeSaveDialog();
    // A cancelled dialog or an empty selection writes nothing; only the first selected file is
    // used.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return;
    save(dialog->selectedFiles().front());
}

bool PicksDetailWindow::save(const QString& path) {
    if (QString error; !saveTo(path, &error)) {
        QMessageBox::critical(this, QStringLiteral("Mr.ZV"), error);
        return false;
    }
    // The count is lines_.size(), the number of lines written, so a 24-line detail reports 24
    // whatever the file's byte length.
    emit saved(QStringLiteral("%1 に買い目の詳細 %2 行を書き込みました。")
                   .arg(QDir::toNativeSeparators(path))
                   .arg(lines_.size()));
    return true;
}

void PicksDetailWindow::closeDetail() {
    // Hiding rather than closing keeps the window and its lines for the next show; hideEvent then
    // emits shownChanged(false).
    hide();
}

void PicksDetailWindow::copySelection() {
    detailText_->copy();
}

void PicksDetailWindow::selectAllText() {
    detailText_->selectAll();
}

void PicksDetailWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The base handler runs first, so receivers of shownChanged find the window already shown.
    emit shownChanged(true);
}

void PicksDetailWindow::hideEvent(QHideEvent* event) {
    QMainWindow::hideEvent(event);
    emit shownChanged(false);
}

} // namespace zv::ui
