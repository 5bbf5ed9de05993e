#pragma once
// Texts the system writes for us (strerror, std::error_code::message, libcurl's and Firebird's
// error texts) are in the encoding of the user's locale: UTF-8 under ja_JP.UTF-8, EUC-JP under
// ja_JP.eucJP, ASCII under C. The core's messages are CP932, so such a text is converted once,
// where it enters a message; pasted in as it is, a Japanese reason reads as mojibake.

#include <string>
#include <string_view>
#include <system_error>

namespace zv {

// `text` from the encoding of the current locale (LC_CTYPE) to CP932. Characters CP932 cannot
// hold become "?"; bytes that are not text in the locale's encoding become "?" one by one.
std::string LocaleTextToCp932(std::string_view text);
// The same to UTF-8, for texts that go to the terminal or JSON as they are.
std::string LocaleTextToUtf8(std::string_view text);

// The system's reason for error number `errnum` (strerror, in the language of LC_MESSAGES), as
// CP932.
std::string SystemReason(int errnum);
// The same for an error code (std::filesystem and friends); its message is the system's text.
std::string SystemReason(const std::error_code& ec);

} // namespace zv
