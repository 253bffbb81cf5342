// Runs a program and says what it cost: tavro_bench_peak PROGRAM [ARGS...] prints the
// wall-clock ns from start to exit and the program's peak resident bytes (its maximum
// resident set, from wait4), or exits with status 1 if the program failed. The program's
// own standard output goes to standard error.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "clock.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    const std::int64_t start = tavro_bench::now_ns();
    const pid_t child = fork();
    if (child == 0) {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        execvp(argv[1], argv + 1);
        std::perror(argv[1]);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child) return 1;
    const std::int64_t end = tavro_bench::now_ns();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
    std::printf("%lld %lld\n", static_cast<long long>(end - start), static_cast<long long>(usage.ru_maxrss) * 1024);
    return 0;
}
