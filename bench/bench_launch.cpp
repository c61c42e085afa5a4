// Runs one program as a whole process and prints its wall time in seconds,
// its peak resident memory in kB (from its own wait4 usage) and its exit
// status: "<seconds> <peak kB> <status>". The program's output goes to
// /dev/null.
//
// A benchmark starts both sides of a figure through this small launcher, so
// both are timed alike, and so the peak memory is the program's own: a child
// spawned straight from a large process reports that process's peak (the
// kernel carries the peak of the address space a child starts from across
// its exec). Kept free of Qt and of the C++ library's allocations, so the
// launcher itself stays a few hundred kB.
//
// "bench_launch --figures FILE PROGRAM [ARGUMENTS...]" leaves the program's
// output alone (a caller reads it as it comes) and writes the figures to FILE
// instead, with the program's processor time (user + system, in seconds) as
// a fourth: "<seconds> <peak kB> <status> <cpu seconds>".
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char **environ;

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fputs("usage: bench_launch PROGRAM [ARGUMENTS...]\n", stderr);
        return 2;
    }
    const char *figures = nullptr;
    if (std::strcmp(argv[1], "--figures") == 0) {
        if (argc < 4) {
            std::fputs("usage: bench_launch --figures FILE PROGRAM [ARGUMENTS...]\n", stderr);
            return 2;
        }
        figures = argv[2];
        argv += 2;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!figures)
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    timespec start{}, end{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[1], &actions, nullptr, argv + 1, environ) != 0) {
        std::perror("bench_launch");
        return 2;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) < 0) {
        std::perror("bench_launch");
        return 2;
    }
    clock_gettime(CLOCK_MONOTONIC, &end);
    const double seconds = double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) / 1e9;
    const int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    if (!figures) {
        std::printf("%.6f %ld %d\n", seconds, usage.ru_maxrss, exitStatus);
        return 0;
    }
    const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    FILE *out = std::fopen(figures, "w");
    if (!out) {
        std::perror("bench_launch");
        return 2;
    }
    std::fprintf(out, "%.6f %ld %d %.6f\n", seconds, usage.ru_maxrss, exitStatus, cpu);
    std::fclose(out);
    return 0;
}
