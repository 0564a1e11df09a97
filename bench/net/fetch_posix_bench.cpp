// Fetch and unpack of a large source archive (20 000 files, about 200 MB unpacked) from a
// loopback server, against curl -o followed by Info-ZIP unzip -q, and against bsdtar -xf on
// the same downloaded file; and the unpacking alone against those two, 7-Zip (7zz) and Python's
// zipfile module.
//
// The archive is generated once into the build folder's bench-cache and reused.
//
// And the unpacking against a plain writer of the same files from memory with as many threads
// (the file system's limit).
//
// Also the cost of a build's progress reporting on the same fetch (against the fetch without
// it), and a build's source step with the archive kept by an earlier download (against the
// first build's download, keeping and unpacking).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/build_fetch_progress.h"
#include "net/archive.h"
#include "support/http_server.h"

// Times fetching and unpacking one generated zip, through the net library and through external
// programs, and the unpacking alone. The first call of setup() prepares the shared state: it
// generates or reuses the archive, loads it into memory and starts the loopback server. Each
// benchmark then hands measure() an operation that fills a destination folder and returns an error
// text. measure() resets the folders outside the clock and adds up CPU time, including that of the
// child processes run() has waited for.
extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* commit = "4f1c2d3e5a6b7c8d9e0f1a2b3c4d5e6f7a8b9c0d";
constexpr int fileCount = 20000;
constexpr double lineRate = 10e6;  // bytes a second of the "line" server

// Deterministic text that compresses like source code does.
class SourceText {
 public:
  // Appends whole lines until the text reaches `size`, then cuts it to exactly that length, so the
  // last line usually ends midway. The words come from the same generator as the file sizes, so
  // adding or dropping a next() call changes everything generated after it.
  std::string make(std::size_t size) {
    static constexpr const char* words[] = {
        "static",  "int",    "return",   "struct", "const", "void",   "if",      "else",
        "for",     "while",  "char",     "size_t", "->",    "=",      "==",      "+",
        "(",       ")",      "{",        "}",      ";",     "0",      "1",       "nullptr",
        "player",  "actor",  "render",   "frame",  "state", "buffer", "texture", "audio",
        "count",   "index",  "value",    "flags",  "mode",  "level",  "sprite",  "update",
        "// TODO", "/* see", "above */", "0x3f",   "42",    "&",      "*",       "<<"};
    std::string out;
    out.reserve(size + 80);
    while (out.size() < size) {
      out.append(next() % 4 * 2, ' ');
      const unsigned n = 3 + next() % 9;
      for (unsigned i = 0; i < n; ++i) {
        out += words[next() % std::size(words)];
        out += ' ';
      }
      out += '\n';
    }
    out.resize(size);
    return out;
  }
  // The state must not be zero, since zero would map to itself for good; from a nonzero seed these
  // shifts never reach it.
  std::uint32_t next() {  // xorshift32
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }

 private:
  std::uint32_t state_ = 2463534242u;
};

// 20 folders of 20 folders of 50 files, sizes spread evenly from 512 bytes to 20 KiB, one in
// ten executable, with folder entries and the commit as the comment, as the code host makes them.
bool generate(const std::string& path) {
  // Written under another name and renamed at the end, because Setup reuses whatever exists at
  // `path`: a run stopped halfway must not leave a broken archive there.
  const std::string partial = path + ".partial";
  int error = 0;
  zip_t* za = zip_open(partial.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (za == nullptr) return false;
  SourceText text;
  std::vector<std::string> data;  // kept until zip_close, which reads them
  data.reserve(fileCount);
  const std::string top = std::string{"port-"} + commit + "/";
  // libzip adds the trailing slash to a folder's name, which is why the callers cut theirs off.
  // The Unix mode belongs in the upper 16 bits of the external attributes, hence the shift.
  const auto addFolder = [&](const std::string& name) {
    const zip_int64_t i = zip_dir_add(za, name.c_str(), ZIP_FL_ENC_RAW);
    return i >= 0 && zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(i), 0,
                                                      ZIP_OPSYS_UNIX, 040755u << 16) == 0;
  };
  bool ok = addFolder(top.substr(0, top.size() - 1));
  for (int a = 0; a < 20 && ok; ++a) {
    const std::string outer = top + "module" + std::to_string(a) + "/";
    ok = addFolder(outer.substr(0, outer.size() - 1));
    for (int b = 0; b < 20 && ok; ++b) {
      const std::string inner = outer + "part" + std::to_string(b) + "/";
      ok = addFolder(inner.substr(0, inner.size() - 1));
      for (int c = 0; c < 50 && ok; ++c) {
        // The remainder is at most 19967, so sizes run from 512 to 20479 bytes.
        const std::size_t size = 512 + text.next() % (20 * 1024 - 512);
        data.push_back(text.make(size));
        const std::string name = inner + "file" + std::to_string(c) + (c % 10 ? ".c" : ".sh");
        // The last argument, 0, leaves the bytes in our ownership: libzip keeps just a pointer to
        // them and reads them in zip_close.
        zip_source_t* src = zip_source_buffer(za, data.back().data(), data.back().size(), 0);
        const zip_int64_t i = src ? zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_RAW) : -1;
        if (i < 0) {
          // A successful zip_file_add takes over the source; after a failed one it is still ours
          // to free.
          if (src) zip_source_free(src);
          ok = false;
          break;
        }
        // The values 0, 10, 20, 30 and 40 of c give the executable .sh files, five in each folder
        // of 50.
        const unsigned mode = c % 10 ? 0100644 : 0100755;
        ok = zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX,
                                              mode << 16) == 0;
      }
    }
  }
  if (ok) ok = zip_set_archive_comment(za, commit, 40) == 0;
  // A failed zip_close leaves the handle open, so both ways into this branch need the discard,
  // which releases it without writing.
  if (!ok || zip_close(za) != 0) {
    zip_discard(za);
    return false;
  }
  fs::rename(partial, path);
  return true;
}

struct Setup {
  std::string work;
  std::string archivePath;
  std::string archive;  // its bytes, which the server sends
  std::uint64_t unpackedBytes = 0;
  recomp::test::LoopbackServer server;
  std::string url;

  Setup() {
    const std::string cache = BENCH_CACHE_DIR;
    work = cache + "/net-work";
    archivePath = cache + "/net-archive-20000.zip";
    fs::create_directories(cache);
    fs::remove_all(work);
    fs::create_directories(work + "/tmp");
    if (!fs::exists(archivePath)) {
      std::fprintf(stderr, "generating %s once...\n", archivePath.c_str());
      if (!generate(archivePath)) {
        std::fprintf(stderr, "cannot generate the archive\n");
        std::exit(1);
      }
    }
    std::FILE* f = std::fopen(archivePath.c_str(), "rb");
    if (f == nullptr) std::exit(1);
    archive.resize(fs::file_size(archivePath));
    if (std::fread(archive.data(), 1, archive.size(), f) != archive.size()) std::exit(1);
    std::fclose(f);
    unpackedBytes = countUnpacked();
    std::fprintf(stderr, "archive %s: %.1f MB, %.1f MB unpacked\n", archivePath.c_str(),
                 static_cast<double>(archive.size()) / 1e6,
                 static_cast<double>(unpackedBytes) / 1e6);
    server.routes().Get(
        "/owner/port/archive/.*", [this](const httplib::Request&, httplib::Response& res) {
          res.set_content_provider(
              archive.size(), "application/zip",
              [this](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                return sink.write(archive.data() + offset, std::min<std::size_t>(length, 1 << 20));
              });
        });
    // The same archive at most `lineRate` bytes a second, as over a real line.
    server.routes().Get("/line/owner/port/archive/.*", [this](const httplib::Request&,
                                                              httplib::Response& res) {
      const auto started = std::make_shared<std::chrono::steady_clock::time_point>();
      res.set_content_provider(
          archive.size(), "application/zip",
          [this, started](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            if (offset == 0) *started = std::chrono::steady_clock::now();
            std::this_thread::sleep_until(
                *started + std::chrono::duration<double>(static_cast<double>(offset) / lineRate));
            return sink.write(archive.data() + offset, std::min<std::size_t>(length, 256 << 10));
          });
    });
    server.start();
    url = server.base() + "/owner/port/archive/" + commit + ".zip";
  }

  ~Setup() {
    // Stopped first, since its handler reads `archive` through `this`.
    server.stop();
    std::error_code ec;
    fs::remove_all(work, ec);
  }
  // The route's handler holds `this`, so a copy would not have a server of its own that works.
  Setup(const Setup&) = delete;
  Setup& operator=(const Setup&) = delete;

  std::uint64_t countUnpacked() const {
    int error = 0;
    zip_t* za = zip_open(archivePath.c_str(), ZIP_RDONLY, &error);
    if (za == nullptr) return 0;
    std::uint64_t total = 0;
    // Sums the sizes recorded in the zip's directory without unpacking anything; an archive that
    // can't be opened counts as 0.
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
      zip_stat_t st;
      if (zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st) == 0) total += st.size;
    }
    zip_discard(za);
    return total;
  }
};

Setup& setup() {
  // Made on first use. measure() asks for it before its loop, so the preparation stays outside the
  // clock.
  static Setup s;
  return s;
}

// Looks the program up in PATH and waits for it. True means a normal exit with code 0; a failed
// start, a signal or another code gives false. `args` is taken by value because argv needs
// writable strings, which must outlive the spawn.
bool run(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// CPU seconds used so far by this process (all its threads, the loopback server's too) and by
// the children it has waited for.
double cpuSeconds() {
  // For example, 2 s and 500000 µs give 2.5.
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  rusage self{};
  rusage children{};
  ::getrusage(RUSAGE_SELF, &self);
  ::getrusage(RUSAGE_CHILDREN, &children);
  return seconds(self.ru_utime) + seconds(self.ru_stime) + seconds(children.ru_utime) +
         seconds(children.ru_stime);
}

// Times `op` writing into a fresh, empty folder `name`; its predecessor is removed and everything
// is on disk before the clock runs. Reports the unpacked bytes per second and the CPU seconds of
// one run.
// `prepare` runs before each run, outside the clock.
template <class Op, class Prepare = void (*)()>
void measure(
    benchmark::State& state, const char* name, Op op, Prepare prepare = [] {}) {
  Setup& s = setup();
  const std::string dest = s.work + "/" + name;
  double cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(dest);
    fs::remove_all(s.work + "/tmp");
    fs::create_directories(s.work + "/tmp");
    prepare();
    ::sync();
    state.ResumeTiming();
    const double before = cpuSeconds();
    if (const std::string error = op(dest); !error.empty()) {
      state.SkipWithError(error.c_str());
      break;
    }
    cpu += cpuSeconds() - before;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.unpackedBytes));
  state.counters["cpu_s"] = cpu / static_cast<double>(state.iterations());
}

std::string download(const std::string& zip) {
  return run({"curl", "-sSf", "-o", zip, setup().url}) ? "" : "curl failed";
}

void fetchOurs(benchmark::State& state) {
  measure(state, "ours", [](const std::string& dest) -> std::string {
    const auto r = recomp::net::fetch({.archiveBase = setup().server.base(),
                                       .repo = "owner/port",
                                       .ref = commit,
                                       .dest = dest,
                                       .tempDir = setup().work + "/tmp"});
    return r ? "" : r.error().message();
  });
}

// The fetch as a build makes it: every figure handed to the progress screen's reporter, which
// takes the record's lock a few times a second. `keepDir` "" keeps nothing.
// `path` "" is the loopback server at full speed, "/line" the one that keeps to `lineRate`.
std::string fetchAsABuild(const std::string& dest, const std::string& keepDir,
                          const std::string& path = "") {
  static recomp::app::App a;
  recomp::app::FetchProgress progress{a, a.generation, "owner/port"};
  const auto r = recomp::net::fetch(
      {.archiveBase = setup().server.base() + path,
       .repo = "owner/port",
       .ref = commit,
       .dest = dest,
       .tempDir = setup().work + "/tmp",
       .keepDir = keepDir,
       .onOrigin = [&](const recomp::net::ArchiveOrigin& o) { progress.origin(o.kept); },
       .onDownload = [&](std::uint64_t received,
                         std::uint64_t total) { progress.downloaded(received, total); },
       .onUnpack = [&](std::size_t written,
                       std::size_t files) { progress.unpacked(written, files); }});
  return r ? "" : r.error().message();
}

void fetchReported(benchmark::State& state) {
  measure(state, "ours", [](const std::string& dest) { return fetchAsABuild(dest, ""); });
}

// A second build: the archive kept by the first is there.
void sourceStepKept(benchmark::State& state) {
  const std::string keep = setup().work + "/keep";
  if (const std::string e = fetchAsABuild(setup().work + "/first", keep); !e.empty()) {
    state.SkipWithError(e.c_str());
    return;
  }
  measure(state, "ours", [keep](const std::string& dest) { return fetchAsABuild(dest, keep); });
}

// A first build: nothing kept yet, so it downloads, keeps and unpacks.
void sourceStepFirst(benchmark::State& state) {
  const std::string keep = setup().work + "/keep-first";
  measure(
      state, "ours", [keep](const std::string& dest) { return fetchAsABuild(dest, keep); },
      [keep] { fs::remove_all(keep); });
}

void sourceStepFirstOnALine(benchmark::State& state) {
  const std::string keep = setup().work + "/keep-first";
  measure(
      state, "ours", [keep](const std::string& dest) { return fetchAsABuild(dest, keep, "/line"); },
      [keep] { fs::remove_all(keep); });
}

void fetchCurlUnzip(benchmark::State& state) {
  measure(state, "infozip", [](const std::string& dest) -> std::string {
    const std::string zip = setup().work + "/tmp/download.zip";
    if (auto e = download(zip); !e.empty()) return e;
    const bool ok = run({"unzip", "-q", zip, "-d", dest});
    // Deleted inside the clock, so the cost of the intermediate file counts in full.
    fs::remove(zip);
    return ok ? "" : "unzip failed";
  });
}

void fetchCurlBsdtar(benchmark::State& state) {
  measure(state, "bsdtar", [](const std::string& dest) -> std::string {
    const std::string zip = setup().work + "/tmp/download.zip";
    if (auto e = download(zip); !e.empty()) return e;
    // bsdtar's -C needs an existing folder, whereas unzip's -d creates its own.
    fs::create_directories(dest);
    const bool ok = run({"bsdtar", "-xf", zip, "-C", dest});
    fs::remove(zip);
    return ok ? "" : "bsdtar failed";
  });
}

void unpackOurs(benchmark::State& state) {
  measure(state, "ours", [](const std::string& dest) -> std::string {
    // Reads the cached archive directly, so neither the server nor a download plays a part.
    const auto r = recomp::net::unzip(setup().archivePath, dest, commit, "owner/port");
    return r ? "" : r.error().message();
  });
}

// The same files written from memory by as many threads as unzip uses, each taking the next
// whole folder, the largest first: what the file system allows, the limit that unpacking can
// approach.
struct PlainFile {
  std::string path;  // below the top folder
  std::string data;
  unsigned mode;
};
struct PlainFolder {
  std::string path;
  std::vector<PlainFile> files;
};

std::vector<PlainFolder> readFolders(const std::string& archivePath) {
  std::vector<PlainFolder> out;
  int error = 0;
  zip_t* za = zip_open(archivePath.c_str(), ZIP_RDONLY, &error);
  if (za == nullptr) return out;
  for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    const std::string name = zip_get_name(za, index, ZIP_FL_ENC_RAW);
    const std::string rest = name.substr(name.find('/') + 1);
    if (rest.empty() || rest.back() == '/') continue;
    const auto slash = rest.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : rest.substr(0, slash);
    if (out.empty() || out.back().path != folder) out.push_back({folder, {}});
    zip_stat_t st;
    zip_stat_index(za, index, 0, &st);
    std::string data(st.size, '\0');
    zip_file_t* f = zip_fopen_index(za, index, 0);
    if (f != nullptr) {
      zip_fread(f, data.data(), data.size());
      zip_fclose(f);
    }
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    zip_file_get_external_attributes(za, index, 0, &opsys, &attributes);
    out.back().files.push_back({rest, std::move(data), ((attributes >> 16) & 0111) | 0644});
  }
  zip_discard(za);
  // The largest first, so that threads taking the next one finish together.
  const auto bytes = [](const PlainFolder& f) {
    std::size_t n = 0;
    for (const auto& file : f.files)
      n += file.data.size();
    return n;
  };
  std::ranges::stable_sort(out, std::ranges::greater{}, bytes);
  return out;
}

const std::vector<PlainFolder>& plainFolders() {
  static const std::vector<PlainFolder> folders = readFolders(setup().archivePath);
  return folders;
}

// A zip that `git archive` made of a real tree, named by NET_BENCH_REAL_ARCHIVE (its comment is
// the commit); "" when none is given, and its cases are not run.
std::string realArchive() {
  const char* path = std::getenv("NET_BENCH_REAL_ARCHIVE");
  return path != nullptr ? path : "";
}

const std::vector<PlainFolder>& realFolders() {
  static const std::vector<PlainFolder> folders = readFolders(realArchive());
  return folders;
}

std::size_t unzipThreads() {
  return recomp::net::unpackWorkers(std::numeric_limits<std::size_t>::max());
}

void writePlain(benchmark::State& state, const std::vector<PlainFolder>& folders) {
  measure(state, "plain", [&folders](const std::string& dest) -> std::string {
    const std::size_t threads = unzipThreads();
    std::atomic<bool> failed{false};
    std::atomic<std::size_t> next{0};
    {
      std::vector<std::jthread> writers;
      for (std::size_t t = 0; t < threads; ++t) {
        writers.emplace_back([&] {
          for (std::size_t i; (i = next.fetch_add(1)) < folders.size();) {
            std::error_code ec;
            fs::create_directories(dest + "/" + folders[i].path, ec);
            for (const auto& f : folders[i].files) {
              const std::string path = dest + "/" + f.path;
              const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, f.mode);
              if (fd < 0 || ::write(fd, f.data.data(), f.data.size()) !=
                                static_cast<ssize_t>(f.data.size())) {
                failed = true;
              }
              if (fd >= 0) ::close(fd);
            }
          }
        });
      }
    }
    return failed ? "a plain write failed" : "";
  });
}

void plainWriter(benchmark::State& state) {
  writePlain(state, plainFolders());
}

void plainWriterReal(benchmark::State& state) {
  writePlain(state, realFolders());
}

void unpackReal(benchmark::State& state) {
  measure(state, "ours", [](const std::string& dest) -> std::string {
    const auto r = recomp::net::unzip(realArchive(), dest);
    return r ? "" : r.error().message();
  });
}

// Another program unpacking `archive` into the folder, quietly, as a user would run it.
enum class Unpacker { infozip, bsdtar, sevenZip, zipfile };

std::string unpackWith(Unpacker program, const std::string& archive, const std::string& dest) {
  std::vector<std::string> command;
  switch (program) {
    case Unpacker::infozip:
      command = {"unzip", "-q", archive, "-d", dest};
      break;
    case Unpacker::bsdtar:
      fs::create_directories(dest);
      command = {"bsdtar", "-xf", archive, "-C", dest};
      break;
    case Unpacker::sevenZip:
      command = {"7zz", "x", "-bd", "-bso0", "-y", "-o" + dest, archive};
      break;
    case Unpacker::zipfile:
      command = {"python3", "-m", "zipfile", "-e", archive, dest};
      break;
  }
  const std::string name = command.at(0);
  return run(std::move(command)) ? "" : name + " failed";
}

template <Unpacker program>
void unpackOther(benchmark::State& state) {
  measure(state, "other",
          [](const std::string& dest) { return unpackWith(program, setup().archivePath, dest); });
}

template <Unpacker program>
void unpackOtherReal(benchmark::State& state) {
  measure(state, "other",
          [](const std::string& dest) { return unpackWith(program, realArchive(), dest); });
}

// Each comparison runs ours and the other program one after the other, so both see the same
// load on the machine.
const int registered = [] {
  const struct {
    const char* name;
    void (*fn)(benchmark::State&);
  } cases[] = {
      {"fetch+unpack vs curl+unzip", fetchOurs},
      {"fetch+unpack vs curl+unzip/baseline", fetchCurlUnzip},
      {"fetch+unpack vs curl+bsdtar", fetchOurs},
      {"fetch+unpack vs curl+bsdtar/baseline", fetchCurlBsdtar},
      {"unpack vs unzip", unpackOurs},
      {"unpack vs unzip/baseline", unpackOther<Unpacker::infozip>},
      {"unpack vs bsdtar", unpackOurs},
      {"unpack vs bsdtar/baseline", unpackOther<Unpacker::bsdtar>},
      {"unpack vs 7-Zip", unpackOurs},
      {"unpack vs 7-Zip/baseline", unpackOther<Unpacker::sevenZip>},
      {"unpack vs zipfile", unpackOurs},
      {"unpack vs zipfile/baseline", unpackOther<Unpacker::zipfile>},
      {"unpack vs plain writer", unpackOurs},
      {"unpack vs plain writer/baseline", plainWriter},
      {"real archive: unpack vs plain writer", unpackReal},
      {"real archive: unpack vs plain writer/baseline", plainWriterReal},
      {"real archive: unpack vs unzip", unpackReal},
      {"real archive: unpack vs unzip/baseline", unpackOtherReal<Unpacker::infozip>},
      {"real archive: unpack vs bsdtar", unpackReal},
      {"real archive: unpack vs bsdtar/baseline", unpackOtherReal<Unpacker::bsdtar>},
      {"real archive: unpack vs 7-Zip", unpackReal},
      {"real archive: unpack vs 7-Zip/baseline", unpackOtherReal<Unpacker::sevenZip>},
      {"real archive: unpack vs zipfile", unpackReal},
      {"real archive: unpack vs zipfile/baseline", unpackOtherReal<Unpacker::zipfile>},
      {"fetch with progress", fetchReported},
      {"fetch with progress/baseline", fetchOurs},
      {"source step with the kept archive", sourceStepKept},
      {"source step with the kept archive/baseline", sourceStepFirst},
      {"source step with the kept archive, 10 MB/s line", sourceStepKept},
      {"source step with the kept archive, 10 MB/s line/baseline", sourceStepFirstOnALine},
  };
  const bool real = !realArchive().empty();
  for (const auto& c : cases) {
    const std::string_view name = c.name;
    if (name.starts_with("real archive") && !real) continue;
    benchmark::RegisterBenchmark(c.name, c.fn)
        ->Iterations(3)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
  }
  return 0;
}();

}  // namespace
