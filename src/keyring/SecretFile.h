#pragma once
// Files that hold a secret: the settings file, where the password falls back to when no keyring
// runs. Its cipher has the key in the program, so whoever can read the file can read the password:
// the file is kept for its owner alone (mode 0600, folders the program makes 0700). A secret is
// never taken from a file of another user or one that others may write: such a file could have
// been read or planted by someone else.

#include <optional>
#include <string>

namespace zv {

// Makes path fit to hold a secret before one is written into it: its missing folders made with
// mode 0700, the file made empty with mode 0600 when it is missing, an existing file of this
// user narrowed to 0600. The reason (CP932, for the user) when the file is not this user's or
// cannot be made or narrowed; nothing is to be written into it then.
std::optional<std::string> PrepareSecretFile(const std::string& path);

// Why no secret may be read from path (CP932, for the user), or nullopt when one may: a file
// that another user owns, or that its group or others may write, is refused. A missing file has
// nothing to read and no reason.
std::optional<std::string> SecretFileProblem(const std::string& path);

} // namespace zv
