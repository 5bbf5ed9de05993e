#include "picks/PickTexts.h"

#include "dataset/Cp932.h"
#include "dataset/TextHelpers.h"
#include "picks/GeneratePicks.h"

#include <charconv>
#include <optional>

namespace zv {
namespace {

// Appends `n` in decimal, without leading zeros.
void appendNumber(std::string& text, long long n) {
    char digits[20];
    text.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

// The marked horses at places [from, to) (0 = ◎), without leading zeros, joined by `separator`,
// after `prefix`. Unfilled places (fewer runners than marks) are left out.
std::string HorseLine(std::string_view prefix, const PicksInput& input, size_t from, size_t to,
                      std::string_view separator) {
    std::string text;
    // Room made once for two-digit horse numbers: a race makes up to six such texts.
    text.reserve(prefix.size() + (to - from) * (2 + separator.size()));
    text.append(prefix);
    bool first = true;
    for (size_t i = from; i < to; ++i) {
        const int horse = input.markedHorses[i];
        if (horse == 0)
            continue;
        if (!first)
            text.append(separator);
        first = false;
        appendNumber(text, horse);
    }
    return text;
}

std::string Heading(std::string_view prefix, size_t points) {
    const std::string& unit = ZV_SJ("点");
    std::string text;
    text.reserve(prefix.size() + 3 + unit.size());
    text.append(prefix);
    appendNumber(text, static_cast<long long>(points));
    text.append(unit);
    return text;
}

// The heading, first line and second line of one column of the panel.

PicksColumn QuinellaColumn(const PicksInput& e, size_t points) {
    const std::string& dot = ZV_SJ("・");
    switch (ChooseQuinellaForm(e)) {
    case QuinellaForm::Axis:
        return {Heading(ZV_SJ("馬連(流し) 計"), points), HorseLine(ZV_SJ(" 軸　⇒"), e, 0, 1, dot),
                HorseLine(ZV_SJ("相手⇒"), e, 1, 6, dot)};
    case QuinellaForm::Box:
        return {Heading(ZV_SJ("馬連(ボックス) 計"), points), HorseLine("", e, 0, 4, ZV_SJ("－")),
                ""};
    case QuinellaForm::Formation:
        break;
    }
    return {Heading(ZV_SJ("馬連(ﾌｫｰﾒｰｼｮﾝ) 計"), points), HorseLine(ZV_SJ(" 軸　⇒"), e, 0, 2, dot),
            HorseLine(ZV_SJ("相手⇒"), e, 0, 6, dot)};
}

PicksColumn TrioColumn(const PicksInput& e, size_t points) {
    switch (ChooseTrioForm(e)) {
    case TrioForm::Formation: {
        const std::string& dot = ZV_SJ("･");
        return {Heading(ZV_SJ("3連複(ﾌｫｰﾒｰｼｮﾝ) 計"), points),
                HorseLine(ZV_SJ(" 1頭目　⇒"), e, 0, 2, dot),
                HorseLine(ZV_SJ("2･3頭目⇒"), e, 0, 6, dot)};
    }
    case TrioForm::Axis:
        return {Heading(ZV_SJ("3連複(流し) 計"), points), HorseLine(ZV_SJ(" 軸　⇒"), e, 0, 1, ""),
                HorseLine(ZV_SJ("相手⇒"), e, 1, 6, ZV_SJ("・"))};
    case TrioForm::Box:
        break;
    }
    return {Heading(ZV_SJ("3連複(ボックス) 計"), points), HorseLine("", e, 0, 4, ZV_SJ("－")), ""};
}

PicksColumn TrifectaColumn(const PicksInput& e, size_t points) {
    const std::string& dot = ZV_SJ("・");
    switch (ChooseTrifectaForm(e)) {
    case TrifectaForm::FirstPlaceAxis:
        return {Heading(ZV_SJ("3連単(1着軸流し) 計"), points),
                HorseLine(ZV_SJ(" 軸　⇒"), e, 0, 1, dot), HorseLine(ZV_SJ("相手⇒"), e, 1, 6, dot)};
    case TrifectaForm::Box:
        return {Heading(ZV_SJ("3連単(ボックス) 計"), points), HorseLine("", e, 0, 4, ZV_SJ("－")),
                ""};
    case TrifectaForm::Formation:
        break;
    }
    return {Heading(ZV_SJ("3連単(ﾌｫｰﾒｰｼｮﾝ) 計"), points), HorseLine(ZV_SJ(" 1着　⇒"), e, 0, 2, dot),
            HorseLine(ZV_SJ("2・3着⇒"), e, 0, 6, dot)};
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A code's horse numbers, each right-aligned in two characters, joined by "-", written at `out`;
// returns the end of what was written.
char* writeEntry(char* out, std::string_view code, int horses) {
    for (int i = 0; i < horses && i < 3; ++i) {
        if (i > 0)
            *out++ = '-';
        const std::string_view number = code.substr(2 * static_cast<size_t>(i), 2);
        // The codes GeneratePicks makes hold two digits a horse: those are copied, a leading
        // zero made a space; anything else is read as a number first.
        if (number.size() == 2 && isDigit(number[0]) && isDigit(number[1])) {
            *out++ = number[0] == '0' ? ' ' : number[0];
            *out++ = number[1];
        } else {
            out = WriteSpacedTwoDigits(out, ToIntOrZero(number));
        }
    }
    return out;
}

constexpr size_t kEntriesPerLine = 6;

// The lines AddBlock adds for `codes`.
size_t BlockLineCount(const std::vector<std::string>& codes) {
    return codes.size() / kEntriesPerLine + 1;
}

// Six entries to a line, two spaces between entries. The quinella block also puts two spaces
// after its last entry; a block whose last entry ends a line ends with an empty line.
void AddBlock(std::vector<std::string>& lines, const std::vector<std::string>& codes, int horses,
              bool spacesAfterLast) {
    // An entry: up to three numbers of up to 12 characters and two "-", then two spaces. Each
    // line is written here and then made a string in its size, which is one allocation.
    char line[kEntriesPerLine * (3 * 12 + 2 + 2)];
    char* end = line;
    for (size_t i = 0; i < codes.size(); ++i) {
        end = writeEntry(end, codes[i], horses);
        if ((i + 1) % kEntriesPerLine == 0) {
            lines.emplace_back(line, end);
            end = line;
        } else if (i + 1 < codes.size() || spacesAfterLast) {
            *end++ = ' ';
            *end++ = ' ';
        }
    }
    lines.emplace_back(line, end);
}

} // namespace

std::optional<PicksPanel> MakePicksPanel(const PicksInput& input, int raceNumber) {
    if (!input.marksShown)
        return std::nullopt;
    return MakePicksPanel(input, GeneratePicks(input, raceNumber), raceNumber);
}

std::optional<PicksPanel> MakePicksPanel(const PicksInput& input, const PickSet& picks,
                                         int raceNumber) {
    if (!input.marksShown)
        return std::nullopt;
    PicksPanel panel{QuinellaColumn(input, picks.quinella.size()),
                     TrioColumn(input, picks.trio.size()), std::nullopt};
    if (HasTrifectaPicks(raceNumber))
        panel.trifecta = TrifectaColumn(input, picks.trifecta.size());
    return panel;
}

std::vector<std::string> PicksDetailLines(const PickSet& picks, int raceNumber) {
    if (picks.quinella.empty() || picks.quinella.front() == kEmptyPickCode)
        return {ZV_SJ("このレースの買い目はありません")};
    // Every bet type the panel shows and the buy-ticket file holds, in the panel's order: a user
    // who buys from this list must find each ticket of the file here.
    const bool trifecta = HasTrifectaPicks(raceNumber);
    std::vector<std::string> lines;
    lines.reserve(5 + BlockLineCount(picks.quinella) + BlockLineCount(picks.trio) +
                  (trifecta ? BlockLineCount(picks.trifecta) : 0));
    lines.push_back(Heading(ZV_SJ("[馬連] 計"), picks.quinella.size()));
    AddBlock(lines, picks.quinella, 2, true);
    lines.emplace_back();
    lines.push_back(Heading(ZV_SJ("[3連複] 計"), picks.trio.size()));
    AddBlock(lines, picks.trio, 3, false);
    if (trifecta) {
        lines.emplace_back();
        lines.push_back(Heading(ZV_SJ("[3連単] 計"), picks.trifecta.size()));
        AddBlock(lines, picks.trifecta, 3, false);
    }
    return lines;
}

std::string ProposedPicksFileName(std::string_view raceLine) {
    // Seven bytes hold a four-byte venue name, the race number and "R". A cut that would split a
    // double-byte character (or a lead byte without its second byte) drops that character
    // instead of leaving half of it in the name.
    constexpr size_t kPrefixBytes = 7;
    size_t end = 0;
    while (end < raceLine.size() && end < kPrefixBytes) {
        const size_t width = isLeadByte(static_cast<unsigned char>(raceLine[end])) ? 2 : 1;
        if (end + width > kPrefixBytes || end + width > raceLine.size())
            break;
        end += width;
    }
    return std::string(raceLine.substr(0, end)) + ".txt";
}

} // namespace zv
