#pragma once
// The service configuration file "settei.txt": ini-style CP932 text. A line "[name]" opens a
// section; the lines after it are key=value lines. Section and key names compare without regard
// to (ASCII) case, a value is everything after the first "=", and nothing else is trimmed, quoted
// or commented; CR LF, LF and a lone CR end lines. "FILE=" lines are kept whole and in order, since
// a section may repeat that key.

#include "dataset/Result.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zv {

class ServiceConfig {
public:
    // Any bytes give a configuration; lines that are neither a section nor key=value are ignored.
    static ServiceConfig Parse(std::string_view text);

    bool HasSection(std::string_view section) const;
    // The first value of the key in the section; empty when either is missing.
    std::string Value(std::string_view section, std::string_view key) const;
    // Every line of the section in order (blank lines left out), as the file holds it.
    std::vector<std::string> Lines(std::string_view section) const;

private:
    struct Section {
        std::string name;
        std::vector<std::string> lines;
    };
    const Section* Find(std::string_view name) const;
    std::vector<Section> sections_;
    // Each section by its name in lower case: a file of many sections is read in linear time.
    std::unordered_map<std::string, size_t> index_;
};

// Files larger than this are not a configuration file of the service.
inline constexpr size_t kServiceConfigMaxBytes = 4 * 1024 * 1024;

// Reads the file; nullopt when it cannot be read or is larger than kServiceConfigMaxBytes.
std::optional<ServiceConfig> LoadServiceConfig(const std::string& path);

} // namespace zv
