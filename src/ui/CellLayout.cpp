/*
 * Parses a grid cell's HTML from its CP932 bytes into lines of styled runs, then places those
 * lines in a cell rectangle for painting and link hit-testing. parseCellHtml splits the bytes into
 * text between tags, with entities decoded, and tag insides, and feeds both in order to a Parser.
 * The Parser keeps a colour stack, a bold depth, the current link, the paragraph alignment and a
 * pending line break. Each tag changes that state, and each piece of text becomes a run in the
 * current style, with a start column recorded for every character. placeCell turns columns into
 * positions. The PlacedRun values it returns point into `lines`, so the lines must outlive them.
 */
#include "ui/CellLayout.h"

#include "dataset/Cp932.h"
#include "ui/QtText.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace zv::ui {
namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char keeps bytes above 127 in the range std::tolower accepts.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The value of attribute `name` in a tag's inside text (`name` in lower case), quotes removed.
std::string attribute(std::string_view tag, std::string_view name) {
    const std::string lowered = lower(tag);
    // The position found in the lowered copy is used on `tag` itself; this works because lowering
    // keeps every byte in its place.
    const auto at = lowered.find(std::string(name) + "=");
    if (at == std::string::npos)
        return {};
    size_t pos = at + name.size() + 1;
    // A quoted value ends at the matching quote, or runs to the end of the tag when the quote is
    // never closed; an unquoted value ends at the next blank.
    if (pos < tag.size() && (tag[pos] == '"' || tag[pos] == '\'')) {
        const char quote = tag[pos++];
        const auto end = tag.find(quote, pos);
        return std::string(tag.substr(pos, end == std::string_view::npos ? end : end - pos));
    }
    const auto end = tag.find(' ', pos);
    return std::string(tag.substr(pos, end == std::string_view::npos ? end : end - pos));
}

// Holds the style state that tags change; `lines` starts with one empty line, so the current line
// always exists.
class Parser {
public:
    std::vector<CellLine> lines{1};

    void text(std::string_view bytes) {
        // A closing </p> only marks the break, so text after it starts a new line, while a
        // following <p> or <br> clears the mark itself instead of adding a second line.
        if (pendingBreak_) {
            newLine();
            pendingBreak_ = false;
        }
        CellLine& line = lines.back();
        if (line.runs.empty() || !sameStyle(line.runs.back()))
            line.runs.push_back(styledRun());
        CellRun& run = line.runs.back();
        // Every CP932 character, one or two bytes, is one UTF-16 unit: walk both in step.
        const QString converted = fromCp932(bytes);
        run.text += converted;
        run.columns.reserve(run.columns.size() + static_cast<size_t>(converted.size()));
        size_t byte = 0;
        for (qsizetype i = 0; i < converted.size(); ++i) {
            // A lead byte with a following byte counts as one two-byte character. Example: bytes
            // "A" then one two-byte character give columns 0 and 1, run width 3 and line width 3.
            const int width =
                byte + 1 < bytes.size() && isLeadByte(static_cast<unsigned char>(bytes[byte])) ? 2
                                                                                               : 1;
            run.columns.push_back(line.width);
            run.width += width;
            line.width += width;
            byte += static_cast<size_t>(width);
        }
    }

    void tag(std::string_view inside) {
        const std::string name = lower(inside.substr(0, inside.find(' ')));
        if (name == "br") {
            newLine();
            pendingBreak_ = false;
        } else if (name == "p") {
            // A <P> on a line that has no runs yet (such as at the start) reuses that line instead
            // of leaving an empty one above it.
            if (!lines.back().runs.empty())
                newLine();
            pendingBreak_ = false;
            const std::string align = lower(attribute(inside, "align"));
            alignment_ = align == "center"  ? Qt::AlignHCenter
                         : align == "right" ? Qt::AlignRight
                                            : Qt::AlignLeft;
            lines.back().alignment = alignment_;
        } else if (name == "/p") {
            alignment_ = Qt::AlignLeft;
            pendingBreak_ = true;
        } else if (name == "font") {
            const QColor colour(QString::fromStdString(attribute(inside, "color")));
            // An invalid colour pushes the current one again, so every </FONT> pops exactly what
            // its <FONT> pushed.
            colours_.push_back(colour.isValid() ? colour : currentColour());
        } else if (name == "/font") {
            if (!colours_.empty())
                colours_.pop_back();
        } else if (name == "b") {
            ++bold_;
        } else if (name == "/b") {
            // Bold is a nesting count; a stray </B> cannot take it below zero.
            bold_ = std::max(0, bold_ - 1);
        } else if (name == "a") {
            href_ = QString::fromStdString(attribute(inside, "href"));
        } else if (name == "/a") {
            href_.clear();
        }
    }

private:
    std::vector<QColor> colours_;
    int bold_ = 0;
    QString href_;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    bool pendingBreak_ = false;

    QColor currentColour() const { return colours_.empty() ? QColor() : colours_.back(); }
    void newLine() {
        // A new line takes the current alignment; after </p> that is left.
        lines.emplace_back();
        lines.back().alignment = alignment_;
    }
    bool sameStyle(const CellRun& run) const {
        return run.colour == currentColour() && run.bold == (bold_ > 0) && run.href == href_;
    }
    CellRun styledRun() const {
        CellRun run;
        run.colour = currentColour();
        run.bold = bold_ > 0;
        run.href = href_;
        return run;
    }
};

// Text between tags with the entities the core writes for data ("&amp;", "&lt;", "&gt;")
// turned back into their characters; any other "&" stays as it is.
std::string decodeEntities(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            const std::string_view rest = text.substr(i);
            if (rest.starts_with("&amp;")) {
                out += '&';
                // The skip is one less than the entity length, because the loop's own ++i moves
                // past the last character.
                i += 4;
                continue;
            }
            if (rest.starts_with("&lt;") || rest.starts_with("&gt;")) {
                out += rest[1] == 'l' ? '<' : '>';
                i += 3;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

} // namespace

std::vector<CellLine> parseCellHtml(std::string_view cp932) {
    Parser parser;
    size_t pos = 0;
    while (pos < cp932.size()) {
        // Tags are ASCII; '<' and '>' never occur as the second byte of a CP932 character.
        const auto open = cp932.find('<', pos);
        if (open == std::string_view::npos) {
            parser.text(decodeEntities(cp932.substr(pos)));
            break;
        }
        if (open > pos)
            parser.text(decodeEntities(cp932.substr(pos, open - pos)));
        const auto close = cp932.find('>', open);
        if (close == std::string_view::npos) {
            // An unclosed '<' and everything after it are kept as plain text.
            parser.text(decodeEntities(cp932.substr(open)));
            break;
        }
        parser.tag(cp932.substr(open + 1, close - open - 1));
        pos = close + 1;
    }
    return parser.lines;
}

std::vector<PlacedRun> placeCell(const std::vector<CellLine>& lines, const QRectF& cell,
                                 double columnWidth, int lineHeight, double ascent) {
    std::vector<PlacedRun> placed;
    const double textHeight = static_cast<double>(lineHeight) * static_cast<double>(lines.size());
    // The block is centred vertically. Example: a cell 40 high with 2 lines of 16 starts 4 below
    // the cell top. Text taller than the cell starts above the cell.
    double top = cell.top() + (cell.height() - textHeight) / 2.0;
    constexpr double margin = 1.0;
    for (const CellLine& line : lines) {
        const double width = columnWidth * line.width;
        double left = cell.left() + margin;
        // Left and right alignment keep a 1-unit margin from the cell edge; centring ignores the
        // margin.
        if (line.alignment & Qt::AlignHCenter)
            left = cell.left() + (cell.width() - width) / 2.0;
        else if (line.alignment & Qt::AlignRight)
            left = cell.right() - margin - width;
        for (const CellRun& run : line.runs) {
            // Runs without text are skipped, because columns.front() needs at least one character.
            if (run.text.isEmpty())
                continue;
            const double x = left + columnWidth * run.columns.front();
            placed.push_back({&run, QPointF(x, top + ascent),
                              QRectF(x, top, columnWidth * run.width, lineHeight)});
        }
        top += lineHeight;
    }
    return placed;
}

QString linkAt(const std::vector<PlacedRun>& placed, const QPointF& point) {
    for (const PlacedRun& piece : placed) {
        // Returns the link of the first linked run whose box contains the point, in placement
        // order.
        if (!piece.run->href.isEmpty() && piece.bounds.contains(point))
            return piece.run->href;
    }
    return {};
}

} // namespace zv::ui
