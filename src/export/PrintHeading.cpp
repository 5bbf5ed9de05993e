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
        return "";
    }
}

} // namespace

std::vector<std::string> PrintHeadingLines(const PrintHeadingInput& input) {
    std::vector<std::string> heading =
        toLines(input.titleLine1 + kCrLf + input.titleLine2 + kCrLf + kCrLf);
    if (input.firstMarkedHorse == 0)
        return heading;
    heading = toLines(toText(heading) + toCp932(patternLine(input.pattern)) + kCrLf + kCrLf);

    const auto label = [&input](int i) {
        const auto found = input.panel.find("lblKai" + std::to_string(i));
        return found == input.panel.end() ? std::string() : found->second;
    };
    std::vector<std::string> picks;
    if (input.raceNumber > 8 && !Trim(label(10)).empty()) {
        picks = {pad(label(0)) + pad(label(5)) + label(10) + kCrLf,
                 pad(fix(label(1))) + pad(fix(label(6))) + fix(label(11)) + kCrLf,
                 pad(label(2)) + pad(label(7)) + label(12) + kCrLf};
    } else {
        picks = {pad(label(0)) + pad(label(5)) + kCrLf,
                 pad(fix(label(1))) + pad(fix(label(6))) + kCrLf,
                 pad(label(2)) + pad(label(7)) + kCrLf};
    }
    for (const std::string& line : picks)
        heading = toLines(Trim(toText(heading) + line));
    return heading;
}

} // namespace zv
