#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/types.h>
#include <unistd.h>

// What a benchmark reads about the machine and its processes.

// The machine's load average (1, 5 and 15 minutes), printed beside every
// ratio: on a shared machine a ratio means little without it.
inline std::string kzLoadAverageText()
{
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) != 3)
        return "load average unknown";
    char text[96];
    std::snprintf(text, sizeof text, "load average %.2f %.2f %.2f", load[0], load[1], load[2]);
    return text;
}

inline void kzPrintLoadAverage()
{
    std::printf("    (%s)\n", kzLoadAverageText().c_str());
    std::fflush(stdout);
}

// The processor time (user + system) a process used so far, in seconds; 0
// when it cannot be read.
inline double kzProcessCpuSeconds(pid_t pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    FILE *f = std::fopen(path, "r");
    if (!f)
        return 0;
    char text[1024] = {};
    const size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    text[n] = 0;
    // The fields after the command name (which may hold spaces and brackets),
    // from field 3: user time is field 14, system time field 15.
    const char *at = std::strrchr(text, ')');
    unsigned long long user = 0, system = 0;
    if (!at || std::sscanf(at + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user, &system) != 2)
        return 0;
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}
