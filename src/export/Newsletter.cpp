/*
 * Turns the loaded day into one HTML page per race for the newsletter. NewsletterPages picks and
 * names the races from their headers. BuildNewsletterFiles builds each chosen race's view and its
 * newsletter rows, and NewsletterHtml writes those rows as a table whose cell colours come from
 * NewsletterCellColour. A race whose view fails ends the whole build with that race's error, so no
 * partial set of files is returned.
 */
#include "export/Newsletter.h"

#include "dataset/Cp932.h"
#include "dataset/TextHelpers.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace zv {
namespace {

// Background of a data cell whose text, or the text it depends on, is empty.
constexpr Colour kGrey = 0xDDDDDD;
constexpr int kMaxGroups = 3;

// Data cells of the 枠 column carry an 18-character alignment tag before the bracket number.
constexpr size_t kBracketDigitAt = 18;

std::string hex(Colour c) {
    char text[8];
    // Only the low 24 bits are written, so 0xFF9900 gives "#FF9900". The eight-byte buffer holds
    // the "#", six digits and the terminating zero.
    std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(c & 0xFFFFFF));
    return text;
}

const std::array<const char*, 12>& headers() {
    // The order of these twelve names is the column order. NewsletterCellColour's column numbers
    // (1 枠, 6 展開パターン, 7 タイプ, 9 to 11 the points) and NewsletterHtml's loop over twelve columns
    // depend on it.
    static const std::array<const char*, 12> names{"印",   "枠",    "馬",           "馬　名",
                                                   "斤量", "騎手",  "展開パターン", "タイプ",
                                                   "人気", "勝利P", "回収P",        "合計P"};
    return names;
}

} // namespace

std::vector<NewsletterPage> NewsletterPages(const std::vector<RaceHeader>& headers) {
    std::vector<NewsletterPage> pages;
    int group = 0;
    int place = 0;
    for (size_t r = 0; r < headers.size(); ++r) {
        const RaceHeader& header = headers[r];
        // Only neighbouring races are compared, so a venue that comes back after another one
        // starts a new group. Example: venues A, A, B, C, D on one date give a1, a2, b1 and c1,
        // then stop before D; a change of date stops the list at once.
        if (r > 0) {
            if (header.dateText != headers[r - 1].dateText)
                break;
            if (header.venueName != headers[r - 1].venueName) {
                if (++group == kMaxGroups)
                    break;
                place = 0;
            }
        }
        // The place counts the races within the current group, starting from 1.
        ++place;
        pages.push_back({std::string(1, static_cast<char>('a' + group)) + std::to_string(place),
                         static_cast<int>(r), header.shortDescription});
    }
    return pages;
}

NewsletterCellColours NewsletterCellColour(const NewsletterRow& row, int column) {
    NewsletterCellColours colours;
    const auto cell = [&row](int c) -> const std::string& { return row[static_cast<size_t>(c)]; };
    switch (column) {
    case 1: {
        const std::string& text = cell(1);
        // A text too short to reach the bracket digit gives no digit, so the cell keeps the
        // default colours.
        const char digit = text.size() > kBracketDigitAt ? text[kBracketDigitAt] : '\0';
        struct Pair {
            Colour background, text;
        };
        static constexpr std::array<Pair, 8> brackets{{{0xFFFFFF, 0x000000},
                                                       {0x000000, 0xFFFFFF},
                                                       {0xFF0000, 0xFFFFFF},
                                                       {0x0000FF, 0xFFFFFF},
                                                       {0xFFFF00, 0x000000},
                                                       {0x008000, 0xFFFFFF},
                                                       {0xFF9900, 0x000000},
                                                       {0xFF66FF, 0x000000}}};
        // Digits 1 to 8 index the table from zero: "3" picks the red background with white text.
        // Any other character keeps the white background and the default text colour.
        if (digit >= '1' && digit <= '8') {
            const Pair& p = brackets[static_cast<size_t>(digit - '1')];
            colours.background = p.background;
            colours.text = p.text;
        }
        break;
    }
    case 6:
    case 9:
    case 10:
    case 11:
        colours.background = cell(column).empty() ? kGrey : kWhite;
        break;
    case 7:
        // The タイプ cell is greyed by whether the 展開パターン cell is empty, not by its own text.
        colours.background = cell(6).empty() ? kGrey : kWhite;
        break;
    default:
        break;
    }
    return colours;
}

std::string NewsletterFileName(const NewsletterPage& page) {
    return page.name + ".html";
}

std::string NewsletterHtml(const std::string& shortDescription,
                           const std::vector<NewsletterRow>& rows) {
    std::string out;
    const auto line = [&out](const std::string& text) { out += text + "\r\n"; };
    line("<html>");
    line("<head>");
    line("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">");
    // The description is data, as the cells' texts are: "R&<S>" must stay a name in the title.
    line("<title>" + EscapeCellText(shortDescription) + "</title>");
    line("</head>");
    line("<body>");
    line("<table border=\"0\" cellspacing=\"1\" cellpadding=\"2\" bgcolor=\"#0080FF\">");
    line("<tr>");
    for (const char* name : headers())
        line("<td align=\"center\" valign=\"middle\"><font color=\"#FFFFFF\">" + toCp932(name) +
             "</font></td>");
    line("</tr>");
    for (const NewsletterRow& row : rows) {
        line("<tr>");
        // Each row is read as exactly twelve cells, the columns of the header row.
        for (int c = 0; c < 12; ++c) {
            const NewsletterCellColours colours = NewsletterCellColour(row, c);
            const std::string& text = row[static_cast<size_t>(c)];
            // A font tag is added only when a text colour is set, so cells in the default colour
            // hold their text bare.
            const std::string content =
                colours.text ? "<font color=\"" + hex(*colours.text) + "\">" + text + "</font>"
                             : text;
            line("<td valign=\"middle\" bgcolor=\"" + hex(colours.background) + "\">" + content +
                 "</td>");
        }
        line("</tr>");
    }
    line("</table>");
    line("</body>");
    line("</html>");
    return out;
}

Result<std::vector<NewsletterFile>> BuildNewsletterFiles(const RaceDay& day,
                                                         const RaceViewOptions& options) {
    // Only the headers of loaded races are passed on, with a negative race count read as zero. The
    // copy starts at the day's first race, so each page's race index is also an index into the
    // day.
    const size_t races =
        std::min(day.headers.size(), static_cast<size_t>(std::max(0, day.raceCount)));
    const std::vector<RaceHeader> headers(day.headers.begin(),
                                          day.headers.begin() + static_cast<long>(races));
    DayWalkOptions walk(options);
    std::vector<NewsletterFile> files;
    for (const NewsletterPage& page : NewsletterPages(headers)) {
        // Every race is built with the one set of walk options made from the caller's options.
        Result<RaceView> view = BuildRaceView(day, page.raceIndex, walk.options());
        if (!view)
            return view.error();
        files.push_back({NewsletterFileName(page),
                         NewsletterHtml(page.shortDescription, NewsletterRows(*view))});
    }
    return files;
}

} // namespace zv
