// Runs the benchmarks as usual, then prints each "<name>" against its "<name>/baseline": how
// many times the baseline's real time per iteration the measured one takes (the medians when
// the runs are repeated).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      // With repetitions, the medians stand for the runs.
      if (run.run_type == Run::RT_Iteration ||
          (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")) {
        times_[run.benchmark_name()] = run.GetAdjustedRealTime();
      }
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    const std::string suffix = "/baseline";
    for (const auto& [name, time] : times_) {
      const std::size_t at = name.find(suffix);
      if (at == std::string::npos) continue;
      std::string measured = name;
      measured.erase(at, suffix.size());
      const auto found = times_.find(measured);
      if (found == times_.end() || time <= 0) continue;
      std::printf("ratio %-50s %.2f\n", measured.c_str(), found->second / time);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
