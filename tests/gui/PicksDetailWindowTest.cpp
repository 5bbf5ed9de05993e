// The picks detail window on real widgets (offscreen): what it shows of the race, saving and
// copying, its fixed size and its save dialog.

#include "ui/PicksDetailWindow.h"

#include "GuiTestSupport.h"
#include "app/Translations.h"
#include "ui/QtText.h"

#include <QAction>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>
#include <QtTest>

using namespace zv;
using zv::test::Day;

class PicksDetailWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void showsFollowsAndSaves();
    void fixedSizeOffersNoMaximise();
    void saveDialogOpensInTheProgramFolderInJapanese();
};

void PicksDetailWindowTest::initTestCase() {
    QVERIFY(app::installQtTranslations(*QCoreApplication::instance()));
}

void PicksDetailWindowTest::showsFollowsAndSaves() {
    test::GuiHome home;
    auto w = home.openWindow(Day::Sample);
    QVERIFY(w);
    ui::PicksDetailWindow* kaime = w->picksDetailWindow();
    QVERIFY(!kaime->isVisible());
    w->openPicksDetail();
    QVERIFY(kaime->isVisible());
    QCOMPARE(kaime->windowTitle(), QString::fromUtf8("買い目の詳細"));
    // The client area below the menu bar holds the tool bar, the memo and the status bar.
    QCOMPARE(kaime->width(), 392);
    QCOMPARE(kaime->height() - kaime->menuBar()->height(), 443);
    QCOMPARE(kaime->centralWidget()->width(), 392);
    // The tool bar's tips: texts and the program's tip time.
    const QToolBar* tools = kaime->findChild<QToolBar*>();
    QVERIFY(tools);
    struct Tip {
        const char* action;
        const char* text;
    };
    for (const Tip& tip : {Tip{"btnSave", "保存"}, Tip{"btnEdit", "選択範囲をコピー"}}) {
        QAction* button = kaime->findChild<QAction*>(QString::fromLatin1(tip.action));
        QVERIFY2(button, tip.action);
        QCOMPARE(button->toolTip(), QString::fromUtf8(tip.text));
        QCOMPARE(tools->widgetForAction(button)->toolTipDuration(), app::kToolTipDuration);
    }
    const RaceView& view = *w->raceView();
    QStringList expected;
    for (const std::string& line : view.picksDetail)
        expected << ui::fromCp932(line);
    QCOMPARE(kaime->detailText(), expected.join(QLatin1Char('\n')));
    const std::string& raceLine = w->raceDay().headers[0].raceLine;
    QCOMPARE(kaime->statusText(), ui::fromCp932(raceLine));
    QCOMPARE(kaime->proposedFileName(),
             ui::fromCp932(raceLine.substr(0, 7)) + QStringLiteral(".txt"));

    const QString path = home.storeFile(QStringLiteral("picks.txt"));
    QVERIFY(kaime->saveTo(path));
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    std::string bytes;
    for (const std::string& line : view.picksDetail)
        bytes += line + "\r\n";
    QCOMPARE(saved.readAll().toStdString(), bytes);
    QVERIFY(!kaime->saveTo(home.storeFile(QStringLiteral("missing/picks.txt"))));

    kaime->selectAllText();
    kaime->copySelection();
    QCOMPARE(QGuiApplication::clipboard()->text(), expected.join(QLatin1Char('\n')));

    // The open window follows the race shown; closing only hides it and keeps its text.
    if (w->raceDay().raceCount > 1) {
        w->showNextRace();
        QCOMPARE(kaime->statusText(), ui::fromCp932(w->raceDay().headers[1].raceLine));
    }
    const QString text = kaime->detailText();
    kaime->closeDetail();
    QVERIFY(!kaime->isVisible());
    QCOMPARE(kaime->detailText(), text);
}

void PicksDetailWindowTest::fixedSizeOffersNoMaximise() {
    test::GuiHome home;
    auto w = home.openWindow(Day::SmallRace);
    QVERIFY(w);
    w->openPicksDetail();
    ui::PicksDetailWindow* detail = w->picksDetailWindow();
    QVERIFY(detail->isVisible());
    QVERIFY(!(detail->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(detail->windowFlags() & Qt::WindowCloseButtonHint);
    QCOMPARE(detail->windowTitle(), QString::fromUtf8("買い目の詳細"));
    QVERIFY(QGuiApplication::applicationDisplayName() == QGuiApplication::applicationName() ||
            QGuiApplication::applicationDisplayName().isEmpty());
}

void PicksDetailWindowTest::saveDialogOpensInTheProgramFolderInJapanese() {
    test::GuiHome home;
    auto w = home.openWindow(Day::SmallRace);
    QVERIFY(w);
    w->openPicksDetail();
    const auto dialog = w->picksDetailWindow()->makeSaveDialog();
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->show();
    QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(home.homePath()).canonicalPath());
    QCOMPARE(dialog->windowTitle(), QString::fromUtf8("買い目をテキストファイルとして保存"));
    const auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    QCOMPARE(name->text(), w->picksDetailWindow()->proposedFileName());
    const auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QVERIFY(buttons);
    QCOMPARE(buttons->button(QDialogButtonBox::Save)->text(), QString::fromUtf8("保存(&S)"));
    QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QString::fromUtf8("キャンセル"));
}

QTEST_MAIN(PicksDetailWindowTest)
#include "PicksDetailWindowTest.moc"
