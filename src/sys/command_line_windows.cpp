#include "sys/command_line_windows.h"

#include <windows.h>

#include <memory>

#include "sys/command_line.h"
#include "sys/os/utf16.h"

namespace recomp::sys {
namespace {

// CommandLineToArgvW returns the pointers and their texts as one block, so a single LocalFree
// releases both.
struct LocalFreer {
  void operator()(wchar_t** p) const { LocalFree(p); }
};

}  // namespace

std::optional<std::vector<std::string>> splitCommandLine(std::wstring_view line) {
  const std::wstring text{line};  // CommandLineToArgvW needs the terminating zero
  int count = 0;
  const std::unique_ptr<wchar_t*, LocalFreer> parts{CommandLineToArgvW(text.c_str(), &count)};
  if (!parts) return std::nullopt;
  std::vector<std::string> args;
  args.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    args.push_back(narrow(parts.get()[i]));
  return args;
}

std::vector<std::string> commandLineArguments(int argc, char** argv) {
  if (auto args = splitCommandLine(GetCommandLineW())) return std::move(*args);
  return {argv, argv + argc};  // letters outside the ANSI code page are lost then
}

}  // namespace recomp::sys
