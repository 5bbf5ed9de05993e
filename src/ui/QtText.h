#pragma once
// The GUI's side of the CP932 boundary: core texts become QString only when they are drawn.

#include <QString>
#include <string>
#include <string_view>

namespace zv::ui {

// CP932 bytes of the core as a QString for drawing.
QString fromCp932(std::string_view cp932);

// A QString (file name, user input) as CP932 bytes for the core.
std::string toCp932(const QString& text);

// File system paths keep the file system's encoding on their way to and from the core.
std::string toPathBytes(const QString& path);
QString fromPathBytes(const std::string& path);

} // namespace zv::ui
