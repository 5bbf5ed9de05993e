/*
 * Splits the configuration text into sections of raw lines and answers lookups by section and key.
 * Parse walks the text once. It keeps sections in file order in sections_ and maps each
 * lower-cased name to its position in index_, so a repeated "[name]" adds its lines to the first
 * section of that name. Lines before the first header are dropped. Value and Lines both go through
 * Find, which lower-cases the name the same way. LoadServiceConfig reads the file in chunks and
 * gives up once it passes the size limit, before anything is parsed.
 */
#include "download/ServiceConfig.h"

#include "dataset/IniText.h"

#include <fstream>
#include <iterator>

namespace zv {
namespace {

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Only ASCII 'A' to 'Z' are folded, so "Price" matches "PRICE", while bytes of 0x80 and
        // above must be equal.
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

} // namespace

ServiceConfig ServiceConfig::Parse(std::string_view text) {
    ServiceConfig config;
    Section* current = nullptr;
    size_t start = 0;
    while (start < text.size()) {
        // CR LF, LF and a lone CR each end a line, as the string lists the file was made for read.
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        // "\r\n" is skipped as one line end, so it leaves no empty line between the CR and the LF.
        // When end is text.size(), start becomes size + 1 and the loop stops.
        start = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
        if (line.empty())
            continue;
        const size_t close = line.find(']');
        // A "]" anywhere in the line closes the name, and any text after it is ignored: "[OZZ] x"
        // opens "OZZ". A "[" without a "]" is kept as an ordinary line.
        if (line.front() == '[' && close != std::string_view::npos) {
            const std::string_view name = line.substr(1, close - 1);
            const auto [at, added] =
                config.index_.try_emplace(LowerIniName(name), config.sections_.size());
            // try_emplace keeps the first index for a duplicate name. current is taken only after
            // push_back, so a reallocation of sections_ cannot leave it dangling.
            if (added)
                config.sections_.push_back({std::string(name), {}});
            current = &config.sections_[at->second];
            continue;
        }
        if (current)
            current->lines.emplace_back(line);
    }
    return config;
}

const ServiceConfig::Section* ServiceConfig::Find(std::string_view name) const {
    const auto at = index_.find(LowerIniName(name));
    return at == index_.end() ? nullptr : &sections_[at->second];
}

bool ServiceConfig::HasSection(std::string_view section) const {
    return Find(section) != nullptr;
}

std::string ServiceConfig::Value(std::string_view section, std::string_view key) const {
    const Section* s = Find(section);
    if (!s)
        return {};
    for (const auto& line : s->lines) {
        const size_t eq = line.find('=');
        // The first matching line wins. The key is not trimmed, so "PRICE =1" does not match
        // "PRICE".
        if (eq != std::string::npos && SameName(std::string_view(line).substr(0, eq), key))
            return line.substr(eq + 1);
    }
    return {};
}

std::vector<std::string> ServiceConfig::Lines(std::string_view section) const {
    const Section* s = Find(section);
    return s ? s->lines : std::vector<std::string>{};
}

std::optional<ServiceConfig> LoadServiceConfig(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes;
    char buffer[65536];
    // A short last chunk makes read() fail but still leaves gcount() > 0, so those bytes are
    // appended. The size is checked after each chunk, so at most one 64 KiB chunk past the limit
    // is read before the file is refused.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.append(buffer, static_cast<size_t>(in.gcount()));
        if (bytes.size() > kServiceConfigMaxBytes)
            return std::nullopt;
    }
    return ServiceConfig::Parse(bytes);
}

} // namespace zv
