/*
 * Shows a frameless splash of the program's logo, cut to the picture's outline, with the build's
 * version printed on it. It fades in once startFade is called and closes on a click, or when it
 * loses activation or another window of the program takes the focus. The fade timer is the state
 * these paths share: while it runs, neither deactivation nor a focus change closes the window, so
 * it stays up until it is fully shown.
 */
#include "ui/AboutWindow.h"

#include "dataset/ProgramVersion.h"
#include "ui/GridFont.h"
#include "ui/Pictures.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace zv::ui {

QRegion shapeOfPicture(const QImage& picture) {
    QRegion region;
    if (picture.isNull())
        return region;
    // The colour of the bottom-left pixel counts as transparent everywhere. Each row becomes
    // one-pixel-high rectangles over its runs of other colours: a row of 3 background, 4 logo and
    // 2 background pixels gives one rectangle at x 3, width 4.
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
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog), picture_(new QLabel(this)),
      versionLabel_(new QLabel(picture_)), fadeTimer_(new QTimer(this)) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("バージョン情報"));
    setAttribute(Qt::WA_DeleteOnClose);
    const QPixmap picture = logoPicture();
    picture_->setObjectName(QStringLiteral("Image1"));
    picture_->setPixmap(picture);
    picture_->setFixedSize(picture.size());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picture_);
    setFixedSize(picture.size());
    const QRegion shape = shapeOfPicture(picture.toImage());
    // A null picture gives an empty shape, and masking with it would hide the whole window, so the
    // full rectangle is used instead.
    setMask(shape.isEmpty() ? QRegion(rect()) : shape);

    versionLabel_->setObjectName(QStringLiteral("Label1"));
    // The build's version, the same number as the package's and zv-cli --version's.
    versionLabel_->setText(QStringLiteral("Version ") + QString::fromLatin1(ProgramVersion()));
    versionLabel_->setAlignment(Qt::AlignCenter);
    versionLabel_->setFont(proportionalFont(12, true));
    versionLabel_->setStyleSheet(QStringLiteral("color: #F2E6C0; background: transparent;"));
    versionLabel_->setFixedHeight(20);
    // The version sits on the picture, its line 20 pixels above the bottom edge.
    auto* onPicture = new QVBoxLayout(picture_);
    onPicture->setContentsMargins(0, 0, 0, 20);
    onPicture->setSpacing(0);
    onPicture->addStretch(1);
    onPicture->addWidget(versionLabel_);
    versionLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);

    fadeTimer_->setObjectName(QStringLiteral("Timer1"));
    fadeTimer_->setInterval(1);
    connect(fadeTimer_, &QTimer::timeout, this, &AboutWindow::fadeStep);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.width() / 2 - width() / 2, area.height() / 2 - height() / 2);
    }
    // Another window of ours taking the focus is the deactivation that ends this window, also
    // where the platform does not report activation changes to an inactive splash.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
        // Skipping focus changes while the timer runs keeps the window from closing as it appears.
        if (window && isVisible() && window != windowHandle() && !fadeTimer_->isActive())
            close();
    });
}

void AboutWindow::startFade() {
    opacity_ = 0;
    setWindowOpacity(0.0);
    fadeTimer_->start();
}

bool AboutWindow::fading() const {
    return fadeTimer_->isActive();
}

void AboutWindow::fadeStep() {
    // Steps of 20 from 0 reach 240 after 12 ticks. The 13th tick sets exactly 255 and stops the
    // timer, so the fade always ends fully opaque.
    if (opacity_ < 235) {
        opacity_ += 20;
    } else {
        opacity_ = 255;
        fadeTimer_->stop();
    }
    setWindowOpacity(opacity_ / 255.0);
}

void AboutWindow::mousePressEvent(QMouseEvent*) {
    close();
}

void AboutWindow::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // As with the focus handler, losing activation ends the window only once the fade has
    // finished.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow() &&
        !fadeTimer_->isActive())
        close();
}

} // namespace zv::ui
