// The memory a transcript needs for a setup that prints 5000 lines of 20 000 characters, fed
// to `out` in the build task's 4096-byte blocks. The counters are the process's resident
// memory before and its high-water mark after (Linux: the mark is reset before the run), so
// run this case alone: --benchmark_filter=transcriptMemory.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "app/app.h"
#include "process_memory_posix.h"

namespace {

using recomp::bench::resetHighWater;
using recomp::bench::statusMegabytes;

constexpr std::size_t lineCount = 5000;
constexpr std::size_t lineLength = 20000;
constexpr std::size_t block = 4096;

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
      benchmark::DoNotOptimize(a.transcript.lines.size());
      state.PauseTiming();
      state.counters["rss_before_MB"] = before;
      state.counters["peak_MB"] = statusMegabytes("VmHWM");
      state.ResumeTiming();
    }
  }
}

BENCHMARK(transcriptMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
