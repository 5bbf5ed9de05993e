#pragma once
// A picture button: its normal picture, a hover picture while the pointer is over it and a
// pressed picture while it is held down, or while it is checked (a switch that is on).

#include <QAbstractButton>
#include <QPixmap>

namespace zv::ui {

class ImageButton : public QAbstractButton {
    Q_OBJECT
public:
    ImageButton(const QPixmap& normal, const QPixmap& hover, const QPixmap& pressed,
                QWidget* parent = nullptr);

    void setHoverEnabled(bool enabled) { hoverEnabled_ = enabled; }
    bool isHovered() const { return hovered_; }
    QSize sizeHint() const override { return normal_.size(); }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPixmap normal_, hover_, pressed_;
    bool hoverEnabled_ = false;
    bool hovered_ = false;
};

} // namespace zv::ui
