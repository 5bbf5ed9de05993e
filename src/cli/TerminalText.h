#pragma once
// Text from the data files on its way to a terminal: control bytes (NUL, ESC, CR …) would cut,
// hide or rewrite what the user reads, so they are shown as escapes instead.

#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace zv {

// UTF-8 text with every C0 control byte, DEL and C1 control character written as "\xNN"
// ("\u0085" for C1); a line feed stays when `keepLineFeeds` is set.
std::string TerminalSafe(std::string_view utf8, bool keepLineFeeds = false);

// A stream buffer that passes UTF-8 text on to `target` as TerminalSafe does, line feeds kept.
// The command's error stream writes through one, so that no message, whatever text of the data
// it quotes, can reach the terminal's control sequences.
// A notice of the core (CP932, lines parted by CR LF, as the window shows it in a message box)
// written as "zv-cli: " lines; an empty notice writes nothing.
void PrintNotice(std::ostream& err, const std::string& cp932Notice);

class TerminalSafeBuffer : public std::streambuf {
public:
    explicit TerminalSafeBuffer(std::streambuf* target) : target_(target) {}

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    std::streambuf* target_;
    bool afterC2_ = false; // the last byte was 0xC2, held back: a C1 character may follow
    bool put(std::string_view text);
};

} // namespace zv
