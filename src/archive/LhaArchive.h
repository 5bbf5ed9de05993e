#pragma once
// Reading LHA archives (".lzh") held in memory, on liblhasa. Every header field is treated as
// hostile: member sizes are capped, every member's length and CRC are checked here (liblhasa
// returns damaged data without complaint), and the end of the archive is checked byte for byte
// (liblhasa reports a damaged or truncated header as a clean end of the archive).

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// An extraction error as the user sees it: a number and a CP932 message.
struct ArchiveError {
    int number = 0;
    std::string message;
};

// The error numbers.
enum ArchiveErrorNumber : int {
    kArchiveCannotOpen = 1,  // the archive file cannot be read
    kArchiveDamaged = 2,     // a damaged or truncated header, or bytes after the end mark
    kArchiveCrcError = 3,    // a member's data does not match its CRC
    kArchiveTruncated = 4,   // a member's data ends early
    kArchiveUnsafeName = 5,  // a member name that reaches outside the target folder
    kArchiveTooLarge = 6,    // a member or the archive beyond the size limits
    kArchiveCannotWrite = 7, // a file cannot be written or moved into place
    kArchiveUnsupported = 8, // a compression method or member kind that is not extracted
};

// Limits against hostile headers: a race day's largest file is a few megabytes.
inline constexpr std::size_t kMaxArchiveBytes = 64u << 20;
inline constexpr std::size_t kMaxMemberBytes = 64u << 20;
inline constexpr std::size_t kMaxExtractedBytes = 128u << 20;
inline constexpr std::size_t kMaxMembers = 1000;

// " (上限 64MB)": the archive size limit as the user is told it (CP932).
std::string ArchiveLimitText();

// Whether the bytes begin as an LHA member header does (a method such as "-lh5-" at byte 2): a
// file that does not is no archive at all; one that does but will not list is damaged.
bool LooksLikeLhaArchive(std::string_view bytes);

struct ArchiveMember {
    std::string directory; // as stored, '/' separators; empty when none
    std::string fileName;  // as stored
    std::string bytes;     // the member's content; filled by DecodeArchive only
};

struct DecodedArchive {
    std::vector<ArchiveMember> members; // file members that decoded whole, in archive order
    std::vector<ArchiveError> errors;   // empty when the whole archive is sound
};

// The file members of an archive in archive order (names only; directories are not listed).
// Reading stops at the first header that does not decode.
std::vector<ArchiveMember> ListArchive(std::string_view archive);

// Decodes every file member. Progress is the percentage of the archive's bytes read so far.
// Directory entries are skipped; symbolic links and unknown compression methods are errors.
DecodedArchive DecodeArchive(std::string_view archive,
                             const std::function<void(int percent)>& progress = {});

} // namespace zv
