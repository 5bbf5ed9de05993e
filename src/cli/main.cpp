#include "cli/CliCommands.h"
#include "cli/TerminalInput.h"
#include "dataset/ProgramFolder.h"
#include "dataset/SystemText.h"

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <unistd.h>

namespace {

// The commands view the race-day files where they are mapped. Another program cutting a file
// short meanwhile makes reading a line past its new end raise SIGBUS: say so, instead of the
// shell's bare "Bus error".
extern "C" void onFileCutShort(int) {
    static const char kMessage[] =
        "zv-cli: a race-day file was cut short by another program while it was being read\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    ::_exit(zv::kExitFailure);
}

// `download` runs in zv-cli-download, beside zv-cli in a build folder, in
// ../libexec/mrzv/ when installed. It is given the program folder decided here and, for a build,
// the option file beside zv-cli, which its own place would not find; an installed one finds the
// user's and the machine's option files itself.
int startDownload(const std::string& home, const std::vector<std::string>& args, std::ostream& out,
                  std::ostream& err, const zv::Terminal&) {
    namespace fs = std::filesystem;
    const fs::path folder = zv::ExecutableFolder();
    std::error_code ec;
    fs::path helper = folder / "zv-cli-download";
    if (!fs::exists(helper, ec))
        helper = folder.parent_path() / "libexec" / "mrzv" / "zv-cli-download";
    std::vector<std::string> argv = {helper.string(), "--home", home, "download"};
    bool optionsGiven = false;
    for (const std::string& arg : args)
        optionsGiven = optionsGiven || arg == "--options";
    if (!optionsGiven && !zv::IsInstalledCopy(folder.string())) {
        argv.push_back("--options");
        argv.push_back((folder / "MrZV.ini").string());
    }
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& arg : argv)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    out.flush();
    err.flush();
    ::execv(pointers[0], pointers.data());
    err << "zv-cli: ダウンロード用のプログラムを起動できません: " << helper.string() << " ("
        << zv::LocaleTextToUtf8(std::strerror(errno)) << ")\n";
    return zv::kExitFailure;
}

} // namespace

int main(int argc, char** argv) {
    // The system's reasons (strerror) in the user's language and encoding; numbers and the
    // collation stay C's, so every figure prints alike whatever the locale.
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_MESSAGES, "");
    struct sigaction action {};
    action.sa_handler = onFileCutShort;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, nullptr);

    std::vector<std::string> args(argv + 1, argv + argc);
    zv::CliEnvironment environment;
    environment.terminal = zv::ProcessTerminal();
    environment.download = startDownload;
    return zv::RunCli(args, std::cout, std::cerr, environment);
}
