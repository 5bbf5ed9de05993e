/*
 * Builds the terminal text of one evaluated race: a header with the two title lines, the pattern
 * and the front-runner count, a column heading, one fixed-width row per runner, the GAP horses
 * and, when marks are shown, the picks' detail lines. The text is assembled in CP932 in a
 * TextBuffer, where a width in bytes is a width in terminal columns, and is turned into UTF-8 and
 * escaped only at the end.
 */
#include "cli/RaceText.h"

#include "cli/TerminalText.h"
#include "dataset/Cp932.h"
#include "dataset/TextBuffer.h"
#include "dataset/TextHelpers.h"
#include "eval/EvaluateRace.h"

namespace zv {
namespace {

const std::string& patternName(Pattern pattern) {
    // Built on the first call, so each name is converted to CP932 once; index 0 holds "-", the
    // text for any pattern value outside 0–4.
    static const std::string names[] = {
        "-", toCp932(PatternName(Pattern::Favourite)), toCp932(PatternName(Pattern::Expected)),
        toCp932(PatternName(Pattern::Upset)), toCp932(PatternName(Pattern::LongShot))};
    const int number = static_cast<int>(pattern);
    return names[number >= 0 && number <= 4 ? number : 0];
}

// The race's words, in CP932 like the data they stand among (converted once).
struct Words {
    std::string pattern = toCp932("パターン: ");
    std::string frontRunners = toCp932("   逃げ馬: ");
    std::string columns =
        toCp932("  馬 馬名                 R指数(順) O指数(順) ZV   印 オッズ  脚質  距離\n");
};
// One Words for the process, built on first use, so every race reuses the converted texts.
const Words& words() {
    static const Words kWords;
    return kWords;
}

// Pads only the bytes this call appended, counted from `start`, to `width`; text already in the
// buffer is left as it is.
void appendPadLeft(TextBuffer& text, std::string_view value, size_t width) {
    const size_t start = text.Size();
    text.Append(value);
    text.PadLeftFrom(start, width);
}

void appendPadLeft(TextBuffer& text, int value, size_t width) {
    const size_t start = text.Size();
    text.AppendInt(value);
    text.PadLeftFrom(start, width);
}

// An index in a 3-column field, then its rank in brackets in a 2-column field: index 57 and rank 3
// take 3 + 2 + 2 + 1 = 8 columns.
void appendRankCell(TextBuffer& text, int index, int rank) {
    appendPadLeft(text, index, 3);
    text.Append(" (");
    appendPadLeft(text, rank, 2);
    text.Append(')');
}

// CP932 text cut to a width in bytes, which is its width in terminal columns, without parting a
// character, and padded with blanks to it.
void appendCut(TextBuffer& text, std::string_view cp932, size_t width) {
    // Takes whole characters while they fit: with width 4, an ASCII byte and two double-byte
    // characters reach 1, then 3, then 5 > 4, so 3 bytes are kept and one blank is added.
    size_t bytes = 0;
    while (bytes < cp932.size()) {
        const size_t w = isLeadByte(static_cast<unsigned char>(cp932[bytes])) ? 2 : 1;
        if (bytes + w > width)
            break;
        bytes += w;
    }
    const size_t start = text.Size();
    text.Append(cp932.substr(0, bytes));
    text.PadRightFrom(start, width);
}

} // namespace

void AppendRaceText(std::string& out, const RaceDay& day, const RaceView& view) {
    const RaceEvaluation& ev = view.evaluation;
    // at() throws std::out_of_range when raceIndex has no header.
    const RaceHeader& h = day.headers.at(static_cast<size_t>(view.raceIndex));
    const Words& w = words();
    TextBuffer text(4096);
    text.Append('[');
    text.AppendInt(view.raceIndex);
    text.Append("] ");
    text.Append(h.titleLine1);
    text.Append("\n    ");
    text.Append(h.titleLine2);
    text.Append("\n    ");
    text.Append(w.pattern);
    text.Append(ev.marksShown ? std::string_view(patternName(ev.pattern)) : "-");
    text.Append(w.frontRunners);
    text.AppendInt(ev.frontRunnerCount);
    text.Append('\n');
    text.Append(w.columns);
    // Horse numbers are the entries' positions counted from 1, not numbers read from the data, and
    // the same number selects the runner's mark.
    for (size_t k = 0; k < ev.entries.size(); ++k) {
        const RunnerEvaluation& e = ev.entries[k];
        const int number = static_cast<int>(k) + 1;
        text.Append("  ");
        appendPadLeft(text, number, 2);
        text.Append(' ');
        appendCut(text, e.horseName, 20);
        text.Append(' ');
        appendRankCell(text, e.rIndex, e.ratingRank);
        text.Append("  ");
        appendRankCell(text, e.oIndex, e.oddsRank);
        text.Append("  ");
        appendPadLeft(text, e.zvIndex, 3);
        text.Append("  ");
        appendCut(text, MarkText(MarkPosition(ev, number)), 2);
        text.Append(' ');
        appendPadLeft(text, e.oddsText, 6);
        text.Append("  ");
        appendCut(text, e.runningStyle, 4);
        text.Append("  ");
        text.Append(e.distanceChange);
        text.Append('\n');
    }
    // Empty GAP entries are skipped, so each printed GAP line carries a name.
    for (const std::string& gap : ev.gapHorses) {
        if (gap.empty())
            continue;
        text.Append("    GAP: ");
        text.Append(gap);
        text.Append('\n');
    }
    if (ev.marksShown) {
        for (const std::string& line : view.picksDetail) {
            text.Append("    ");
            text.Append(line);
            text.Append('\n');
        }
    }
    // Names and texts come from the data files as they are.
    out += TerminalSafe(fromCp932(text.View()), true);
    out += '\n';
}

} // namespace zv
