#pragma once
// A streaming JSON writer: appends to a string as it is told, with no document tree. Its layout
// is that of nlohmann::json::dump(1) (one blank of indent per level, "key": value, empty
// containers as {} and []), and strings are escaped as nlohmann escapes UTF-8 text, so the
// output of zv-cli evaluate --json stays byte for byte what it was. Object keys are written in
// the order they are given: callers give them in byte order, as nlohmann's objects hold them.
// What is written collects in the writer's own buffer and reaches `out` at Flush() and when the
// writer is destroyed.

#include "dataset/TextBuffer.h"

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

class JsonWriter {
public:
    explicit JsonWriter(std::string& out) : out_(out) {}
    ~JsonWriter() { Flush(); }
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;

    // Appends what was written since the last flush to `out`.
    void Flush() {
        out_.append(buffer_.View());
        buffer_.Clear();
        ++flushes_;
    }
    // Writes what was written since the last flush to `stream` instead (no copy in `out`).
    void FlushTo(std::ostream& stream) {
        stream.write(buffer_.View().data(), static_cast<std::streamsize>(buffer_.Size()));
        buffer_.Clear();
        ++flushes_;
    }

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key(std::string_view name); // plain ASCII names
    void value(int v);
    void value(bool v);
    void value(double v, int decimals); // fixed notation, e.g. 0.3125 with 4 decimals
    void null();
    void text(std::string_view utf8);       // valid UTF-8
    void cp932Text(std::string_view cp932); // converted to UTF-8
    void member(std::string_view name, int v) { key(name), value(v); }
    void member(std::string_view name, bool v) { key(name), value(v); }
    void member(std::string_view name, double v, int decimals) { key(name), value(v, decimals); }
    void cp932Member(std::string_view name, std::string_view cp932) { key(name), cp932Text(cp932); }

    // A text a document holds twice (a runner's past run, in its entry and in its grid row) is
    // converted and escaped once: the first value tells where it stands, the second copies it
    // from there, or converts it afresh when the writer was flushed in between.
    struct Written {
        size_t offset = 0;
        size_t size = 0;
        unsigned flushes = 0;
    };
    Written cp932TextKept(std::string_view cp932);
    void cp932TextAgain(const Written& written, std::string_view cp932);

private:
    void beforeValue();
    void newLine(bool comma);     // and the indent of the open containers
    void deepNewLine(bool comma); // the same, more than 14 levels deep
    void writeQuoted(std::string_view text, bool fromCp932); // escaped (and converted), in quotes
    void appendEscape(unsigned char c);                      // one ASCII byte that must be escaped

    std::string& out_;
    TextBuffer buffer_{1 << 16};
    std::vector<char> open_; // per open container: has it an element yet?
    bool afterKey_ = false;
    unsigned flushes_ = 0;
};

} // namespace zv
