#include "ui/ProgressWindow.h"

#include "ui/GridFont.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace zv::ui {

ProgressWindow::ProgressWindow(LongRunState& state, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), state_(state),
      Label1(new QLabel(QStringLiteral("処理中です。しばらくお待ちください..."), this)),
      Gauge1(new QProgressBar(this)),
      btnAbort(new QPushButton(QStringLiteral("中止する(&A)"), this)) {
    setObjectName(QStringLiteral("frmProgress"));
    setWindowTitle(QStringLiteral("Mr.ZV"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(proportionalFont(12));
    Label1->setObjectName(QStringLiteral("Label1"));
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setRange(0, 100);
    Gauge1->setTextVisible(false);
    btnAbort->setObjectName(QStringLiteral("btnAbort"));
    connect(btnAbort, &QPushButton::clicked, this, &ProgressWindow::btnAbortClick);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->addWidget(Label1);
    layout->addWidget(Gauge1);
    layout->addWidget(btnAbort, 0, Qt::AlignHCenter);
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
    Gauge1->setValue(percent);
}

int ProgressWindow::progress() const {
    return Gauge1->value();
}

void ProgressWindow::btnAbortClick() {
    state_.cancel = true;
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
