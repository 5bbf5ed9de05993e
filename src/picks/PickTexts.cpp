#include "picks/PickTexts.h"

#include "dataset/Cp932.h"
#include "dataset/TextHelpers.h"
#include "picks/GeneratePicks.h"

#include <algorithm>

namespace zv {
namespace {

// Marked horses at places [from, to) (0 = ◎), without leading zeros, joined by `separator`.
// Unfilled places (fewer runners than marks) are left out.
std::string HorseList(const PicksInput& input, size_t from, size_t to,
                      const std::string& separator) {
    std::string text;
    for (size_t i = from; i < to; ++i) {
        const int horse = input.markedHorses[i];
        if (horse == 0)
            continue;
        if (!text.empty())
            text += separator;
        text += std::to_string(horse);
    }
    return text;
}

std::string Heading(const std::string& prefix, size_t points) {
    return prefix + std::to_string(points) + ZV_SJ("点");
}

// The heading, first line and second line of one column of the panel.
struct Column {
    std::string heading, first, second;
};

Column QuinellaColumn(const PicksInput& e, size_t points) {
    const std::string& dot = ZV_SJ("・");
    switch (ChooseQuinellaForm(e)) {
    case QuinellaForm::Axis:
        return {Heading(ZV_SJ("馬連(流し) 計"), points), ZV_SJ(" 軸　⇒") + HorseList(e, 0, 1, dot),
                ZV_SJ("相手⇒") + HorseList(e, 1, 6, dot)};
    case QuinellaForm::Box:
        return {Heading(ZV_SJ("馬連(ボックス) 計"), points), HorseList(e, 0, 4, ZV_SJ("－")), ""};
    case QuinellaForm::Formation:
        break;
    }
    return {Heading(ZV_SJ("馬連(ﾌｫｰﾒｰｼｮﾝ) 計"), points), ZV_SJ(" 軸　⇒") + HorseList(e, 0, 2, dot),
            ZV_SJ("相手⇒") + HorseList(e, 0, 6, dot)};
}

Column TrioColumn(const PicksInput& e, size_t points) {
    switch (ChooseTrioForm(e)) {
    case TrioForm::Formation: {
        const std::string& dot = ZV_SJ("･");
        return {Heading(ZV_SJ("3連複(ﾌｫｰﾒｰｼｮﾝ) 計"), points),
                ZV_SJ(" 1頭目　⇒") + HorseList(e, 0, 2, dot),
                ZV_SJ("2･3頭目⇒") + HorseList(e, 0, 6, dot)};
    }
    case TrioForm::Axis:
        return {Heading(ZV_SJ("3連複(流し) 計"), points), ZV_SJ(" 軸　⇒") + HorseList(e, 0, 1, ""),
                ZV_SJ("相手⇒") + HorseList(e, 1, 6, ZV_SJ("・"))};
    case TrioForm::Box:
        break;
    }
    return {Heading(ZV_SJ("3連複(ボックス) 計"), points), HorseList(e, 0, 4, ZV_SJ("－")), ""};
}

Column TrifectaColumn(const PicksInput& e, size_t points) {
    const std::string& dot = ZV_SJ("・");
    switch (ChooseTrifectaForm(e)) {
    case TrifectaForm::FirstPlaceAxis:
        return {Heading(ZV_SJ("3連単(1着軸流し) 計"), points),
                ZV_SJ(" 軸　⇒") + HorseList(e, 0, 1, dot),
                ZV_SJ("相手⇒") + HorseList(e, 1, 6, dot)};
    case TrifectaForm::Box:
        return {Heading(ZV_SJ("3連単(ボックス) 計"), points), HorseList(e, 0, 4, ZV_SJ("－")), ""};
    case TrifectaForm::Formation:
        break;
    }
    return {Heading(ZV_SJ("3連単(ﾌｫｰﾒｰｼｮﾝ) 計"), points),
            ZV_SJ(" 1着　⇒") + HorseList(e, 0, 2, dot), ZV_SJ("2・3着⇒") + HorseList(e, 0, 6, dot)};
}

void Put(std::map<std::string, std::string>& panel, int firstLabel, Column column) {
    const std::string name = "lblKai";
    panel[name + std::to_string(firstLabel)] = std::move(column.heading);
    panel[name + std::to_string(firstLabel + 1)] = std::move(column.first);
    panel[name + std::to_string(firstLabel + 2)] = std::move(column.second);
}

// A code's horse numbers, each right-aligned in two characters, joined by "-", appended to `line`.
void appendEntry(std::string& line, std::string_view code, int horses) {
    // A code holds at most three horses: three numbers of up to 12 characters and two "-".
    char entry[3 * 13];
    char* end = entry;
    for (int i = 0; i < horses && i < 3; ++i) {
        if (i > 0)
            *end++ = '-';
        end = WriteSpacedTwoDigits(end, ToIntOrZero(code.substr(2 * static_cast<size_t>(i), 2)));
    }
    line.append(entry, end);
}

// Six entries to a line, two spaces between entries. The quinella block also puts two spaces
// after its last entry; a block whose last entry ends a line ends with an empty line.
void AddBlock(std::vector<std::string>& lines, const std::vector<std::string>& codes, int horses,
              bool spacesAfterLast) {
    // Six entries of two-character numbers and their separators, with the two spaces after each.
    const size_t lineSize = 6 * (3 * static_cast<size_t>(std::max(horses, 0)) + 1);
    std::string line;
    line.reserve(lineSize);
    for (size_t i = 0; i < codes.size(); ++i) {
        appendEntry(line, codes[i], horses);
        if ((i + 1) % 6 == 0) {
            lines.push_back(std::move(line));
            line.clear();
            line.reserve(lineSize);
        } else if (i + 1 < codes.size() || spacesAfterLast) {
            line += "  ";
        }
    }
    lines.push_back(std::move(line));
}

} // namespace

std::map<std::string, std::string> PicksPanelTexts(const PicksInput& input, int raceNumber) {
    if (!input.marksShown)
        return {};
    return PicksPanelTexts(input, GeneratePicks(input, raceNumber), raceNumber);
}

std::map<std::string, std::string> PicksPanelTexts(const PicksInput& input, const PickSet& picks,
                                                   int raceNumber) {
    std::map<std::string, std::string> panel;
    if (!input.marksShown)
        return panel;
    Put(panel, 0, QuinellaColumn(input, picks.quinella.size()));
    Put(panel, 5, TrioColumn(input, picks.trio.size()));
    if (HasTrifectaPicks(raceNumber))
        Put(panel, 10, TrifectaColumn(input, picks.trifecta.size()));
    return panel;
}

std::vector<std::string> PicksDetailLines(const PickSet& picks, int raceNumber) {
    if (picks.quinella.empty() || picks.quinella.front() == kEmptyPickCode)
        return {ZV_SJ("このレースの買い目はありません")};
    std::vector<std::string> lines;
    lines.push_back(Heading(ZV_SJ("[馬連] 計"), picks.quinella.size()));
    AddBlock(lines, picks.quinella, 2, true);
    lines.emplace_back();
    if (HasTrifectaPicks(raceNumber)) {
        lines.push_back(Heading(ZV_SJ("[3連単] 計"), picks.trifecta.size()));
        AddBlock(lines, picks.trifecta, 3, false);
    } else {
        lines.push_back(Heading(ZV_SJ("[3連複] 計"), picks.trio.size()));
        AddBlock(lines, picks.trio, 3, false);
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
