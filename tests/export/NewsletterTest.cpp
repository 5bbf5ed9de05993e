/*
 * Checks that NewsletterHtml writes the newsletter page byte for byte against a golden file, and
 * that the race description in its title is HTML-escaped. It checks NewsletterCellColour's 枠
 * colours and that NewsletterPages picks and names one page per race of the first day. Cells are
 * built as UTF-8 and converted to CP932, the encoding the page is written in.
 */
#include "export/Newsletter.h"

#include "dataset/Cp932.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

// Fills the row's cells in the given order, converting each from UTF-8; cells past the list keep
// their default value, and the list must not be longer than the row.
NewsletterRow row(std::initializer_list<const char*> utf8) {
    NewsletterRow r;
    size_t i = 0;
    for (const char* text : utf8)
        r[i++] = toCp932(text);
    return r;
}

// The expected page was written by hand from the table's settings and cell colours: a 枠 cell
// of 3 is white on red, an empty 展開パターン cell greys its タイプ neighbour, empty point
// cells are grey, a 枠 cell of 0 keeps the default colours.
TEST(NewsletterTest, PageByteExact) {
    // Each row lists its twelve cells in column order; column 1 is the 枠 cell that the colours
    // depend on.
    const std::vector<NewsletterRow> rows{
        row({"<P ALIGN=\"center\">◎</P>", "<P ALIGN=\"center\">3</P>", "<P ALIGN=\"right\">1</P>",
             "アルファ", "<P ALIGN=\"center\">57.0</P>", "武豊", "", "",
             "<P ALIGN=\"right\">2位</P>", "", "", ""}),
        row({"", "<P ALIGN=\"center\">0</P>", "<P ALIGN=\"right\">2</P>", "ベータ",
             "<P ALIGN=\"center\">55.0</P>", "騎手", "逃げ",
             "<P ALIGN=\"center\"><font color=\"#009900\"><B>ＳＳ</B></P>", "",
             "<P ALIGN=\"right\"><font color=\"#663399\">7.5</font></P>", "",
             "<P ALIGN=\"right\"><font color=\"#FF0000\"><B>11.0</B></font></P>"}),
    };
    const std::string actual = NewsletterHtml(toCp932("3歳上 1勝 定量 テスト"), rows);
    const std::string expected =
        test::readFileBytes(ZV_GOLDEN_DIR "/export/newsletter/expected.html");
    // An empty read means the golden file is missing, so the test fails here rather than comparing
    // against nothing.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(actual, expected);
    // The page ends with a CRLF, so it is written with Windows line endings.
    EXPECT_EQ(actual.substr(actual.size() - 2), "\r\n");
}

TEST(NewsletterTest, TitleIsEscapedAsTheCellsAre) {
    // A race name holding markup stays a name in the page title, as a horse name does in a cell.
    struct Case {
        const char* name;
        const char* description; // UTF-8
        const char* title;       // UTF-8, as written
    } cases[] = {
        {"ampersand and brackets", "R&<S>", "<title>R&amp;&lt;S&gt;</title>"},
        {"a tag", "3歳<b>未勝利</b>", "<title>3歳&lt;b&gt;未勝利&lt;/b&gt;</title>"},
        {"plain", "3歳上 1勝 定量 テスト", "<title>3歳上 1勝 定量 テスト</title>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string page = NewsletterHtml(toCp932(c.description), {});
        // The escaped title must stand on its own line, ended by CRLF.
        EXPECT_NE(page.find(toCp932(c.title) + "\r\n"), std::string::npos) << page;
        // The raw name is left nowhere in the page when it holds markup.
        const std::string raw = c.description;
        // The unescaped description may be found in the page only when it holds none of &, < or >;
        // the plain case must still appear as is.
        EXPECT_EQ(page.find(toCp932(raw)) == std::string::npos,
                  raw.find_first_of("&<>") != std::string::npos);
    }
}

TEST(NewsletterTest, BracketColours) {
    // Entries 0 to 7 are the expected background and text colours for 枠 1 to 8.
    const Colour backgrounds[] = {0xFFFFFF, 0x000000, 0xFF0000, 0x0000FF,
                                  0xFFFF00, 0x008000, 0xFF9900, 0xFF66FF};
    const Colour texts[] = {0x000000, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                            0x000000, 0xFFFFFF, 0x000000, 0x000000};
    for (int b = 1; b <= 8; ++b) {
        SCOPED_TRACE(b);
        NewsletterRow r;
        r[1] = "<P ALIGN=\"center\">" + std::to_string(b) + "</P>";
        const NewsletterCellColours c = NewsletterCellColour(r, 1);
        EXPECT_EQ(c.background, backgrounds[b - 1]);
        EXPECT_EQ(c.text, texts[b - 1]);
    }
    NewsletterRow nine;
    nine[1] = "<P ALIGN=\"center\">9</P>";
    // A 枠 of 9 is outside 1 to 8: the background falls back to white and no text colour is set.
    EXPECT_EQ(NewsletterCellColour(nine, 1).background, kWhite);
    EXPECT_FALSE(NewsletterCellColour(nine, 1).text);
}

RaceHeader header(const char* date, const char* venue, const char* description) {
    RaceHeader h;
    h.dateText = toCp932(date);
    h.venueName = toCp932(venue);
    h.shortDescription = toCp932(description);
    return h;
}

// Pages come only from the first day's races. Each venue gets a letter in order of first
// appearance and each of its races a running number. In the expected list 小倉, the fourth venue,
// gets no page.
TEST(NewsletterTest, PagesGroupTheFirstDayByVenue) {
    const std::vector<RaceHeader> headers{
        header("2026/12/06", "中山", "r0"), header("2026/12/06", "中山", "r1"),
        header("2026/12/06", "阪神", "r2"), header("2026/12/06", "中京", "r3"),
        header("2026/12/06", "中京", "r4"), header("2026/12/06", "小倉", "r5"),
        header("2026/12/06", "小倉", "r6"),
    };
    std::vector<std::string> names;
    for (const NewsletterPage& page : NewsletterPages(headers))
        names.push_back(page.name + "=" + std::to_string(page.raceIndex) + ":" +
                        page.shortDescription);
    EXPECT_EQ(names,
              (std::vector<std::string>{"a1=0:r0", "a2=1:r1", "b1=2:r2", "c1=3:r3", "c2=4:r4"}));

    const std::vector<RaceHeader> twoDays{header("2026/12/05", "中山", "x"),
                                          header("2026/12/06", "中山", "y")};
    // Only the race of the first date, 2026/12/05, gets a page, and its file name is the page name
    // plus ".html".
    const std::vector<NewsletterPage> pages = NewsletterPages(twoDays);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(NewsletterFileName(pages[0]), "a1.html");
    EXPECT_TRUE(NewsletterPages({}).empty());
}

} // namespace
} // namespace zv
