// The race grid's reader of the cells' HTML subset, over any bytes: every line's width is the sum
// of its runs, every character has its column. And the property the cells rely on: a data text
// escaped as the core escapes it, put inside a link, reads back as exactly that text, inside
// that link, on one line, whatever markup it holds.
#include "dataset/TextHelpers.h"
#include "ui/CellLayout.h"
#include "ui/QtText.h"

#include <cstdlib>
#include <string_view>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    for (const zv::ui::CellLine& line : zv::ui::parseCellHtml(bytes)) {
        int width = 0;
        for (const zv::ui::CellRun& run : line.runs) {
            check(static_cast<size_t>(run.text.size()) == run.columns.size());
            for (size_t i = 0; i < run.columns.size(); ++i)
                check(run.columns[i] >= width && run.columns[i] < width + run.width);
            width += run.width;
        }
        check(width == line.width);
    }

    const std::string cell = "<A HREF=\"7\">" + zv::EscapeCellText(bytes) + "</A>";
    const auto parsed = zv::ui::parseCellHtml(cell);
    check(parsed.size() == 1);
    QString text;
    for (const zv::ui::CellRun& run : parsed[0].runs) {
        check(run.href == QStringLiteral("7"));
        text += run.text;
    }
    check(text == zv::ui::fromCp932(bytes));
    return 0;
}
