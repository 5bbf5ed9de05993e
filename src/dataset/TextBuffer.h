#pragma once
// Text written into a buffer made large enough at the start: every append is a bounds check and
// a copy, inline. The past-run cells are a few dozen small appends each, three to a runner, and
// the JSON output some tens of thousands of short lines; std::string's out-of-line append was
// the larger part of the cost of both.

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

namespace zv {

// Copies n <= 16 bytes. Most copies of text are a few bytes: two fixed-size copies that may
// overlap cost less than a call to memcpy.
[[gnu::always_inline]] inline void CopyShort(char* to, const char* from, size_t n) {
    if (n >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n > 0) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
}

// Copies 16 < n <= 32 bytes the same way: the markup of a cell (a colour tag, a centred
// paragraph) is mostly this long, and a call to memcpy cost more than the copy.
[[gnu::always_inline]] inline void CopyMedium(char* to, const char* from, size_t n) {
    std::memcpy(to, from, 16);
    std::memcpy(to + n - 16, from + n - 16, 16);
}

// Copies n > 32 bytes. Out of line: inlined into a caller appending a field known to be short,
// GCC warns of this copy (which then never runs) as one of a huge size.
[[gnu::noinline]] inline void CopyLong(char* to, const char* from, size_t n) {
    std::memcpy(to, from, n);
}

// Writes into room reserved beforehand (TextBuffer::Reserve) through a pointer of its own. A
// buffer's appends reload its size after every byte stored, since a char store may alias the
// buffer itself; a cursor that is a local variable stays in a register. The caller reserves room
// for everything it writes and counts what was written with At().
class TextCursor {
public:
    explicit TextCursor(char* at) : at_(at) {}

    char* At() const { return at_; }

    [[gnu::always_inline]] void Put(std::string_view s) {
        const size_t n = s.size();
        if (n <= 16)
            CopyShort(at_, s.data(), n);
        else if (n <= 32)
            CopyMedium(at_, s.data(), n);
        else
            CopyLong(at_, s.data(), n);
        at_ += n;
    }
    template <size_t N> [[gnu::always_inline]] void Put(const char (&literal)[N]) {
        std::memcpy(at_, literal, N - 1);
        at_ += N - 1;
    }
    [[gnu::always_inline]] void Put(char c) { *at_++ = c; }
    // At most kIntRoom bytes.
    void PutInt(int n) {
        // The numbers of the cells are mostly one or two digits: those without a call.
        if (n >= 0 && n < 100) {
            at_[0] = static_cast<char>('0' + (n < 10 ? n : n / 10));
            at_[1] = static_cast<char>('0' + n % 10);
            at_ += n < 10 ? 1 : 2;
            return;
        }
        at_ = std::to_chars(at_, at_ + kIntRoom, n).ptr;
    }
    static constexpr size_t kIntRoom = 11; // "-2147483648"

    // Pads what was written from `start` on with blanks after it to `width` bytes (never cuts).
    // A width up to 16 is padded with one fixed-size copy, which may write up to kPadSlack bytes
    // beyond the padded end: room for them is reserved with the rest.
    void PadRightFrom(const char* start, size_t width) {
        const size_t written = static_cast<size_t>(at_ - start);
        if (width <= kPadSlack) {
            std::memcpy(at_, "                ", kPadSlack);
            at_ += width > written ? width - written : 0;
            return;
        }
        while (static_cast<size_t>(at_ - start) < width)
            *at_++ = ' ';
    }
    static constexpr size_t kPadSlack = 16;
    // The same with the blanks before it, with the same slack: up to 16 bytes are moved by a
    // fixed-size copy (and read from `start`), where calls to memmove and memset cost more than
    // the few bytes they move.
    void PadLeftFrom(char* start, size_t width) {
        const size_t written = static_cast<size_t>(at_ - start);
        if (written >= width)
            return;
        const size_t blanks = width - written;
        if (width <= kPadSlack) {
            char moved[kPadSlack];
            std::memcpy(moved, start, kPadSlack);
            std::memcpy(start, "                ", kPadSlack);
            std::memcpy(start + blanks, moved, kPadSlack);
        } else {
            std::memmove(start + blanks, start, written);
            std::memset(start, ' ', blanks);
        }
        at_ += blanks;
    }

private:
    char* at_;
};

class TextBuffer {
public:
    explicit TextBuffer(size_t room) { text_.resize(room); }

    [[gnu::always_inline]] void Append(std::string_view s) {
        TextCursor(Reserve(s.size())).Put(s);
        size_ += s.size();
    }
    // A literal's length is known here, so its copy is a move or two instead of a call.
    template <size_t N> [[gnu::always_inline]] void Append(const char (&literal)[N]) {
        TextCursor(Reserve(N - 1)).Put(literal);
        size_ += N - 1;
    }
    [[gnu::always_inline]] void Append(char c) {
        if (size_ == text_.size())
            grow(1);
        text_[size_++] = c;
    }
    void AppendInt(int n) {
        TextCursor at(Reserve(TextCursor::kIntRoom));
        at.PutInt(n);
        Commit(at);
    }

    // Room for `n` more bytes at the end, to be written through the pointer and then counted
    // with Commit: for writers that copy a fixed size and keep only part of it.
    [[gnu::always_inline]] char* Reserve(size_t n) {
        if (n > text_.size() - size_)
            grow(n);
        return text_.data() + size_;
    }
    void Commit(size_t n) { size_ += n; }
    // Counts what a cursor wrote into room reserved here.
    void Commit(const TextCursor& cursor) {
        size_ = static_cast<size_t>(cursor.At() - text_.data());
    }

    size_t Size() const { return size_; }
    std::string_view View() const { return std::string_view(text_.data(), size_); }
    void Clear() { size_ = 0; }
    // What was written from `start` on.
    std::string_view From(size_t start) const {
        return std::string_view(text_.data() + start, size_ - start);
    }
    void Truncate(size_t size) { size_ = std::min(size, size_); }
    // Replaces what was written from `start` on.
    void ReplaceFrom(size_t start, std::string_view with) {
        const std::string copy(with); // `with` may be a view of this buffer
        Truncate(start);
        Append(copy);
    }
    // Pads what was written from `start` on with blanks after it to `width` bytes (never cuts).
    void PadRightFrom(size_t start, size_t width) {
        TextCursor at(Reserve(width + TextCursor::kPadSlack));
        at.PadRightFrom(text_.data() + start, width);
        Commit(at);
    }
    // The same with the blanks before it.
    void PadLeftFrom(size_t start, size_t width) {
        TextCursor at(Reserve(width + TextCursor::kPadSlack));
        at.PadLeftFrom(text_.data() + start, width);
        Commit(at);
    }

private:
    void grow(size_t extra) { text_.resize(std::max(text_.size() * 2, size_ + extra)); }

    std::string text_;
    size_t size_ = 0;
};

} // namespace zv
