#pragma once
// AboutWindow: the borderless version window cut to the shape of the logo picture. It is the
// start-up screen and the about box; it fades in, and goes at a click or when it loses activation.

#include <QDialog>
#include <QPixmap>
#include <QRegion>

class QLabel;
class QTimer;

namespace zv::ui {

// The window shape of `picture`: its pixels of the transparent colour (the bottom-left pixel)
// cut away, built row by row from runs of the other pixels. Empty when no pixel remains.
QRegion shapeOfPicture(const QImage& picture);

class AboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* parent = nullptr);

    // Starts the fade from transparent (the about command; the start-up screen shows at once).
    void startFade();
    int opacity() const { return opacity_; }
    bool fading() const;
    // One step of the fade: +20 while below 235, then 255 and the fade ends.
    void fadeStep();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QLabel* picture_;
    QLabel* versionLabel_;
    QTimer* fadeTimer_;
    int opacity_ = 255;
};

} // namespace zv::ui
