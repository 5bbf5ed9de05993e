#include "export/TextFile.h"

#include "dataset/Cp932.h"

#include <filesystem>
#include <fstream>

namespace zv {
namespace fs = std::filesystem;

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string bytes;
    size_t size = 0;
    for (const std::string& line : lines)
        size += line.size() + 2;
    bytes.reserve(size);
    for (const std::string& line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    return bytes;
}

Result<bool> WriteFileBytes(const std::string& path, std::string_view bytes) {
    const fs::path target(path);
    const fs::path partial = target.string() + ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::error_code ec;
            fs::remove(partial, ec);
            return Error{ErrorCode::IoError, ZV_SJ("ファイルを作成できません: ") + toCp932(path)};
        }
    }
    std::error_code ec;
    fs::rename(partial, target, ec);
    if (ec) {
        fs::remove(partial, ec);
        return Error{ErrorCode::IoError, ZV_SJ("ファイルを作成できません: ") + toCp932(path)};
    }
    return true;
}

Result<bool> WriteLinesFile(const std::string& path, const std::vector<std::string>& lines) {
    return WriteFileBytes(path, JoinLines(lines));
}

std::string OverwriteQuestion() {
    return ZV_SJ("同名のファイルが存在します。上書きしてもよろしいですか？");
}

bool ConfirmOverwrite(const std::string& path,
                      const std::function<bool(const std::string& question)>& ask) {
    std::error_code ec;
    if (!fs::exists(fs::path(path), ec))
        return true;
    return ask && ask(OverwriteQuestion());
}

} // namespace zv
