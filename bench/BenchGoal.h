#pragma once

// How every benchmark states its outcome: both contenders' absolute figures, their ratio and
// whether the goal is met, on one line that scripts/run-bench gathers into the closing table
// of `make bench`. Figures only: a bench never fails for a goal it misses.

#include <cstdio>
#include <string>

namespace bench {

enum class Wants { AtMost, AtLeast, Nothing };

// "12.3 ns", "4512 msg/s": a figure with its unit, three significant digits or more.
inline std::string Figure(double value, const char* unit) {
    char text[64];
    if (value >= 100 || value <= -100)
        std::snprintf(text, sizeof text, "%.0f %s", value, unit);
    else
        std::snprintf(text, sizeof text, "%.3g %s", value, unit);
    return text;
}

// Prints "goal|work|ours|baseline|ratio|goal|verdict"; gives whether the goal is met.
inline bool ReportGoal(const std::string& work, const std::string& ours,
                       const std::string& baseline, double ratio, Wants wants, double goal) {
    bool met = wants == Wants::AtMost ? ratio <= goal : ratio >= goal;
    char target[32] = "-";
    if (wants != Wants::Nothing)
        std::snprintf(target, sizeof target, "%s %.2f", wants == Wants::AtMost ? "<=" : ">=", goal);
    const char* verdict = wants == Wants::Nothing ? "-" : met ? "met" : "NOT met";
    std::printf("goal|%s|%s|%s|%.3f|%s|%s\n", work.c_str(), ours.c_str(), baseline.c_str(), ratio,
                target, verdict);
    std::fflush(stdout);
    return met;
}

// A ratio that is reported beside the goals but has none of its own.
inline void ReportRatio(const std::string& work, const std::string& ours,
                        const std::string& baseline, double ratio) {
    ReportGoal(work, ours, baseline, ratio, Wants::Nothing, 0);
}

}  // namespace bench
