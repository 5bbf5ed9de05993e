// The about window on real widgets (offscreen): its shape, its fade and how it goes.

#include "ui/AboutWindow.h"

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QtTest>

using namespace zv;

class AboutWindowTest : public QObject {
    Q_OBJECT
private slots:
    void fadesInThirteenTicks();
    void shapeLeavesNoFringe();
    void showsThePackagesVersion();
};

void AboutWindowTest::fadesInThirteenTicks() {
    auto* about = new ui::AboutWindow;
    QPointer<ui::AboutWindow> guard(about);
    QCOMPARE(about->size(), QSize(410, 180));
    QVERIFY(!about->mask().contains(QPoint(0, 179))); // the transparent frame is cut away
    QVERIFY(about->mask().contains(QPoint(205, 90)));
    about->startFade();
    QCOMPARE(about->opacity(), 0);
    QList<int> steps;
    while (about->fading())
        about->fadeStep(), steps << about->opacity();
    QCOMPARE(steps, (QList<int>{20, 40, 60, 80, 100, 120, 140, 160, 180, 200, 220, 240, 255}));
    about->show();
    QTest::mouseClick(about, Qt::LeftButton, {}, QPoint(205, 90));
    QTRY_VERIFY(guard.isNull()); // a click closes and releases it
}

void AboutWindowTest::shapeLeavesNoFringe() {
    ui::AboutWindow about;
    about.show();
    // What the window shows inside its shape: no pixel of the cut-away colour may remain, along
    // the right and bottom edges least of all.
    const QImage image = about.grab().toImage();
    const QColor cut = image.pixelColor(0, image.height() - 1);
    const QRegion shape = about.mask();
    int left = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (shape.contains(QPoint(x, y)) && image.pixelColor(x, y) == cut)
                ++left;
    QCOMPARE(left, 0);
}

// One version for the about window and the package: the changelog's first line
// ("mrzv (0.1) unstable; …"), which the package build checks against the project's VERSION.
void AboutWindowTest::showsThePackagesVersion() {
    QFile changelog(QStringLiteral(ZV_CHANGELOG));
    QVERIFY(changelog.open(QIODevice::ReadOnly));
    const QRegularExpressionMatch head =
        QRegularExpression(QStringLiteral("^mrzv \\(([^)]+)\\) ")).match(changelog.readLine());
    QVERIFY(head.hasMatch());
    ui::AboutWindow about;
    auto* label = about.findChild<QLabel*>(QStringLiteral("Label1"));
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("Version ") + head.captured(1));
}

QTEST_MAIN(AboutWindowTest)
#include "AboutWindowTest.moc"
