// Clean on what a setup's console typically renders: compiler lines with colour, build progress
// lines, a downloader's progress redrawn with CR, and the console's own cursor sequences.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "term/clean.h"

namespace {

// Builds at least 16 MiB of raw console output, full of escape sequences, and measures Clean on it
// against allocating a string and copying the same bytes. Both benchmarks share the text from
// input(), made once before the timed loops. The /baseline suffix pairs their results.
std::string typicalOutput() {
  std::string out;
  for (int i = 0; out.size() < (16 << 20); ++i) {
    out += "\x1b[?25l[ " + std::to_string(i % 100) +
           "%] Building CXX object src/engine/CMakeFiles/engine.dir/render/shader_cache_" +
           std::to_string(i) + ".cpp.o\x1b[K\r\n\x1b[?25h";
    out += "\x1b[1m/home/user/port/src/engine/render/shader_cache_" + std::to_string(i) +
           ".cpp:" + std::to_string(100 + i % 900) +
           ":17: \x1b[0m\x1b[0;1;35mwarning: \x1b[0m\x1b[1munused variable 'count' "
           "[-Wunused-variable]\x1b[0m\r\n";
    out += "  " + std::to_string(100 + i % 900) + " |   int count = 0;\x1b[3C\r\n";
    // These states end in CR alone, so each is overwritten by the next and the last by the step
    // line below.
    for (int p = 0; p < 4; ++p) {
      out += "Receiving objects:  " + std::to_string(p * 25) + "% (" + std::to_string(p * 250) +
             "/1000), 1.20 MiB | 4.10 MiB/s\r";
    }
    // A window title sequence ended by BEL, then text followed by a cursor move instead of a
    // newline. The step runs from 1 to 12: i = 11 gives 12, i = 12 gives 1 again.
    out += "\x1b]0;setup\x07Step " + std::to_string(i % 12 + 1) + "/12: compiling\x1b[12;1H";
  }
  return out;
}

const std::string& input() {
  static const std::string text = typicalOutput();
  return text;
}

void cleanTypicalOutput(benchmark::State& state) {
  const std::string& in = input();
  for (auto _ : state)
    benchmark::DoNotOptimize(recomp::term::Clean(in));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}

void copyTypicalOutput(benchmark::State& state) {
  const std::string& in = input();
  for (auto _ : state) {
    // Allocated and zero-filled in every iteration, so the baseline is more than the bare memcpy.
    std::string out(in.size(), '\0');
    std::memcpy(out.data(), in.data(), in.size());
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}

BENCHMARK(cleanTypicalOutput)->Name("Clean")->Unit(benchmark::kMillisecond);
BENCHMARK(copyTypicalOutput)->Name("Clean/baseline")->Unit(benchmark::kMillisecond);

}  // namespace
