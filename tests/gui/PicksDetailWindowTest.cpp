// The picks detail window on real widgets (offscreen): what it shows of the race, saving and
// copying, its fixed size and its save dialog.

#include "ui/PicksDetailWindow.h"

#include "GuiTestSupport.h"
#include "app/Translations.h"
#include "ui/QtText.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QtTest>
#include <functional>
#include <map>
#include <set>

using namespace zv;
using zv::test::Day;

class PicksDetailWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void showsFollowsAndSaves();
    void listsEveryBetTypeOfThePanelAndTheTicketFile();
    void fixedSizeOffersNoMaximise();
    void saveDialogOpensInTheProgramFolderInJapanese();
    void fileDialogsAreJapaneseAndWhole();

private:
    QTemporaryDir qtSettings_;
};

void PicksDetailWindowTest::initTestCase() {
    // Qt's file dialog keeps its column widths in the user's settings: a fresh store, so that
    // what an earlier run left there cannot stand in for the sizing under test.
    QVERIFY(qtSettings_.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, qtSettings_.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, qtSettings_.path());
    QVERIFY(app::installQtTranslations(*QCoreApplication::instance()));
    app::installFileDialogFitting(*qobject_cast<QApplication*>(QCoreApplication::instance()));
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

namespace {

// The six-digit combination code of a detail entry (" 3- 7-12" gives 030712, " 3-12" 031200),
// as the buy-ticket file writes it.
QString entryCode(const QString& entry) {
    QString code;
    for (const QString& number : entry.split(QLatin1Char('-')))
        code += QStringLiteral("%1").arg(number.trimmed().toInt(), 2, 10, QLatin1Char('0'));
    return code.leftJustified(6, QLatin1Char('0'));
}

// The detail text's blocks: heading ("[3連複] 計10点") to the codes of its entries, in order of
// appearance.
struct DetailBlock {
    QString heading;
    QStringList codes;
};
QList<DetailBlock> detailBlocks(const QString& text) {
    QList<DetailBlock> blocks;
    static const QRegularExpression entry(QStringLiteral("[ 0-9]{2}(-[ 0-9]{2}){1,2}"));
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('['))) {
            blocks.append({line, {}});
            continue;
        }
        if (blocks.isEmpty())
            continue;
        for (auto it = entry.globalMatch(line); it.hasNext();)
            blocks.last().codes << entryCode(it.next().captured());
    }
    return blocks;
}

// The point count a heading states: "3連複(流し) 計10点" gives 10.
int statedPoints(const QString& heading) {
    static const QRegularExpression points(QStringLiteral("計(\\d+)点"));
    const QRegularExpressionMatch m = points.match(heading);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace

void PicksDetailWindowTest::listsEveryBetTypeOfThePanelAndTheTicketFile() {
    // In races numbered 9 or more the detail window lists the 3連複 picks too, not only the
    // 3連単 ones: each bet type of the panel under its own heading, in the panel's order, with as
    // many entries as the panel states and the buy-ticket file holds, the same combinations in
    // the same order.
    test::GuiHome home;
    auto w = home.openWindow(Day::Sample);
    QVERIFY(w);
    const QString tickets = home.storeFile(QStringLiteral("kaime.kmi"));
    w->prompts.saveFile = [&](QWidget*, const ui::FileRequest&) { return tickets; };
    w->prompts.ask = [](QWidget*, const QString&, QMessageBox::StandardButtons) {
        return QMessageBox::Yes;
    };
    w->openPicksDetail();
    ui::PicksDetailWindow* kaime = w->picksDetailWindow();
    QVERIFY(kaime->isVisible());
    struct BetType {
        const char* heading; // of the detail block
        const char* panelLabel;
        char ticketCode;
    };
    const BetType types[] = {{"[馬連] 計", "lblKai0", '3'},
                             {"[3連複] 計", "lblKai5", '6'},
                             {"[3連単] 計", "lblKai10", '7'}};
    int lateRaces = 0;
    std::set<int> trioPoints;
    for (int race = 0; race < w->raceDay().raceCount; ++race) {
        QVERIFY(w->ShowRace(race));
        const int raceNumber = std::stoi(w->raceDay().headers[race].raceNumberText);
        if (raceNumber < 9 || !w->raceView()->evaluation.marksShown)
            continue;
        ++lateRaces;
        const QString where = QStringLiteral("race %1 (%2R)").arg(race).arg(raceNumber);
        w->writeBuyTicketFile();
        QFile file(tickets);
        QVERIFY(file.open(QIODevice::ReadOnly));
        std::map<char, QStringList> ticketCodes;
        for (const QByteArray& line : file.readAll().split('\n'))
            if (line.size() >= 20)
                ticketCodes[line.at(12)] << QString::fromLatin1(line.mid(13, 6));
        const QList<DetailBlock> blocks = detailBlocks(kaime->detailText());
        QCOMPARE(blocks.size(), 3);
        for (int t = 0; t < 3; ++t) {
            const BetType& type = types[t];
            const DetailBlock& block = blocks[t];
            QVERIFY2(block.heading.startsWith(QString::fromUtf8(type.heading)),
                     qPrintable(where + QStringLiteral(": ") + block.heading));
            const QLabel* panel = w->label(QString::fromLatin1(type.panelLabel));
            QVERIFY(panel && !panel->isHidden());
            const int points = statedPoints(panel->text());
            QVERIFY2(points > 0, qPrintable(where + QStringLiteral(": ") + panel->text()));
            QCOMPARE(statedPoints(block.heading), points);
            QCOMPARE(block.codes.size(), points);
            QCOMPARE(block.codes, ticketCodes[type.ticketCode]);
            if (t == 1)
                trioPoints.insert(points);
        }
        // The saved text follows the window, line by line.
        const QString saved = home.storeFile(QStringLiteral("detail.txt"));
        QVERIFY(kaime->saveTo(saved));
        QFile savedFile(saved);
        QVERIFY(savedFile.open(QIODevice::ReadOnly));
        QCOMPARE(ui::fromCp932(savedFile.readAll().toStdString()),
                 kaime->detailText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")) +
                     QStringLiteral("\r\n"));
    }
    QVERIFY2(lateRaces >= 3, "the sample day has marked races numbered 9 or more");
    QVERIFY2(trioPoints.count(10) == 1, "a late race with the trio 流し of ten points");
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

void PicksDetailWindowTest::fileDialogsAreJapaneseAndWhole() {
    // The file dialogs of the program, as Qt draws them where the desktop has none of its own,
    // on a folder holding an archive and a folder: every text in Japanese, no column cut
    // ("154…KiB", "LH…イブ"), the English "Folder" of Qt's type column included.
    test::GuiHome home;
    auto w = home.openWindow(Day::SmallRace);
    QVERIFY(w);
    QVERIFY(QDir(home.homePath()).mkpath(QStringLiteral("VXD")));
    {
        QFile archive(QDir(home.homePath()).filePath(QStringLiteral("hb261213.lzh")));
        QVERIFY(archive.open(QIODevice::WriteOnly));
        archive.write(QByteArray(157'696, 'x'));
    }
    QDir::setCurrent(home.homePath()); // where a dialog without a folder of its own starts
    const QStringList english{
        QStringLiteral("Folder"),    QStringLiteral("File"),    QStringLiteral("Look in"),
        QStringLiteral("Cancel"),    QStringLiteral("Open"),    QStringLiteral("Save"),
        QStringLiteral("Size"),      QStringLiteral("Type"),    QStringLiteral("Date"),
        QStringLiteral("Name"),      QStringLiteral("Back"),    QStringLiteral("View"),
        QStringLiteral("Directory"), QStringLiteral("Computer")};
    struct Case {
        const char* name;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"open archive", [&] { w->openArchive(); }},
        {"CSV file", [&] { w->writeCsvFile(); }},
        {"buy-ticket file", [&] { w->writeBuyTicketFile(); }},
    };
    for (const Case& c : cases) {
        QStringList texts, clipped;
        int width = 0, columnsWidth = 0;
        bool listed = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
            if (tree) {
                dialog->setDirectory(home.homePath());
                listed = QTest::qWaitFor(
                    [&] { return tree->model()->rowCount(tree->rootIndex()) >= 2; });
                QTest::qWait(100);
                for (int r = 0; r < tree->model()->rowCount(tree->rootIndex()); ++r)
                    for (int col = 0; col < tree->model()->columnCount(tree->rootIndex()); ++col)
                        texts << tree->model()->index(r, col, tree->rootIndex()).data().toString();
                for (int col = 0; col < tree->header()->count(); ++col)
                    texts << tree->model()->headerData(col, Qt::Horizontal).toString();
                clipped = test::clippedTexts(tree, tree->header());
                columnsWidth = tree->header()->length();
            }
            for (const QLabel* label : dialog->findChildren<QLabel*>())
                texts << label->text();
            for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
                texts << button->text() << button->toolTip();
            width = dialog->width();
            dialog->reject();
        });
        c.open();
        QVERIFY2(listed, c.name);
        for (const QString& text : texts)
            for (const QString& word : english)
                QVERIFY2(!text.contains(word),
                         qPrintable(QStringLiteral("%1: %2").arg(c.name, text)));
        QVERIFY2(texts.contains(QStringLiteral("フォルダ")), c.name);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
        QVERIFY2(width > columnsWidth, c.name);
    }
}

QTEST_MAIN(PicksDetailWindowTest)
#include "PicksDetailWindowTest.moc"
