#pragma once
// Extracting the data set members of archives into a folder, all or nothing: every archive is
// decoded and checked first; only when every member of every archive is whole and safely named
// are the files written, into a temporary folder inside the target folder, and then moved into
// place. A damaged archive leaves the folder as it was. Members that are not data set files (an
// option file, a certificate, a purchase log) are never written: the folder they would land in
// is the program's own, and they are only listed for the user.

#include "archive/LhaArchive.h"

#include <functional>
#include <string>
#include <vector>

namespace zv {

// A file already in the target folder.
struct ExistingFile {
    std::string name;
    bool replaceable = true; // a plain file that is not a program (no execute permission)
};

struct PlannedFile {
    std::string targetName;     // file name in the target folder
    const std::string* bytes{}; // the member's content, owned by the decoded archives
};

struct ExtractionPlan {
    std::vector<PlannedFile> files;
    std::vector<ArchiveError> errors;
    std::vector<std::string> leftOut; // members that are not data set files, as stored (CP932)
};

// Where each member of the decoded archives goes. Only the data set's files are written, under
// their lower-case names (see SafeMemberFileName for the folder part); every other member is
// left out. A later member replaces an earlier one of the same name, as extracting one archive
// after another does.
ExtractionPlan PlanExtraction(const std::vector<DecodedArchive>& archives,
                              const std::vector<ExistingFile>& existing);

struct ExtractionOutcome {
    std::vector<ArchiveError> errors; // when any, nothing in the folder was changed
    std::vector<std::string> leftOut; // members not written, as in ExtractionPlan
};

// Extracts the data set members of the archives at `archivePaths`, in order, into `folder`.
// Progress is each archive's percentage in turn.
ExtractionOutcome ExtractArchives(const std::vector<std::string>& archivePaths,
                                  const std::string& folder,
                                  const std::function<void(int percent)>& progress = {});

// The user's notice for members left out; empty when there are none (CP932).
std::string LeftOutMembersNotice(const std::vector<std::string>& leftOut);

// The file names that mark an archive as data, and every name the import looks for.
bool IsDataSetFileName(std::string_view foldedName);

} // namespace zv
