// The race grid's cell renderer: the HTML subset read on byte columns, placement, link hits, and
// the bold figures as the grid draws them.

#include "ui/CellLayout.h"

#include "dataset/Cp932.h"
#include "ui/GridFont.h"
#include "ui/RaceGridDelegate.h"
#include "ui/RaceGridModel.h"
#include "ui/RaceGridView.h"

#include <QFontInfo>
#include <QPainter>
#include <QStandardItemModel>
#include <QtTest>

using namespace zv::ui;

class CellLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void doubleByteCharactersTakeTwoColumns();
    void stylesNestAndEnd();
    void linkHitsWhereItIsPlaced();
    void escapedDataIsTextOfOneColumnPerCharacter();
    void boldFontsHaveARealBoldFace();
    void boldDigitsReadAsThemselves();
};

void CellLayoutTest::parse_data() {
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QList<int>>("alignments");
    const int left = Qt::AlignLeft, centre = Qt::AlignHCenter, right = Qt::AlignRight;
    QTest::newRow("bracket cell") << QByteArray("<BR><P ALIGN=\"center\">3</P>")
                                  << QStringList{"", "3"} << QList<int>{left, centre};
    QTest::newRow("index cell") << QByteArray("<BR><P ALIGN=\"center\">95<BR>(58.5)</P>")
                                << QStringList{"", "95", "(58.5)"}
                                << QList<int>{left, centre, centre};
    QTest::newRow("text after a paragraph starts a line")
        << QByteArray("<P ALIGN=\"right\">7</P>x") << QStringList{"7", "x"}
        << QList<int>{right, left};
    QTest::newRow("blanks are kept")
        << QByteArray("  a  <BR>b ") << QStringList{"  a  ", "b "} << QList<int>{left, left};
    QTest::newRow("lower-case tags, unknown tags dropped")
        << QByteArray("<p align=\"center\"><i>x</i></p>") << QStringList{"x"} << QList<int>{centre};
    QTest::newRow("unclosed tag is text")
        << QByteArray("a<b") << QStringList{"a<b"} << QList<int>{left};
    QTest::newRow("data entities are their characters")
        << QByteArray("&lt;B&gt;x &amp; y&lt;/B&gt;") << QStringList{"<B>x & y</B>"}
        << QList<int>{left};
    QTest::newRow("other ampersands stay")
        << QByteArray("a&nbsp;b&amp") << QStringList{"a&nbsp;b&amp"} << QList<int>{left};
}

void CellLayoutTest::parse() {
    QFETCH(QByteArray, html);
    QFETCH(QStringList, lines);
    QFETCH(QList<int>, alignments);
    const auto parsed = parseCellHtml(std::string_view(html.constData(), html.size()));
    QCOMPARE(static_cast<qsizetype>(parsed.size()), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString text;
        for (const CellRun& run : parsed[static_cast<size_t>(i)].runs)
            text += run.text;
        QCOMPARE(text, lines[i]);
        QCOMPARE(static_cast<int>(parsed[static_cast<size_t>(i)].alignment), alignments[i]);
    }
}

void CellLayoutTest::doubleByteCharactersTakeTwoColumns() {
    // A past-run line: "3東京2" padded to 8 bytes, then the date; the date must start at column 8.
    const std::string line = zv::toCp932("3東京2  05.12  ｱｲ1着");
    const auto parsed = parseCellHtml(line);
    QCOMPARE(parsed.size(), size_t{1});
    const CellRun& run = parsed[0].runs.at(0);
    QCOMPARE(run.text, QString::fromUtf8("3東京2  05.12  ｱｲ1着"));
    const std::vector<int> expected{0, 1, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    QCOMPARE(run.columns, expected);
    QCOMPARE(run.width, static_cast<int>(line.size()));
    QCOMPARE(parsed[0].width, static_cast<int>(line.size()));
}

void CellLayoutTest::stylesNestAndEnd() {
    const std::string html = zv::toCp932("<FONT COLOR=\"#FF0000\"><B>95</B></FONT>x<font "
                                         "color=\"#0000FF\"><A HREF=\"7\">馬</A></font>");
    const auto parsed = parseCellHtml(html);
    const auto& runs = parsed.at(0).runs;
    QCOMPARE(runs.size(), size_t{3});
    QCOMPARE(runs[0].text, QStringLiteral("95"));
    QCOMPARE(runs[0].colour, QColor(0xFF, 0, 0));
    QVERIFY(runs[0].bold);
    QCOMPARE(runs[1].text, QStringLiteral("x"));
    QVERIFY(!runs[1].colour.isValid());
    QVERIFY(!runs[1].bold);
    QCOMPARE(runs[2].href, QStringLiteral("7"));
    QCOMPARE(runs[2].colour, QColor(0, 0, 0xFF));
    QCOMPARE(runs[2].columns.front(), 3);
}

void CellLayoutTest::linkHitsWhereItIsPlaced() {
    const std::string html = zv::toCp932("牡4歳<BR><A HREF=\"12\">ダイワ</A><BR>58.0");
    const auto parsed = parseCellHtml(html);
    const QRectF cell(0, 0, 125, 41);
    const auto placed = placeCell(parsed, cell, 5.5, 13, 10);
    // Three lines of 13 pixels centred in 41: the link line spans y 14..27, x 1..34.
    QCOMPARE(linkAt(placed, QPointF(10, 20)), QStringLiteral("12"));
    QCOMPARE(linkAt(placed, QPointF(33, 26)), QStringLiteral("12"));
    QCOMPARE(linkAt(placed, QPointF(10, 8)), QString());
    QCOMPARE(linkAt(placed, QPointF(40, 20)), QString());
}

// A horse name holding markup, as the core escapes it: shown as typed, inside its own link only,
// and as wide as its characters.
void CellLayoutTest::escapedDataIsTextOfOneColumnPerCharacter() {
    const std::string html =
        "<A HREF=\"3\">&lt;A HREF=\"99\"&gt;Z</A><BR>x" + zv::toCp932("馬") + "&amp;";
    const auto parsed = parseCellHtml(html);
    QCOMPARE(parsed.size(), size_t{2});
    QCOMPARE(parsed[0].runs.size(), size_t{1});
    QCOMPARE(parsed[0].runs[0].text, QStringLiteral("<A HREF=\"99\">Z"));
    QCOMPARE(parsed[0].runs[0].href, QStringLiteral("3"));
    QCOMPARE(parsed[0].width, 14);
    QCOMPARE(parsed[1].width, 4);
}

namespace {

// One grid cell holding `html`, painted by the grid's own delegate in a cell of the grid's row
// height, black on white.
QImage paintCell(const RaceGridDelegate& delegate, const QByteArray& html) {
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), html, RaceGridModel::CellHtmlRole);
    QImage image(48, RaceGridView::kRowHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    delegate.paint(&painter, option, model.index(0, 0));
    return image;
}

bool ink(const QImage& image, int x, int y) {
    return qGray(image.pixel(x, y)) < 128;
}

int inkCount(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += ink(image, x, y);
    return count;
}

int differingPixels(const QImage& a, const QImage& b) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += ink(a, x, y) != ink(b, x, y);
    return count;
}

} // namespace

// Qt thickens a face without a bold weight itself, which closes the gaps of small digits: every
// bold font of the windows is a real bold face (fonts-noto-cjk is a dependency of the package).
void CellLayoutTest::boldFontsHaveARealBoldFace() {
    const struct {
        const char* name;
        QFont font;
    } cases[] = {
        {"grid cell", boldCellFont()},
        {"grid heading, horse detail captions, GAP map button", proportionalFont(12, true)},
        {"title line", proportionalFont(15, true)},
    };
    for (const auto& c : cases) {
        const QFontInfo info(c.font);
        QVERIFY2(info.bold(), c.name);
        QVERIFY2(info.styleName().contains(QStringLiteral("Bold")),
                 qPrintable(QStringLiteral("%1: %2 %3")
                                .arg(QString::fromUtf8(c.name), info.family(), info.styleName())));
    }
    // The grid's bold face keeps the byte columns: a half-width digit one column, a kanji two.
    const QFontMetricsF bold(boldCellFont());
    QCOMPARE(bold.horizontalAdvance(QStringLiteral("5")), kCellColumnWidth);
    QCOMPARE(bold.horizontalAdvance(QStringLiteral("位")), 2 * kCellColumnWidth);
}

// The R, O and ZV figures are bold in the grid: drawn at the grid's size, each of the ten digits
// has a shape of its own, and the pairs that a thickened face merged (5 and 6, 0 and 8, 3 and 8)
// differ in more than a few pixels. Bold still shows: more ink than the regular digit.
void CellLayoutTest::boldDigitsReadAsThemselves() {
    const RaceGridDelegate delegate;
    std::vector<QImage> bold, regular;
    for (char digit = '0'; digit <= '9'; ++digit) {
        const QByteArray text(1, digit);
        bold.push_back(paintCell(delegate, "<P ALIGN=\"center\"><B>" + text + "</B></P>"));
        regular.push_back(paintCell(delegate, "<P ALIGN=\"center\">" + text + "</P>"));
        QVERIFY2(inkCount(bold.back()) > inkCount(regular.back()), qPrintable(QString(text)));
    }
    constexpr int kFewPixels = 4;
    for (size_t a = 0; a < bold.size(); ++a) {
        for (size_t b = a + 1; b < bold.size(); ++b) {
            const int differ = differingPixels(bold[a], bold[b]);
            QVERIFY2(differ > kFewPixels,
                     qPrintable(QStringLiteral("%1 and %2: %3 pixels").arg(a).arg(b).arg(differ)));
        }
    }
    const struct { int a, b; } lookAlikes[] = {{5, 6}, {0, 8}, {3, 8}, {6, 8}, {1, 7}};
    for (const auto& pair : lookAlikes) {
        const int differ =
            differingPixels(bold[static_cast<size_t>(pair.a)], bold[static_cast<size_t>(pair.b)]);
        QVERIFY2(
            differ > 2 * kFewPixels,
            qPrintable(QStringLiteral("%1 and %2: %3 pixels").arg(pair.a).arg(pair.b).arg(differ)));
    }
}

QTEST_MAIN(CellLayoutTest)
#include "CellLayoutTest.moc"
