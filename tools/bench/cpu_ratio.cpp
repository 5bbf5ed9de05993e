// Whole-process CPU time of one command against another, run in turn (A B A B ...) so that a
// machine whose speed drifts during the measurement slows both alike. The operating system's own
// accounting of each reaped child (wait4) is used, not wall time. Prints the medians of both,
// the median of the pair-by-pair ratios and A's largest peak memory.
//
// Usage: cpu_ratio RUNS COMMAND_A [ARG ...] --vs COMMAND_B [ARG ...]
// Each command's output is read through a pipe and thrown away, as a reader of it would take it:
// written to /dev/null, `cat` would cost next to nothing and flatter nothing but itself. Standard
// error goes to /dev/null. One warm-up pair is run first and not counted.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Run {
    double cpuMs = 0;
    long peakKiB = 0;
};

bool runOnce(const std::vector<char*>& argv, Run& run) {
    int output[2];
    if (pipe(output) != 0)
        return false;
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        dup2(output[1], STDOUT_FILENO);
        close(output[0]);
        close(output[1]);
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0)
            dup2(devNull, STDERR_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(output[1]);
    char buffer[1 << 16];
    while (read(output[0], buffer, sizeof buffer) > 0) {
    }
    close(output[0]);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return false;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
        std::fprintf(stderr, "cpu_ratio: cannot run %s\n", argv[0]);
        return false;
    }
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    run.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    run.peakKiB = usage.ru_maxrss;
    return true;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<char*> a;
    std::vector<char*> b;
    bool afterVs = false;
    for (int i = 2; i < argc; ++i) {
        if (!afterVs && std::strcmp(argv[i], "--vs") == 0)
            afterVs = true;
        else
            (afterVs ? b : a).push_back(argv[i]);
    }
    const int runs = argc > 1 ? std::atoi(argv[1]) : 0;
    if (runs < 1 || a.empty() || b.empty()) {
        std::fprintf(stderr,
                     "usage: cpu_ratio RUNS COMMAND_A [ARG ...] --vs COMMAND_B [ARG ...]\n");
        return 2;
    }
    a.push_back(nullptr);
    b.push_back(nullptr);

    std::vector<double> aMs, bMs, ratios;
    long aPeak = 0;
    for (int i = 0; i <= runs; ++i) {
        Run ra, rb;
        if (!runOnce(a, ra) || !runOnce(b, rb))
            return 1;
        if (i == 0)
            continue; // warm-up: page cache and dynamic loader caches
        aMs.push_back(ra.cpuMs);
        bMs.push_back(rb.cpuMs);
        ratios.push_back(rb.cpuMs > 0 ? ra.cpuMs / rb.cpuMs : 0);
        aPeak = std::max(aPeak, ra.peakKiB);
    }
    std::printf("A cpu ms %.2f\nB cpu ms %.2f\nA/B %.2f\nA peak KiB %ld\n", median(aMs),
                median(bMs), median(ratios), aPeak);
    return 0;
}
