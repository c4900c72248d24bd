// A console reporter that also keeps the fastest repetition of each benchmark, so that a benchmark
// program can print the ratio its goal names once every run has ended.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace vlbench {

class FastestRunReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            const double time = run.GetAdjustedRealTime();
            double& best = fastest_[run.run_name.function_name];
            if (best == 0 || time < best) best = time;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The fastest adjusted real time of the benchmark function `name`, 0 when it did not run.
    double fastest(const std::string& name) const {
        const auto found = fastest_.find(name);
        return found == fastest_.end() ? 0 : found->second;
    }

private:
    std::map<std::string, double> fastest_;
};

} // namespace vlbench
