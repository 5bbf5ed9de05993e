#pragma once
// The cipher of the password stored with the login data: AES-256 in ECB mode under a fixed key,
// every block on its own, padded with n bytes of value n, then Base64. It keeps a password from
// being read at a glance in the settings; it is not a protection against anyone with the program.

#include "dataset/Result.h"

#include <string>
#include <string_view>

namespace zv {

// The password's bytes enciphered and Base64-encoded; an empty password gives an empty text.
std::string EncipherPassword(std::string_view password);

// The stored text back to the password; its Base64 is read skipping "=" and any byte outside
// the alphabet. Fewer than 16 bytes after Base64 is the error
// "Rijndael: Input not valid - too short"; a last deciphered byte outside 1..16 gives an
// empty password without an error.
Result<std::string> DecipherPassword(std::string_view stored);

} // namespace zv
