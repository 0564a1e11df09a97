// The memory that unpacking an archive of 1 000 000 entries needs (1000 folders of 1000 empty
// files, as a source tree of many small files would be at its worst). The counters are the
// process's resident memory before and its high-water mark after (the mark is reset before the
// run), so run this case alone: --benchmark_filter=unzipMemory. The archive is generated once
// into the build folder's bench-cache.
#include <benchmark/benchmark.h>
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "net/archive.h"
#include "process_memory_posix.h"

namespace {

using recomp::bench::resetHighWater;
using recomp::bench::statusMegabytes;

namespace fs = std::filesystem;

constexpr const char* commit = "4f1c2d3e5a6b7c8d9e0f1a2b3c4d5e6f7a8b9c0d";
constexpr int folders = 1000;
constexpr int filesPerFolder = 1000;

bool generate(const std::string& path) {
  const std::string partial = path + ".partial";
  int error = 0;
  zip_t* za = zip_open(partial.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (za == nullptr) return false;
  const std::string top = std::string{"port-"} + commit + "/";
  bool ok = zip_dir_add(za, top.substr(0, top.size() - 1).c_str(), ZIP_FL_ENC_RAW) >= 0;
  for (int a = 0; a < folders && ok; ++a) {
    for (int b = 0; b < filesPerFolder && ok; ++b) {
      const std::string name =
          top + "folder" + std::to_string(a) + "/file" + std::to_string(b) + ".c";
      zip_source_t* src = zip_source_buffer(za, nullptr, 0, 0);
      ok = src != nullptr && zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_RAW) >= 0;
      if (!ok && src != nullptr) zip_source_free(src);
    }
  }
  if (ok) ok = zip_set_archive_comment(za, commit, 40) == 0;
  if (!ok || zip_close(za) != 0) {
    zip_discard(za);
    return false;
  }
  fs::rename(partial, path);
  return true;
}

void unzipMemory(benchmark::State& state) {
  const std::string cache = BENCH_CACHE_DIR;
  const std::string archive = cache + "/net-archive-1000000.zip";
  const std::string dest = cache + "/net-work-1000000";
  fs::create_directories(cache);
  if (!fs::exists(archive)) {
    std::fprintf(stderr, "generating %s once...\n", archive.c_str());
    if (!generate(archive)) {
      state.SkipWithError("cannot generate the archive");
      return;
    }
  }
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(dest);
    const double before = statusMegabytes("VmRSS");
    resetHighWater();
    state.ResumeTiming();
    const auto s = recomp::net::unzip(archive, dest, commit, "owner/port");
    state.PauseTiming();
    if (!s) state.SkipWithError(s.error().message().c_str());
    state.counters["rss_before_MB"] = before;
    state.counters["peak_MB"] = statusMegabytes("VmHWM");
    fs::remove_all(dest);
    state.ResumeTiming();
  }
}

BENCHMARK(unzipMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
