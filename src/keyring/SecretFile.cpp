#include "keyring/SecretFile.h"

#include "dataset/Cp932.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace zv {
namespace {

std::string Quoted(const std::string& path) {
    return ZV_SJ("設定ファイル「") + toCp932(path) + ZV_SJ("」");
}

std::string NotOurs(const std::string& path) {
    return Quoted(path) + ZV_SJ("は別のユーザーのファイルです。保存されたパスワードは読み書き"
                                "しません。");
}

// Folders missing on the way to the file, made for the owner alone.
bool MakeFolders(const std::filesystem::path& folder) {
    if (folder.empty())
        return true;
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    if (!MakeFolders(folder.parent_path()))
        return false;
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

} // namespace

std::optional<std::string> PrepareSecretFile(const std::string& path) {
    const std::filesystem::path file(path);
    if (!MakeFolders(file.parent_path()))
        return Quoted(path) + ZV_SJ("のフォルダを作成できませんでした。") + "(" +
               std::strerror(errno) + ")";
    // Made with the owner's bits only, before any secret is in it; an existing file is opened to
    // be judged and narrowed through the same descriptor.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0)
        return Quoted(path) + ZV_SJ("を作成できませんでした。") + "(" + std::strerror(errno) + ")";
    struct stat st {};
    std::optional<std::string> problem;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        problem = Quoted(path) + ZV_SJ("は通常のファイルではありません。");
    else if (st.st_uid != ::geteuid())
        problem = NotOurs(path);
    else if ((st.st_mode & 077) != 0 && ::fchmod(fd, 0600) != 0)
        problem = Quoted(path) + ZV_SJ("を本人だけが読み書きできるようにできませんでした。") + "(" +
                  std::strerror(errno) + ")";
    ::close(fd);
    return problem;
}

std::optional<std::string> SecretFileProblem(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    if (st.st_uid != ::geteuid())
        return NotOurs(path);
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return Quoted(path) +
               ZV_SJ("はほかのユーザーも書き込めるため、保存されたパスワードを"
                     "読みません。") +
               "\r\n" + ZV_SJ("chmod 600 で本人だけが読み書きできるようにしてください。");
    return std::nullopt;
}

} // namespace zv
