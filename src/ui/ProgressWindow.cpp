#include "ui/ProgressWindow.h"

#include "ui/GridFont.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace zv::ui {

ProgressWindow::ProgressWindow(LongRunState& state, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), state_(state),
      message_(new QLabel(QStringLiteral("処理中です。しばらくお待ちください..."), this)),
      gauge_(new QProgressBar(this)),
      abortButton_(new QPushButton(QStringLiteral("中止する(&A)"), this)) {
    setObjectName(QStringLiteral("frmProgress"));
    setWindowTitle(QStringLiteral("Mr.ZV"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(proportionalFont(12));
    message_->setObjectName(QStringLiteral("Label1"));
    gauge_->setObjectName(QStringLiteral("Gauge1"));
    gauge_->setRange(0, 100);
    gauge_->setTextVisible(false);
    abortButton_->setObjectName(QStringLiteral("btnAbort"));
    connect(abortButton_, &QPushButton::clicked, this, &ProgressWindow::abort);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->addWidget(message_);
    layout->addWidget(gauge_);
    // Abort keeps its own slot: it asks the long run to stop, and the run closes the window.
    auto* buttons = new QDialogButtonBox(this);
    buttons->setCenterButtons(true);
    buttons->addButton(abortButton_, QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    setFixedSize(320, 120);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.width() / 2 - width() / 2, area.height() / 2 - height() / 2);
    }
    state_.progressOpen = true;
}

ProgressWindow::~ProgressWindow() {
    state_.progressOpen = false;
    emit destroyedProgress();
}

void ProgressWindow::setProgress(int percent) {
    gauge_->setValue(percent);
}

int ProgressWindow::progress() const {
    return gauge_->value();
}

void ProgressWindow::abort() {
    state_.cancel = true;
    emit aborted();
}

void ProgressWindow::closeEvent(QCloseEvent* event) {
    // Closing is the long run's decision; QDialog would route it through reject().
    state_.progressOpen = false;
    event->accept();
}

void ProgressWindow::reject() {
    // Escape does not close the window; only the long run closes it.
}

} // namespace zv::ui
