#pragma once
// Extracting archives into a folder, all or nothing: every archive is decoded and checked first;
// only when every member of every archive is whole are the files written, into a temporary folder
// inside the target folder, and then moved into place. A damaged archive leaves the folder as it
// was.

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
};

// Where each member of the decoded archives goes. Members are written under their own file name
// (see SafeMemberFileName); the data set's files under their lower-case names; any other member
// under the name of an existing file that differs only in case, else under its own. A later
// member replaces an earlier one of the same name, as extracting one archive after another does.
ExtractionPlan PlanExtraction(const std::vector<DecodedArchive>& archives,
                              const std::vector<ExistingFile>& existing);

// Extracts the archives at `archivePaths`, in order, into `folder`. Progress is each archive's
// percentage in turn. Returns the errors; when there are any, nothing in `folder` was changed
// (unless moving a file into place failed, which is reported too).
std::vector<ArchiveError> ExtractArchives(const std::vector<std::string>& archivePaths,
                                          const std::string& folder,
                                          const std::function<void(int percent)>& progress = {});

// The file names that mark an archive as data, and every name the import looks for.
bool IsDataSetFileName(std::string_view foldedName);

} // namespace zv
