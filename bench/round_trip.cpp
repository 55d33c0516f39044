// Measures the round trip to a server as the tool sees it: connects to an ODBC data source
// through the tool's own database layer and times COUNT queries "SELECT 1", each one request
// and one answer. Prints one line, the milliseconds per query:
//   median p90 min max count
// The benchmarks state every figure with the round trip measured this way, so that a delay
// that a proxy or a busy machine added is seen, not assumed.
//
// Usage: zubk_round_trip DATA_SOURCE USER PASSWORD [COUNT]   (COUNT: default 200)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "db/odbc_connection.h"

namespace {

constexpr int kExitUsage = 1;
constexpr int kExitFailed = 3;
constexpr int kDefaultCount = 200;

double Quantile(const std::vector<double>& sorted, double share) {
    const auto index =
        static_cast<std::size_t>(share * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(index, sorted.size() - 1)];
}

int MeasureRoundTrip(int argc, char* argv[]) {
    if (argc < 4 || argc > 5) {
        std::fprintf(stderr, "usage: zubk_round_trip DATA_SOURCE USER PASSWORD [COUNT]\n");
        return kExitUsage;
    }
    const int count = argc == 5 ? std::atoi(argv[4]) : kDefaultCount;
    if (count < 1) {
        std::fprintf(stderr, "zubk_round_trip: COUNT must be at least 1\n");
        return kExitUsage;
    }
    try {
        zubk::OdbcConnection connection({argv[1], argv[2], argv[3]}, zubk::OdbcTimeouts{});
        std::vector<double> milliseconds;
        milliseconds.reserve(static_cast<std::size_t>(count));
        // One query before the measured ones, so that nothing of connecting is counted.
        connection.QueryText("SELECT 1");
        for (int i = 0; i < count; ++i) {
            const auto start = std::chrono::steady_clock::now();
            const std::optional<std::string> answer = connection.QueryText("SELECT 1");
            const auto end = std::chrono::steady_clock::now();
            if (answer != "1") {
                std::fprintf(stderr, "zubk_round_trip: SELECT 1 answered '%s'\n",
                             answer.value_or("(nothing)").c_str());
                return kExitFailed;
            }
            milliseconds.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        }
        std::sort(milliseconds.begin(), milliseconds.end());
        std::printf("%.3f %.3f %.3f %.3f %d\n", Quantile(milliseconds, 0.5),
                    Quantile(milliseconds, 0.9), milliseconds.front(), milliseconds.back(), count);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "zubk_round_trip: %s\n", error.what());
        return kExitFailed;
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    return MeasureRoundTrip(argc, argv);
}
