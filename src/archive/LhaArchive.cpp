#include "archive/LhaArchive.h"

#include "archive/Crc16.h"
#include "archive/MemberNames.h"
#include "dataset/Cp932.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <lhasa.h>
#include <memory>

namespace zv {
namespace {

// The archive bytes as liblhasa's input stream, counting where each read starts so that the end
// of the archive can be checked.
struct MemoryStream {
    std::string_view bytes;
    std::size_t offset = 0;
    bool inHeader = false;              // reads now belong to a member header
    std::size_t headerStart = SIZE_MAX; // where the current header's first read started
};

int streamRead(void* handle, void* buf, std::size_t len) {
    auto* s = static_cast<MemoryStream*>(handle);
    if (s->inHeader && s->headerStart == SIZE_MAX)
        s->headerStart = s->offset;
    const std::size_t n =
        std::min({len, s->bytes.size() - s->offset, static_cast<std::size_t>(INT_MAX)});
    if (n > 0)
        std::memcpy(buf, s->bytes.data() + s->offset, n);
    s->offset += n;
    return static_cast<int>(n);
}

int streamSkip(void* handle, std::size_t bytes) {
    auto* s = static_cast<MemoryStream*>(handle);
    if (bytes > s->bytes.size() - s->offset) {
        s->offset = s->bytes.size();
        return 0;
    }
    s->offset += bytes;
    return 1;
}

const LHAInputStreamType kStreamType = {streamRead, streamSkip, nullptr};

struct ReaderDeleter {
    void operator()(LHAReader* r) const { lha_reader_free(r); }
};
struct StreamDeleter {
    void operator()(LHAInputStream* s) const { lha_input_stream_free(s); }
};

// One pass over an archive: owns the stream and the reader.
class Reader {
public:
    explicit Reader(std::string_view archive) {
        stream_.bytes = archive;
        input_.reset(lha_input_stream_new(&kStreamType, &stream_));
        if (input_)
            reader_.reset(lha_reader_new(input_.get()));
        if (reader_)
            lha_reader_set_dir_policy(reader_.get(), LHA_READER_DIR_PLAIN);
    }

    LHAFileHeader* next() {
        if (!reader_)
            return nullptr;
        stream_.inHeader = true;
        stream_.headerStart = SIZE_MAX;
        LHAFileHeader* header = lha_reader_next_file(reader_.get());
        stream_.inHeader = false;
        return header;
    }

    std::size_t read(void* buf, std::size_t len) {
        return lha_reader_read(reader_.get(), buf, len);
    }

    // True when the last header read found the end mark: a 0 byte, followed by nothing but the
    // padding some archivers add (0 or 0x1A). A missing end mark, a header cut short or one that
    // did not decode (liblhasa reports all of these as the end) is damage.
    bool endIsClean() const {
        const std::string_view b = stream_.bytes;
        const std::size_t start = stream_.headerStart;
        if (start >= b.size() || b[start] != 0)
            return false;
        return std::all_of(b.begin() + static_cast<std::ptrdiff_t>(start), b.end(),
                           [](char c) { return c == 0 || c == 0x1A; });
    }

    int percent() const {
        if (stream_.bytes.empty())
            return 100;
        return static_cast<int>(static_cast<unsigned long long>(stream_.offset) * 100 /
                                stream_.bytes.size());
    }

private:
    MemoryStream stream_;
    std::unique_ptr<LHAInputStream, StreamDeleter> input_;
    std::unique_ptr<LHAReader, ReaderDeleter> reader_;
};

std::string text(const char* s) {
    return s ? std::string(s) : std::string();
}

bool isDirectoryEntry(const LHAFileHeader& h) {
    return std::strncmp(h.compress_method, LHA_COMPRESS_TYPE_DIR, 5) == 0;
}

std::string displayName(const ArchiveMember& m) {
    return PrintableMemberName(m.directory + m.fileName);
}

ArchiveError memberError(int number, const ArchiveMember& m, const char* what) {
    return {number, displayName(m) + toCp932(what)};
}

ArchiveError unsafeNameError(const ArchiveMember& m) {
    return memberError(kArchiveUnsafeName, m, ": 安全でないファイル名のため展開しません");
}

ArchiveError damagedError() {
    // What to do about it follows in the import's message, for every fault alike.
    return {kArchiveDamaged, ZV_SJ("書庫ファイルが壊れているか、途中で切れています")};
}

// The member's name as its header stores it; liblhasa's cleaned name when the raw header holds
// none that can be read (then the name is judged as liblhasa gives it).
ArchiveMember storedMember(const LHAFileHeader& h, bool* link = nullptr) {
    const std::string_view raw(reinterpret_cast<const char*>(h.raw_data), h.raw_data_len);
    if (auto stored = ReadStoredMemberName(raw)) {
        if (link)
            *link = stored->link;
        return {std::move(stored->directory), std::move(stored->fileName), {}};
    }
    return {text(h.path), text(h.filename), {}};
}

bool canDecode(const LHAFileHeader& h) {
    char method[6];
    std::memcpy(method, h.compress_method, 5);
    method[5] = '\0';
    return lha_decoder_for_name(method) != nullptr;
}

} // namespace

std::string ArchiveLimitText() {
    return ZV_SJ(" (上限 ") + std::to_string(kMaxArchiveBytes >> 20) + "MB)";
}

bool LooksLikeLhaArchive(std::string_view bytes) {
    return bytes.size() >= 7 && bytes[2] == '-' && bytes[3] == 'l' && bytes[6] == '-';
}

std::vector<ArchiveMember> ListArchive(std::string_view archive) {
    std::vector<ArchiveMember> members;
    Reader reader(archive);
    while (members.size() < kMaxMembers) {
        LHAFileHeader* h = reader.next();
        if (!h)
            break;
        if (isDirectoryEntry(*h))
            continue;
        members.push_back(storedMember(*h));
    }
    return members;
}

DecodedArchive DecodeArchive(std::string_view archive,
                             const std::function<void(int percent)>& progress) {
    DecodedArchive out;
    auto report = [&](int percent) {
        if (progress)
            progress(percent);
    };
    if (archive.size() > kMaxArchiveBytes) {
        out.errors.push_back(
            {kArchiveTooLarge, ZV_SJ("書庫ファイルが大きすぎます") + ArchiveLimitText()});
        return out;
    }
    Reader reader(archive);
    std::size_t total = 0;
    std::size_t entries = 0;
    std::string buffer(64 * 1024, '\0');
    report(0);
    for (;;) {
        LHAFileHeader* h = reader.next();
        if (!h) {
            if (!reader.endIsClean())
                out.errors.push_back(damagedError());
            break;
        }
        if (++entries > kMaxMembers) {
            out.errors.push_back({kArchiveTooLarge, ZV_SJ("書庫ファイルのメンバーが多すぎます")});
            break;
        }
        bool link = false;
        ArchiveMember member = storedMember(*h, &link);
        // A link (which liblhasa passes over at level 0) is said, not skipped.
        if (h->symlink_target != nullptr || link) {
            out.errors.push_back(
                memberError(kArchiveUnsupported, member, ": シンボリックリンクは展開できません"));
            continue;
        }
        // A folder entry writes nothing, but a name that reaches outside is refused all the same.
        if (isDirectoryEntry(*h)) {
            if (!IsSafeMemberFolder(member.directory + member.fileName))
                out.errors.push_back(unsafeNameError(member));
            continue;
        }
        if (!SafeMemberFileName(member.directory, member.fileName)) {
            out.errors.push_back(unsafeNameError(member));
            continue;
        }
        if (!canDecode(*h)) {
            out.errors.push_back(
                memberError(kArchiveUnsupported, member, ": 展開できない圧縮形式です"));
            continue;
        }
        if (h->length > kMaxMemberBytes || total + h->length > kMaxExtractedBytes) {
            out.errors.push_back(
                memberError(kArchiveTooLarge, member, ": 大きすぎるため展開できません"));
            break;
        }
        const std::size_t expected = h->length;
        const std::uint16_t crc = h->crc;
        member.bytes.reserve(std::min<std::size_t>(expected, 1u << 20));
        for (;;) {
            const std::size_t want = std::min(buffer.size(), expected - member.bytes.size() + 1);
            const std::size_t n = reader.read(buffer.data(), want);
            if (n == 0)
                break;
            member.bytes.append(buffer.data(), n);
            report(reader.percent());
            if (member.bytes.size() > expected)
                break;
        }
        if (member.bytes.size() != expected) {
            out.errors.push_back(
                memberError(kArchiveTruncated, member, ": データが途中で切れています"));
            continue;
        }
        if (LhaCrc16(member.bytes) != crc) {
            out.errors.push_back(memberError(kArchiveCrcError, member, ": CRCエラー"));
            continue;
        }
        total += member.bytes.size();
        out.members.push_back(std::move(member));
    }
    report(100);
    return out;
}

} // namespace zv
