/*
 * Paints one of three pictures from the widget's top-left corner according to state: pressed while
 * down or checked, hover only after setHoverEnabled(true) while the pointer is inside, and normal
 * otherwise.
 */
#include "ui/ImageButton.h"

#include <QEvent>
#include <QPainter>

namespace zv::ui {

ImageButton::ImageButton(const QPixmap& normal, const QPixmap& hover, const QPixmap& pressed,
                         QWidget* parent)
    : QAbstractButton(parent), normal_(normal), hover_(hover), pressed_(pressed) {
    // The widget takes the normal picture's size; the other two pictures are drawn from the same
    // corner.
    setFixedSize(normal_.size());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void ImageButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!isEnabled()) {
        // A command that cannot be chosen looks faded and does not answer the pointer.
        p.setOpacity(0.35);
        p.drawPixmap(0, 0, normal_);
        return;
    }
    // Hover is tracked at all times but shown only once setHoverEnabled(true) is called; it is off
    // by default.
    const QPixmap& face =
        isDown() || isChecked() ? pressed_ : (hoverEnabled_ && hovered_ ? hover_ : normal_);
    p.drawPixmap(0, 0, face);
}

void ImageButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange)
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QAbstractButton::changeEvent(event);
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
