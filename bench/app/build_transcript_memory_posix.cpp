// The memory a transcript needs for a setup that prints 5000 lines of 20 000 characters, fed
// to `out` in the build task's 4096-byte blocks. The counters are the process's resident
// memory before and its high-water mark after (Linux: the mark is reset before the run), so
// run this case alone: --benchmark_filter=transcriptMemory.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "app/app.h"

namespace {

constexpr std::size_t lineCount = 5000;
constexpr std::size_t lineLength = 20000;
constexpr std::size_t block = 4096;

// A status field of this process in MB ("VmRSS", "VmHWM"); 0 when unknown.
double statusMegabytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string key;
  double kB = 0;
  while (status >> key) {
    if (key == field + ":") {
      status >> kB;
      return kB / 1000;
    }
    status.ignore(1 << 10, '\n');
  }
  return 0;
}

void resetHighWater() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

void transcriptMemory(benchmark::State& state) {
  std::string line(lineLength, ' ');
  for (auto _ : state) {
    state.PauseTiming();
    const double before = statusMegabytes("VmRSS");
    resetHighWater();
    state.ResumeTiming();
    {
      recomp::app::App a;
      std::string pending;  // the output as the console hands it over, 4096 bytes at a time
      for (std::size_t i = 0; i < lineCount; ++i) {
        for (std::size_t at = 0; at + 1 < lineLength; ++at) {
          line[at] = static_cast<char>('a' + (i * 31 + at * 7) % 26);
        }
        line.back() = '\n';
        pending += line;
        std::size_t at = 0;
        for (; pending.size() - at >= block; at += block) {
          a.out(std::string_view{pending}.substr(at, block), nullptr);
        }
        pending.erase(0, at);
      }
      a.out(pending, nullptr);
      benchmark::DoNotOptimize(a.lines.size());
      state.PauseTiming();
      state.counters["rss_before_MB"] = before;
      state.counters["peak_MB"] = statusMegabytes("VmHWM");
      state.ResumeTiming();
    }
  }
}

BENCHMARK(transcriptMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
