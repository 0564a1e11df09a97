// The flag parser over arbitrary arguments (NUL-separated): never a crash; a bad-flags result
// says why; a folder for -shots is an argument or the text after an "=" of one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

#include "check.h"
#include "port/flags.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in{reinterpret_cast<const char*>(data), size};
  std::vector<std::string_view> args;
  for (std::size_t from = 0; from < in.size();) {
    const std::size_t nul = std::min(in.find('\0', from), in.size());
    args.push_back(in.substr(from, nul - from));
    from = nul + 1;
  }
  const auto result = recomp::port::parseFlags(args);
  if (const auto* bad = std::get_if<recomp::port::BadFlags>(&result); bad && bad->message.empty()) {
    recomp::fuzz::fail("bad flags without a message");
  }
  if (const auto* flags = std::get_if<recomp::port::Flags>(&result);
      flags && !flags->shots.empty()) {
    bool fromArgs = false;
    for (std::string_view a : args) {
      const std::size_t eq = a.find('=');
      fromArgs = fromArgs || a == flags->shots ||
                 (eq != std::string_view::npos && a.substr(eq + 1) == flags->shots);
    }
    if (!fromArgs) {
      recomp::fuzz::printEscaped("shots", flags->shots);
      recomp::fuzz::fail("a -shots folder that no argument gave");
    }
  }
  (void)recomp::port::usage(args.empty() ? std::string_view{"prog"} : args.front());
  return 0;
}
