/*
 * Splits ini text into lines that keep their byte offsets, then recognises section lines and key
 * lines on top of that split. SetIniValue walks the split lines through IniSectionOf, IniKeyValue
 * and SameIniName. It changes the file only by splicing the original text at those offsets, so
 * untouched lines keep their bytes and line ends.
 */
#include "dataset/IniText.h"

#include "dataset/TextHelpers.h"

#include <algorithm>

namespace zv {

// Only LF ends a line: a CR before it is trimmed from `text` but stays inside [begin, end). A
// trailing LF makes no empty last line, and an empty file gives no lines.
std::vector<IniLine> SplitIniLines(std::string_view file) {
    std::vector<IniLine> lines;
    size_t start = 0;
    while (start < file.size()) {
        const size_t lf = file.find('\n', start);
        const size_t stop = lf == std::string_view::npos ? file.size() : lf;
        std::string_view text = file.substr(start, stop - start);
        if (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
        const size_t end = lf == std::string_view::npos ? file.size() : lf + 1;
        lines.push_back({text, start, end});
        start = end;
    }
    return lines;
}

std::optional<std::string> IniSectionOf(std::string_view line) {
    const std::string trimmed = Trim(line);
    const size_t close = trimmed.find(']');
    // The close is the first "]" anywhere in the line, so "[a]x" names section "a" and "[]" names
    // an empty section.
    if (trimmed.size() < 2 || trimmed.front() != '[' || close == std::string::npos)
        return std::nullopt;
    return Trim(std::string_view(trimmed).substr(1, close - 1));
}

std::optional<std::pair<std::string, std::string>> IniKeyValue(std::string_view line) {
    const std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#' ||
        trimmed.front() == '[')
        return std::nullopt;
    // The name is taken from the untrimmed line and then trimmed, while the value keeps its
    // blanks: "k = v " gives " v ".
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    std::string name = Trim(line.substr(0, equals));
    if (name.empty())
        return std::nullopt;
    return std::make_pair(std::move(name), std::string(line.substr(equals + 1)));
}

bool SameIniName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // Only ASCII A to Z are folded, so other bytes, such as multibyte text, must match
        // exactly.
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

std::string LowerIniName(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return out;
}

std::string SetIniValue(std::string_view file, std::string_view section, std::string_view key,
                        std::optional<std::string_view> value, std::string_view lineEnd) {
    // Left empty for a removal, so splicing it in over the key's line deletes that line.
    const std::string keyLine =
        value ? std::string(key) + "=" + std::string(*value) + std::string(lineEnd) : "";
    bool inSection = false;
    std::optional<size_t> insertAt; // after the last non-blank line of the section
    for (const IniLine& line : SplitIniLines(file)) {
        if (const auto name = IniSectionOf(line.text)) {
            // Only the first section with a matching name is searched, and a repeat of it further
            // down is ignored.
            if (inSection)
                break;
            inSection = SameIniName(*name, section);
            // Pointing just past the header lets a key be added to a section that has no lines
            // yet.
            if (inSection)
                insertAt = line.end;
            continue;
        }
        if (!inSection)
            continue;
        // Only the first matching key line is replaced, and any later duplicates stay as they are.
        if (const auto entry = IniKeyValue(line.text); entry && SameIniName(entry->first, key))
            return std::string(file.substr(0, line.begin)) + keyLine +
                   std::string(file.substr(line.end));
        if (!Trim(line.text).empty())
            insertAt = line.end;
    }
    if (!value)
        return std::string(file);
    if (insertAt) {
        std::string head(file.substr(0, *insertAt));
        // A section whose last line is the file's final line without LF first gets `lineEnd`, so
        // the new key starts on a line of its own.
        if (!head.empty() && head.back() != '\n')
            head += lineEnd;
        return head + keyLine + std::string(file.substr(*insertAt));
    }
    std::string out(file);
    if (!out.empty() && out.back() != '\n')
        out += lineEnd;
    return out + "[" + std::string(section) + "]" + std::string(lineEnd) + keyLine;
}

} // namespace zv
