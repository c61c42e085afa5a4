#pragma once

#include "bench/bench_machine.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// Prints the runs as the console does and remembers each run's adjusted real
// time, so that a benchmark can print ours / plain ratios of runs made in the
// same process. The machine's load average is printed after the runs, just
// above the ratios.
class KzRatioReporter : public benchmark::ConsoleReporter
{
public:
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        kzPrintLoadAverage();
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
            if (!run.error_occurred && run.iterations > 0)
                m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }

    // The time of the run named so, or of the first whose name continues it
    // with "/" (arguments and options); 0 when none ran.
    double time(const std::string &name) const
    {
        for (const auto &[runName, time] : m_times)
            if (runName == name || runName.rfind(name + '/', 0) == 0)
                return time;
        return 0;
    }

    // ours / plain; 0 when either did not run.
    double ratio(const std::string &ours, const std::string &plain) const
    {
        const double o = time(ours);
        const double p = time(plain);
        return o > 0 && p > 0 ? o / p : 0;
    }

private:
    std::map<std::string, double> m_times;
};
