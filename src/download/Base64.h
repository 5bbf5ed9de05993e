#pragma once
// Standard Base64 (A-Z, a-z, 0-9, "+", "/", "=" padding, no line breaks), as the stored password
// and the basic credentials header use it.

#include <string>
#include <string_view>

namespace zv {

std::string Base64Encode(std::string_view bytes);

// Reads four characters into three bytes; "=" and every byte outside the alphabet are skipped,
// a lone character left at the end carries no whole byte and is dropped.
std::string Base64Decode(std::string_view text);

} // namespace zv
