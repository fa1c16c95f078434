// lossless-measure SECONDS COMMAND ARGS...: runs COMMAND with standard input
// empty, and prints its wall time in seconds and its peak resident memory in
// KiB, or "timeout" when it runs longer than SECONDS (it is then killed).
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: lossless-measure SECONDS COMMAND ARGS...\n");
        return 2;
    }
    const double limit = std::atof(argv[1]);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const int empty = open("/dev/null", O_RDONLY);
        dup2(empty, 0);
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t done = wait4(child, &status, WNOHANG, &usage);
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (done == child) {
            std::printf("%.3f %ld %d\n", elapsed, usage.ru_maxrss,
                        WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
            return 0;
        }
        if (elapsed > limit) {
            kill(child, SIGKILL);
            wait4(child, &status, 0, &usage);
            std::printf("timeout\n");
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(elapsed < 0.1 ? 200 : 5000));
    }
}
