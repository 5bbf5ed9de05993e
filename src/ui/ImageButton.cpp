#include "ui/ImageButton.h"

#include <QPainter>

namespace zv::ui {

ImageButton::ImageButton(const QPixmap& normal, const QPixmap& hover, const QPixmap& pressed,
                         QWidget* parent)
    : QAbstractButton(parent), normal_(normal), hover_(hover), pressed_(pressed) {
    setFixedSize(normal_.size());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void ImageButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPixmap& face = isDown() ? pressed_ : (hoverEnabled_ && hovered_ ? hover_ : normal_);
    p.drawPixmap(0, 0, face);
}

void ImageButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ImageButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace zv::ui
