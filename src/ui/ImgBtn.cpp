/*
 * A picture button that shows its pressed picture while held down, its hover picture only when
 * hover is enabled and the pointer is over it, and its normal picture otherwise, with no faded
 * disabled look and no checked state.
 */
#include "ui/ImgBtn.h"

#include <QPainter>

namespace zv::ui {

ImgBtn::ImgBtn(const QPixmap& normal, const QPixmap& hover, const QPixmap& pressed, QWidget* parent)
    : QAbstractButton(parent), normal_(normal), hover_(hover), pressed_(pressed) {
    setFixedSize(normal_.size());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void ImgBtn::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPixmap& face = isDown() ? pressed_ : (hoverEnabled_ && hovered_ ? hover_ : normal_);
    p.drawPixmap(0, 0, face);
}

void ImgBtn::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ImgBtn::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace zv::ui
