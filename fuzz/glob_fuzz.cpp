// The path expander over a fixed folder tree, against a reference that walks the pattern
// element by element: the elements before the first one with a wildcard are used as written,
// every later element is matched against the names of each folder reached so far.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "core/paths.h"
#include "sys/fs.h"
#include "sys/wildcard_expand.h"
#include "wildcard_reference.h"

namespace {

// The tree the patterns are expanded in, made once per process and removed at its end.
class Tree {
 public:
  Tree() {
    std::string name = (std::filesystem::temp_directory_path() / "recomp-glob-XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr) recomp::fuzz::fail("no temporary folder");
    root_ = name;
    namespace fs = std::filesystem;
    const fs::path r{root_};
    for (const char* dir : {"a", "a/sub", "ab", "Ab", "[x]d", "dot.d"})
      fs::create_directories(r / dir);
    for (const char* file :
         {"a/x.txt", "a/y.TXT", "a/[x]", "a/sub/z", "ab/x.txt", "Ab/x.txt", "b.txt", "\xc3\xa9.dat",
          "[x]", ".hidden", "back\\slash", "a-b", "^", "-", "]", "*", "?"}) {
      std::ofstream{r / file} << "x";
    }
    fs::create_directory_symlink("a", r / "link");
    fs::create_symlink("nowhere", r / "dangling");
  }
  ~Tree() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  const std::string& root() const { return root_; }

 private:
  std::string root_;
};

bool hasWildcardChar(std::string_view s) {
  return s.find_first_of("*?[") != std::string_view::npos;
}

std::vector<std::string> reference(const std::string& pattern) {
  if (!hasWildcardChar(pattern)) {
    if (recomp::sys::isDir(pattern) || recomp::sys::fileExists(pattern)) return {pattern};
    return {};
  }
  std::vector<std::string_view> elements;
  for (std::size_t from = 0;;) {
    const std::size_t slash = pattern.find('/', from);
    elements.push_back(std::string_view{pattern}.substr(from, slash - from));
    if (slash == std::string::npos) break;
    from = slash + 1;
  }
  std::size_t first = 0;
  std::string prefix;
  while (!hasWildcardChar(elements[first])) {
    if (first > 0) prefix += '/';
    prefix += elements[first++];
  }
  std::vector<std::string> reached{prefix};
  for (std::size_t k = first; k < elements.size(); ++k) {
    std::vector<std::string> next;
    for (const std::string& dir : reached) {
      if (!recomp::sys::isDir(dir)) continue;
      std::vector<std::string> names;
      for (auto& entry : recomp::sys::listDir(dir))
        names.push_back(std::move(entry.name));
      std::sort(names.begin(), names.end());
      for (const std::string& name : names) {
        if (recomp::fuzz::referenceMatch(elements[k], name, U"/")) {
          next.push_back(recomp::joinPath({dir, name}));
        }
      }
    }
    reached = std::move(next);
  }
  return reached;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Tree tree;
  const std::string_view rel{reinterpret_cast<const char*>(data), size};
  // Patterns stay inside the tree: no way up out of it, and no NUL, which paths cannot hold.
  if (size > 256 || rel.find("..") != std::string_view::npos ||
      rel.find('\0') != std::string_view::npos) {
    return -1;
  }
  const std::string pattern = tree.root() + "/" + std::string{rel};
  const std::vector<std::string> got = recomp::sys::expandWildcard(pattern);
  const std::vector<std::string> want = reference(pattern);
  if (got != want) {
    recomp::fuzz::printEscaped("pattern", pattern);
    for (const auto& p : got)
      recomp::fuzz::printEscaped("expanded", p);
    for (const auto& p : want)
      recomp::fuzz::printEscaped("reference", p);
    recomp::fuzz::fail("the expander differs from the reference");
  }
  return 0;
}
