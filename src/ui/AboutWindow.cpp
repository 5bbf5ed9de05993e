#include "ui/AboutWindow.h"

#include "ui/GridFont.h"
#include "ui/Pictures.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace zv::ui {

QRegion shapeOfPicture(const QImage& picture) {
    QRegion region;
    if (picture.isNull())
        return region;
    const QRgb transparent = picture.pixel(0, picture.height() - 1);
    for (int y = 0; y < picture.height(); ++y) {
        int x = 0;
        while (x < picture.width()) {
            while (x < picture.width() && picture.pixel(x, y) == transparent)
                ++x;
            const int start = x;
            while (x < picture.width() && picture.pixel(x, y) != transparent)
                ++x;
            if (x > start)
                region += QRect(start, y, x - start, 1);
        }
    }
    return region;
}

AboutWindow::AboutWindow(QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog), Image1(new QLabel(this)),
      Label1(new QLabel(this)), Timer1(new QTimer(this)) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("バージョン情報"));
    setAttribute(Qt::WA_DeleteOnClose);
    const QPixmap picture = logoPicture();
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(picture);
    Image1->setGeometry(QRect(QPoint(0, 0), picture.size()));
    setFixedSize(picture.size());
    const QRegion shape = shapeOfPicture(picture.toImage());
    setMask(shape.isEmpty() ? QRegion(rect()) : shape);

    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setText(QStringLiteral("Version 1.01"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(proportionalFont(12, true));
    Label1->setStyleSheet(QStringLiteral("color: #F2E6C0; background: transparent;"));
    Label1->setGeometry(0, picture.height() - 40, picture.width(), 20);
    Label1->setAttribute(Qt::WA_TransparentForMouseEvents);

    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1);
    connect(Timer1, &QTimer::timeout, this, &AboutWindow::Timer1Timer);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.width() / 2 - width() / 2, area.height() / 2 - height() / 2);
    }
    // Another window of ours taking the focus is the deactivation that ends this window, also
    // where the platform does not report activation changes to an inactive splash.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
        if (window && isVisible() && window != windowHandle() && !Timer1->isActive())
            close();
    });
}

void AboutWindow::startFade() {
    opacity_ = 0;
    setWindowOpacity(0.0);
    Timer1->start();
}

bool AboutWindow::fading() const {
    return Timer1->isActive();
}

void AboutWindow::Timer1Timer() {
    if (opacity_ < 235) {
        opacity_ += 20;
    } else {
        opacity_ = 255;
        Timer1->stop();
    }
    setWindowOpacity(opacity_ / 255.0);
}

void AboutWindow::mousePressEvent(QMouseEvent*) {
    close();
}

void AboutWindow::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow() &&
        !Timer1->isActive())
        close();
}

} // namespace zv::ui
