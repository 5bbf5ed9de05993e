/*
 * Builds the print heading as a list of lines, moving between a CR LF text and a line list with
 * toLines and toText as the heading grows. The titles come first, and a race without a first
 * marked horse stops there. Otherwise a pattern line, an empty line and three pick lines follow,
 * with the columns padded to kColumnBytes.
 */
#include "export/PrintHeading.h"

#include "dataset/Cp932.h"
#include "dataset/TextHelpers.h"

namespace zv {
namespace {

constexpr size_t kColumnBytes = 32;
const std::string kCrLf = "\r\n";

std::vector<std::string> toLines(std::string_view text) {
    // A text set as a list of lines: a final line end opens no further line.
    std::vector<std::string> lines;
    // Example: "a\r\nb\r\n" gives "a" and "b", while "a\r\n\r\n" gives "a" and one empty line.
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(kCrLf, start);
        if (end == std::string_view::npos)
            end = text.size();
        lines.emplace_back(text.substr(start, end - start));
        start = end + kCrLf.size();
    }
    return lines;
}

std::string toText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + kCrLf;
    return text;
}

std::string pad(const std::string& text) {
    return PadRight(text, kColumnBytes);
}

std::string fix(const std::string& text) {
    // Rewrites the two labels on a first pick line into their printed form, in every column,
    // before padding.
    return ReplaceAll(ReplaceAll(text, ZV_SJ(" 軸　⇒"), ZV_SJ("　軸⇒")), ZV_SJ(" 1着　⇒"),
                      ZV_SJ("　 1着⇒"));
}

const char* patternLine(int pattern) {
    switch (pattern) {
    case 1:
        return "パターン⇒本命";
    case 2:
        return "パターン⇒順当";
    case 3:
        return "パターン⇒波乱";
    case 4:
        return "パターン⇒大穴";
    default:
        // A pattern outside 1 to 4 gives an empty pattern line.
        return "";
    }
}

} // namespace

std::vector<std::string> PrintHeadingLines(const PrintHeadingInput& input) {
    // This gives three lines, both titles and an empty one, because the last line end opens no
    // further line.
    std::vector<std::string> heading =
        toLines(input.titleLine1 + kCrLf + input.titleLine2 + kCrLf + kCrLf);
    if (input.firstMarkedHorse == 0)
        return heading;
    heading = toLines(toText(heading) + toCp932(patternLine(input.pattern)) + kCrLf + kCrLf);

    // A hidden panel counts as one whose texts are all empty, so the pick lines still keep their
    // columns.
    const PicksPanel panel = input.panel.value_or(PicksPanel{});
    const PicksColumn& quinella = panel.quinella;
    const PicksColumn& trio = panel.trio;
    std::vector<std::string> picks;
    // The third column appears only from race 9 on, and only when the trifecta heading is not
    // blank.
    if (input.raceNumber > 8 && panel.trifecta && !Trim(panel.trifecta->heading).empty()) {
        const PicksColumn& trifecta = *panel.trifecta;
        picks = {pad(quinella.heading) + pad(trio.heading) + trifecta.heading + kCrLf,
                 pad(fix(quinella.first)) + pad(fix(trio.first)) + fix(trifecta.first) + kCrLf,
                 pad(quinella.second) + pad(trio.second) + trifecta.second + kCrLf};
    } else {
        picks = {pad(quinella.heading) + pad(trio.heading) + kCrLf,
                 pad(fix(quinella.first)) + pad(fix(trio.first)) + kCrLf,
                 pad(quinella.second) + pad(trio.second) + kCrLf};
    }
    for (const std::string& line : picks)
        heading = toLines(Trim(toText(heading) + line));
    return heading;
}

} // namespace zv
