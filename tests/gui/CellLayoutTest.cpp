// The race grid's cell renderer: the HTML subset read on byte columns, placement, link hits.

#include "ui/CellLayout.h"

#include "dataset/Cp932.h"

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

QTEST_MAIN(CellLayoutTest)
#include "CellLayoutTest.moc"
