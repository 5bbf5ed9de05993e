// Listing and extracting an archive must never crash, read out of bounds or let a member escape
// the target folder, whatever the bytes: a sound archive lists and decodes the same members, every
// decoded member is within the size limits, and every planned file name is a plain name.
#include "archive/ArchiveExtraction.h"
#include "archive/LhaArchive.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto listed = zv::ListArchive(bytes);
    if (listed.size() > zv::kMaxMembers)
        std::abort();
    int lastPercent = -1;
    const zv::DecodedArchive decoded = zv::DecodeArchive(bytes, [&](int percent) {
        if (percent < lastPercent || percent > 100)
            std::abort();
        lastPercent = percent;
    });
    size_t total = 0;
    for (const zv::ArchiveMember& m : decoded.members) {
        if (m.bytes.size() > zv::kMaxMemberBytes)
            std::abort();
        total += m.bytes.size();
    }
    if (total > zv::kMaxExtractedBytes)
        std::abort();
    if (decoded.errors.empty()) {
        if (decoded.members.size() != listed.size())
            std::abort();
        for (size_t i = 0; i < listed.size(); ++i)
            if (listed[i].fileName != decoded.members[i].fileName ||
                listed[i].directory != decoded.members[i].directory)
                std::abort();
    }
    const zv::ExtractionPlan plan = zv::PlanExtraction({decoded}, {});
    for (const zv::PlannedFile& f : plan.files) {
        const std::string_view name = f.targetName;
        if (name.empty() || name == "." || name == ".." ||
            name.find_first_of("/:") != std::string_view::npos || name.find('\0') != name.npos)
            std::abort();
    }
    return 0;
}
