// A console reporter that also keeps every repetition of each benchmark (its time and counters), so
// that a benchmark program can print the ratio its goal names once every run has ended: from the
// fastest repetition, or from the median when the program was asked for several
// (--benchmark_repetitions).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace vlbench {

class FastestRunReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            const std::string& name = run.run_name.function_name;
            times_[name].push_back(run.GetAdjustedRealTime());
            for (const auto& [counter, value] : run.counters)
                counters_[name][counter].push_back(value.value);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The fastest adjusted real time of the benchmark function `name`, 0 when it did not run.
    double fastest(const std::string& name) const {
        const auto found = times_.find(name);
        return found == times_.end() ? 0 : *std::min_element(found->second.begin(), found->second.end());
    }
    // The median adjusted real time of its repetitions, 0 when it did not run.
    double median(const std::string& name) const {
        const auto found = times_.find(name);
        return found == times_.end() ? 0 : medianOf(found->second);
    }
    // The median of a user counter over its repetitions, 0 when it did not run.
    double medianCounter(const std::string& name, const std::string& counter) const {
        const auto found = counters_.find(name);
        if (found == counters_.end()) return 0;
        const auto values = found->second.find(counter);
        return values == found->second.end() ? 0 : medianOf(values->second);
    }
    // How many repetitions of `name` ran.
    size_t repetitions(const std::string& name) const {
        const auto found = times_.find(name);
        return found == times_.end() ? 0 : found->second.size();
    }

    static double medianOf(std::vector<double> values) {
        if (values.empty()) return 0;
        std::sort(values.begin(), values.end());
        const size_t middle = values.size() / 2;
        return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    }

private:
    std::map<std::string, std::vector<double>> times_;
    std::map<std::string, std::map<std::string, std::vector<double>>> counters_;
};

// Every benchmark program names its yardstick, the plain way a good programmer would do the same
// work with the same threads and data, before its figures and again beside its ratios.
inline void printYardstick(const char* measured, const char* yardstick) {
    std::printf("Yardstick: %s is measured beside %s.\n", measured, yardstick);
    std::fflush(stdout);
}

// One verdict line: ours beside the yardstick, the ratio (ours over the yardstick, or the yardstick
// over ours for a rate) and the goal it is held to.
inline void printRatio(const char* what, const char* ours, double oursValue, const char* yardstick,
                       double yardstickValue, const char* unit, double ratio, const char* goal, bool met) {
    std::printf("%s: %s %.3g %s, yardstick (%s) %.3g %s; ratio %.3f (goal %s: %s)\n", what, ours, oursValue,
                unit, yardstick, yardstickValue, unit, ratio, goal, met ? "met" : "MISSED");
}

} // namespace vlbench
