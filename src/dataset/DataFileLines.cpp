#include "dataset/DataFileLines.h"

#include "dataset/Cp932.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace zv {
namespace {

namespace fs = std::filesystem;

constexpr size_t npos = std::string_view::npos;
constexpr size_t kPiece = size_t{1} << 16;

// Finds the line ends (CR or LF) of one piece of bytes. A byte-by-byte test, or find_first_of
// with its call per byte, was the largest cost of loading a day; memchr scans whole words, once
// for each of the two characters, and each hit is kept until the scan passes it.
class LineEndFinder {
public:
    LineEndFinder(std::string_view bytes, size_t from)
        : bytes_(bytes), cr_(find('\r', from)), lf_(find('\n', from)) {}

    // The position of the first CR or LF at or after `from`, or npos.
    size_t next(size_t from) {
        if (cr_ < from)
            cr_ = find('\r', from);
        if (lf_ < from)
            lf_ = find('\n', from);
        return std::min(cr_, lf_);
    }

private:
    std::string_view bytes_;
    size_t cr_; // the next CR found so far, npos when there is none
    size_t lf_;

    size_t find(char c, size_t from) const {
        if (from >= bytes_.size())
            return npos;
        const void* hit = std::memchr(bytes_.data() + from, c, bytes_.size() - from);
        return hit ? static_cast<size_t>(static_cast<const char*>(hit) - bytes_.data()) : npos;
    }
};

// Splits a file's bytes as they come. While lines are kept, every byte fed so far stands in one
// region (the mapped file, or the buffer it is read into) and a line is kept as its place there,
// so a line split between two reads needs no joining. Once the capacity is reached the later
// bytes only have their lines counted, and may come in pieces of their own: an oversized file
// costs no more memory than the lines it may hold. Empty last lines are stray line ends, not
// records: a header file ending in one extra CR LF would otherwise hold a race without a field.
class LineCollector {
public:
    explicit LineCollector(int capacity) : capacity_(static_cast<size_t>(std::max(capacity, 0))) {}

    // No later line can be kept.
    bool full() const { return spans_.size() + pendingEmpty_ >= capacity_; }

    // Splits region[from, region.size()), where the region holds every byte fed so far. Stops
    // where no later line can be kept and returns that place: the bytes from there on go to
    // count().
    size_t keep(std::string_view region, size_t from) {
        size_t i = skipLfOfCrLf(region, from);
        if (i != from)
            lineStart_ = i;
        fedEnd_ = region.size();
        LineEndFinder lineEnds(region, i);
        while (i < region.size() && !full()) {
            const size_t end = lineEnds.next(i);
            if (end == npos)
                return region.size(); // the line goes on in bytes still to come
            endLine(lineStart_, end);
            i = afterLineEnd(region, end);
            lineStart_ = i;
        }
        return i;
    }

    // Bytes after the place keep() stopped at, in order.
    void count(std::string_view piece) {
        counting_ = true;
        size_t i = skipLfOfCrLf(piece, 0);
        LineEndFinder lineEnds(piece, i);
        while (i < piece.size()) {
            const size_t end = lineEnds.next(i);
            if (end == npos) {
                open_ = true;
                return;
            }
            if (end > i)
                open_ = true;
            if (open_)
                storeLine({});
            else
                ++pendingEmpty_;
            open_ = false;
            i = afterLineEnd(piece, end);
        }
    }

    // Ends a last line without a line end.
    void finishInput() {
        if (counting_) {
            if (open_)
                storeLine({});
            open_ = false;
        } else if (fedEnd_ > lineStart_) {
            endLine(lineStart_, fedEnd_);
            lineStart_ = fedEnd_;
        }
    }

    // Where the line still open (its end not fed yet) begins in the region.
    size_t openLineStart() const { return lineStart_; }

    // The region now ends at `at`, inside the open line: the bytes after it were skipped, and the
    // bytes fed next follow the line's end. Called with more than kMaxDataLineLength bytes of the
    // line before `at`, so the line is still known to be over-long.
    void cutOpenLine(size_t at) { fedEnd_ = at; }

    // Where the last kept line ends: the bytes the kept lines need.
    size_t keptEnd() const { return keptEnd_; }
    int dropped() const { return dropped_; }
    int overlong() const { return overlong_; }
    int firstOverlongLine() const { return firstOverlong_; }

    // The kept lines, as views into `region` (the region fed, or a copy of its first keptEnd()
    // bytes).
    std::vector<std::string_view> lines(std::string_view region) const {
        std::vector<std::string_view> lines;
        lines.reserve(spans_.size());
        for (const Span& s : spans_)
            lines.push_back(s.length ? region.substr(s.start, s.length) : std::string_view());
        return lines;
    }

private:
    struct Span {
        size_t start = 0;
        size_t length = 0;
    };
    size_t capacity_;
    std::vector<Span> spans_;
    int dropped_ = 0;
    int overlong_ = 0;
    int firstOverlong_ = -1;
    size_t keptEnd_ = 0;
    size_t lineStart_ = 0;    // while keeping: where the current line begins in the region
    size_t fedEnd_ = 0;       // while keeping: the size of the region fed so far
    bool counting_ = false;   // count() has been fed
    bool open_ = false;       // while counting: the current line has bytes
    size_t pendingEmpty_ = 0; // empty lines that count only if a non-empty line follows
    bool afterCr_ = false;    // the last piece ended in a CR: a LF first in the next is its pair

    size_t skipLfOfCrLf(std::string_view bytes, size_t from) {
        if (!afterCr_ || from >= bytes.size())
            return from;
        afterCr_ = false;
        return bytes[from] == '\n' ? from + 1 : from;
    }
    size_t afterLineEnd(std::string_view bytes, size_t end) {
        size_t i = end + 1;
        if (bytes[end] == '\r') {
            if (i == bytes.size())
                afterCr_ = true;
            else if (bytes[i] == '\n')
                ++i;
        }
        return i;
    }
    void endLine(size_t start, size_t end) {
        if (end > start)
            storeLine({start, end - start});
        else
            ++pendingEmpty_;
    }
    // Stores a line that has bytes (kept or not), after the empty lines before it.
    void storeLine(Span line) {
        for (; pendingEmpty_ > 0; --pendingEmpty_)
            store({});
        store(line);
    }
    void store(Span line) {
        if (spans_.size() >= capacity_) {
            ++dropped_;
            return;
        }
        if (line.length > kMaxDataLineLength) {
            if (overlong_++ == 0)
                firstOverlong_ = static_cast<int>(spans_.size());
            line.length = kMaxDataLineLength;
        }
        spans_.push_back(line);
        if (line.length)
            keptEnd_ = line.start + line.length;
    }
};

Error unreadable(const fs::path& path, int error) {
    return Error{ErrorCode::IoError, ZV_SJ("ファイルを読み込めません: ") + path.string() + " (" +
                                         std::generic_category().message(error) + ")"};
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

// Reads up to `size` bytes; 0 at the end of the file, -1 (errno set) on an error.
ssize_t readSome(int fd, char* into, size_t size) {
    for (;;) {
        const ssize_t n = ::read(fd, into, size);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

// Reads past the rest of an over-long line, a piece at a time, into `scratch`. Returns the piece
// holding the line's end from that end on (empty at the end of the file), or nullopt on an error.
std::optional<std::string_view> skipRestOfLine(int fd, std::string& scratch) {
    scratch.resize(kPiece);
    for (;;) {
        const ssize_t n = readSome(fd, scratch.data(), scratch.size());
        if (n < 0)
            return std::nullopt;
        const std::string_view piece(scratch.data(), static_cast<size_t>(n));
        const size_t end = piece.find_first_of("\r\n");
        if (n == 0 || end != npos)
            return n == 0 ? std::string_view() : piece.substr(end);
    }
}

// Counts the lines of the rest of the file, a piece at a time.
bool countRest(int fd, LineCollector& collector) {
    std::string piece(kPiece, '\0');
    for (;;) {
        const ssize_t n = readSome(fd, piece.data(), piece.size());
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        collector.count(std::string_view(piece.data(), static_cast<size_t>(n)));
    }
}

// Bytes of our own holding a copy of `from`.
std::shared_ptr<const char[]> copyOf(std::string_view from) {
    std::shared_ptr<char[]> bytes(new char[std::max<size_t>(from.size(), 1)]);
    if (!from.empty()) // an empty view may have no bytes at all to copy from
        std::memcpy(bytes.get(), from.data(), from.size());
    return bytes;
}

DataFileLines linesIn(std::shared_ptr<const void> owner, std::string_view region,
                      const LineCollector& collector) {
    DataFileLines file;
    file.lines = LineList(std::move(owner), collector.lines(region));
    file.dropped = collector.dropped();
    file.overlong = collector.overlong();
    file.firstOverlongLine = collector.firstOverlongLine();
    return file;
}

// A day's file is a few megabytes at the capacities. A far larger one is oversized: it is read,
// not mapped (a mapping of what is only counted would count as the program's memory), a
// megabyte at a time while its lines are kept.
constexpr off_t kLargestDayFile = off_t{16} << 20;
constexpr size_t kOversizedFirstRead = size_t{1} << 20;

struct Unmap {
    size_t length;
    void operator()(const void* address) const { ::munmap(const_cast<void*>(address), length); }
};

// The lines of a mapped file; nullopt when the file system cannot map it.
std::optional<Result<DataFileLines>> mappedLines(int fd, size_t size, const fs::path& path,
                                                 int capacity) {
    // Populated at once: a fault per page of a day's files cost more than reading them.
    void* address = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (address == MAP_FAILED)
        return std::nullopt;
    std::shared_ptr<const void> mapping(address, Unmap{size});
    const std::string_view region(static_cast<const char*>(address), size);
    LineCollector collector(capacity);
    const size_t stop = collector.keep(region, 0);
    if (collector.full()) {
        collector.count(region.substr(stop));
        if (::lseek(fd, static_cast<off_t>(size), SEEK_SET) < 0 || !countRest(fd, collector))
            return Result<DataFileLines>(unreadable(path, errno ? errno : EIO));
    }
    collector.finishInput();
    return Result<DataFileLines>(linesIn(std::move(mapping), region, collector));
}

} // namespace

Result<DataFileLines> ReadDataFileLines(const fs::path& path, int capacity, FileAccess access) {
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return unreadable(path, errno);
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0)
        return unreadable(path, errno);
    if (access == FileAccess::Map && status.st_size > 0 && status.st_size <= kLargestDayFile)
        if (auto mapped =
                mappedLines(fd.get(), static_cast<size_t>(status.st_size), path, capacity))
            return std::move(*mapped);

    // Read into one buffer while lines are kept: a day's file at once (one byte more for the read
    // that finds its end), grown if the file grows while it is read.
    LineCollector collector(capacity);
    size_t size = status.st_size >= 0 && status.st_size <= kLargestDayFile
                      ? std::max(static_cast<size_t>(status.st_size) + 1, kPiece)
                      : kOversizedFirstRead;
    auto buffer = std::make_unique_for_overwrite<char[]>(size);
    size_t used = 0;
    size_t stop = 0;
    std::string scratch;
    auto makeRoom = [&](size_t needed) {
        while (size - used < needed) {
            auto larger = std::make_unique_for_overwrite<char[]>(size * 2);
            std::memcpy(larger.get(), buffer.get(), used);
            buffer = std::move(larger);
            size *= 2;
        }
    };
    while (!collector.full()) {
        makeRoom(1);
        const ssize_t n = readSome(fd.get(), buffer.get() + used, size - used);
        if (n < 0)
            return unreadable(path, errno);
        if (n == 0)
            break;
        used += static_cast<size_t>(n);
        stop = collector.keep(std::string_view(buffer.get(), used), stop);
        // An over-long line keeps one byte more than it may hold, to be known as over-long; the
        // rest is skipped up to its end and what follows its end is fed as if it came next.
        if (const size_t cut = collector.openLineStart() + kMaxDataLineLength + 1;
            !collector.full() && used > cut) {
            used = cut;
            collector.cutOpenLine(cut);
            const auto rest = skipRestOfLine(fd.get(), scratch);
            if (!rest)
                return unreadable(path, errno);
            if (!rest->empty()) { // at the end of the file there is nothing to copy from
                makeRoom(rest->size());
                std::memcpy(buffer.get() + used, rest->data(), rest->size());
                used += rest->size();
            }
            stop = collector.keep(std::string_view(buffer.get(), used), cut);
        }
    }
    if (collector.full()) {
        collector.count(std::string_view(buffer.get() + stop, used - stop));
        if (!countRest(fd.get(), collector))
            return unreadable(path, errno);
    }
    collector.finishInput();
    const std::string_view region(buffer.get(), used);
    // An oversized file leaves a buffer far larger than its kept lines.
    if (collector.keptEnd() + kPiece < size) {
        std::shared_ptr<const char[]> kept = copyOf(region.substr(0, collector.keptEnd()));
        return linesIn(kept, std::string_view(kept.get(), collector.keptEnd()), collector);
    }
    return linesIn(std::shared_ptr<const char[]>(std::move(buffer)), region, collector);
}

DataFileLines SplitDataFileLines(std::string_view bytes, int capacity) {
    LineCollector collector(capacity);
    const size_t stop = collector.keep(bytes, 0);
    if (collector.full())
        collector.count(bytes.substr(stop));
    collector.finishInput();
    std::shared_ptr<const char[]> kept = copyOf(bytes.substr(0, collector.keptEnd()));
    return linesIn(kept, std::string_view(kept.get(), collector.keptEnd()), collector);
}

} // namespace zv
