#pragma once

// Where threads that hand data to each other run decides how fast they are. A virtual machine
// shows its guest one shared cache for all its processors, while the host runs them on cores of
// different cache domains and moves them between domains from time to time: a cache line then
// crosses between two processors in about 50 ns or in about 250 ns, and the guest's scheduler,
// which cannot tell, places a reader and its writer on either. A bench whose contenders differ
// in how many threads pass their data along would measure that placement, not the code. These
// helpers find the processors that share a cache, by timing a line's round trip, so that a
// bench can run every contender on the same group.

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace bench {

inline std::vector<int> AllowedCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cpus;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return cpus;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set)) cpus.push_back(c);
    return cpus;
}

inline bool SetAffinity(int tid, const std::vector<int>& cpus) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c : cpus) CPU_SET(c, &set);
    return sched_setaffinity(tid, sizeof set, &set) == 0;
}

// Nanoseconds for a cache line to go from processor a to b and back, best of a few tries: the
// best, because a try that another process interrupted says nothing about the distance.
inline double LineRoundTrip(int a, int b) {
    constexpr int kTrips = 300;
    constexpr int kTries = 3;
    struct alignas(64) Line {
        std::atomic<int> value{0};
    };
    static Line line;
    double best = 1e12;
    std::atomic<bool> ready{false};
    std::thread other([&] {
        SetAffinity(0, {b});
        for (int t = 0; t < kTries; ++t) {
            ready = true;
            for (int i = 0; i < kTrips; ++i) {
                int want = 2 * (t * kTrips + i) + 1;
                while (line.value.load(std::memory_order_acquire) != want) {
                }
                line.value.store(want + 1, std::memory_order_release);
            }
        }
    });
    SetAffinity(0, {a});
    line.value = 0;
    while (!ready) std::this_thread::yield();
    for (int t = 0; t < kTries; ++t) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kTrips; ++i) {
            int want = 2 * (t * kTrips + i) + 1;
            line.value.store(want, std::memory_order_release);
            while (line.value.load(std::memory_order_acquire) != want + 1) {
            }
        }
        std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count() / kTrips);
    }
    other.join();
    return best;
}

// The largest set of the processors `all` that pass lines to each other quickly, at least
// `least` of them; all of them when the round trips are all alike (one cache, as on most real
// machines) or when no group is large enough. The caller may run anywhere in `all` afterwards.
inline std::vector<int> SharedCacheGroup(const std::vector<int>& all, size_t least) {
    if (all.size() < 2) return all;
    std::vector<int> best;
    std::vector<int> grouped;
    // A few anchors are enough: each finds its whole group, and groups are few.
    for (int tries = 0; tries < 6 && grouped.size() < all.size(); ++tries) {
        int anchor = -1;
        for (int c : all)
            if (std::find(grouped.begin(), grouped.end(), c) == grouped.end()) {
                anchor = c;
                break;
            }
        std::vector<std::pair<int, double>> trips;
        for (int c : all)
            if (c != anchor) trips.emplace_back(c, LineRoundTrip(anchor, c));
        auto [lo, hi] = std::minmax_element(trips.begin(), trips.end(), [](auto& x, auto& y) {
            return x.second < y.second;
        });
        std::vector<int> group = {anchor};
        if (hi->second < 2 * lo->second) {
            // Alike from the first processor: one cache for all. From a later one, it stands
            // alone (or was too busy to tell).
            if (tries == 0) {
                best = all;
                break;
            }
        } else {
            double near = std::sqrt(lo->second * hi->second);
            for (auto& [c, ns] : trips)
                if (ns < near) group.push_back(c);
        }
        std::sort(group.begin(), group.end());
        grouped.insert(grouped.end(), group.begin(), group.end());
        if (group.size() > best.size()) best = group;
    }
    SetAffinity(0, all);
    return best.size() >= least ? best : all;
}

// Every thread of this process, and every thread they start later, runs on `cpus` only.
inline void RunProcessOn(const std::vector<int>& cpus) {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        SetAffinity(std::atoi(task.path().filename().c_str()), cpus);
}

}  // namespace bench
