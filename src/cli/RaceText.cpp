#include "cli/RaceText.h"

#include "cli/TerminalText.h"
#include "dataset/Cp932.h"
#include "dataset/TextHelpers.h"
#include "eval/EvaluateRace.h"

namespace zv {
namespace {

const std::string& patternName(Pattern pattern) {
    static const std::string names[] = {
        "-", toCp932(PatternName(Pattern::Favourite)), toCp932(PatternName(Pattern::Expected)),
        toCp932(PatternName(Pattern::Upset)), toCp932(PatternName(Pattern::LongShot))};
    const int number = static_cast<int>(pattern);
    return names[number >= 0 && number <= 4 ? number : 0];
}

std::string rankCell(int index, int rank) {
    return PadLeft(std::to_string(index), 3) + " (" + PadLeft(std::to_string(rank), 2) + ")";
}

// Pads CP932 text to a width in bytes, which is its width in terminal columns.
std::string cut(std::string_view text, size_t width) {
    std::string s;
    for (size_t i = 0; i < text.size();) {
        const size_t w = isLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
        if (s.size() + w > width)
            break;
        s.append(text.substr(i, w));
        i += w;
    }
    return PadRight(s, width);
}

} // namespace

void AppendRaceText(std::string& out, const RaceDay& day, const RaceView& view) {
    const RaceEvaluation& ev = view.evaluation;
    const RaceHeader& h = day.headers.at(static_cast<size_t>(view.raceIndex));
    std::string text;
    text += "[" + std::to_string(view.raceIndex) + "] " + h.titleLine1 + "\n";
    text += "    " + h.titleLine2 + "\n";
    text += "    " + toCp932("パターン: ") + (ev.marksShown ? patternName(ev.pattern) : "-") +
            toCp932("   逃げ馬: ") + std::to_string(ev.frontRunnerCount) + "\n";
    text += toCp932("  馬 馬名                 R指数(順) O指数(順) ZV   印 オッズ  脚質  距離\n");
    for (size_t k = 0; k < ev.entries.size(); ++k) {
        const RunnerEvaluation& e = ev.entries[k];
        const int number = static_cast<int>(k) + 1;
        text += "  " + SpacedTwoDigits(number) + " " + cut(e.horseName, 20) + " " +
                rankCell(e.rIndex, e.ratingRank) + "  " + rankCell(e.oIndex, e.oddsRank) + "  " +
                PadLeft(std::to_string(e.zvIndex), 3) + "  " +
                cut(MarkText(MarkPosition(ev, number)), 2) + " " + PadLeft(e.oddsText, 6) + "  " +
                cut(e.runningStyle, 4) + "  " + e.distanceChange + "\n";
    }
    for (const std::string& gap : ev.gapHorses)
        if (!gap.empty())
            text += "    GAP: " + gap + "\n";
    if (ev.marksShown && !view.picksDetail.empty()) {
        for (const std::string& line : view.picksDetail)
            text += "    " + line + "\n";
    }
    // Names and texts come from the data files as they are.
    out += TerminalSafe(fromCp932(text), true);
    out += '\n';
}

} // namespace zv
