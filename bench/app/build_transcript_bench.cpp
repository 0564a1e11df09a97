// `out` on what a setup's cleaned output typically looks like, in the build task's 4096-byte
// blocks, against copying the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "app/app.h"

namespace {

// Generates just over 100 MiB of synthetic build output and times two ways of consuming it in
// equal blocks: passing it to a fresh App's `out`, and a plain memcpy as the baseline. Both
// benchmarks read the same text and report its size per iteration, so their byte rates compare
// directly.
std::string typicalCleanOutput() {
  std::string out;
  for (int i = 0; out.size() < (100 << 20); ++i) {
    out += "[ " + std::to_string(i % 100) +
           "%] Building CXX object src/engine/CMakeFiles/engine.dir/render/shader_cache_" +
           std::to_string(i) + ".cpp.o\n";
    out += "/home/user/port/src/engine/render/shader_cache_" + std::to_string(i) +
           ".cpp:" + std::to_string(100 + i % 900) + ":17: warning: unused variable 'count'\n";
    out += "\t" + std::to_string(100 + i % 900) + " |   int count = 0;\n";
    // These updates end in a carriage return, not a newline, so whatever follows continues the
    // same line.
    for (int p = 0; p < 4; ++p) {
      out += "Receiving objects:  " + std::to_string(p * 25) + "% (" + std::to_string(p * 250) +
             "/1000), 1.20 MiB | 4.10 MiB/s\r";
    }
    // The step wraps after twelve: i = 550 gives [12/12], i = 600 gives [1/12] again.
    if (i % 50 == 0) out += "[" + std::to_string(i / 50 % 12 + 1) + "/12] Compiling the port\n";
  }
  return out;
}

const std::string& input() {
  // Built on the first call, which both benchmarks make before their timed loops.
  static const std::string text = typicalCleanOutput();
  return text;
}

constexpr std::size_t block = 4096;

void outTypicalOutput(benchmark::State& state) {
  const std::string& in = input();
  for (auto _ : state) {
    // A new App per iteration keeps earlier lines from piling up; its construction and destruction
    // are timed too.
    recomp::app::App a;
    for (std::size_t at = 0; at < in.size(); at += block) {
      // Blocks can end mid-line; substr shortens the last one.
      a.out(std::string_view{in}.substr(at, block), nullptr);
    }
    benchmark::DoNotOptimize(a.transcript.lines.size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}

void copyTypicalOutput(benchmark::State& state) {
  const std::string& in = input();
  std::string out(in.size(), '\0');  // touched once here, so the loop measures the copy alone
  for (auto _ : state) {
    for (std::size_t at = 0; at < in.size(); at += block) {
      std::memcpy(out.data() + at, in.data() + at, std::min(block, in.size() - at));
    }
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}

BENCHMARK(outTypicalOutput)->Name("out")->Unit(benchmark::kMillisecond);
BENCHMARK(copyTypicalOutput)->Name("out/baseline")->Unit(benchmark::kMillisecond);

}  // namespace
