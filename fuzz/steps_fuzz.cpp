// The step times file read from arbitrary bytes: what it gives is within the file's bounds and
// survives being written and read again unchanged.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "check.h"
#include "port/step_times.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace recomp::port;
  const std::string_view bytes{reinterpret_cast<const char*>(data), size};
  const auto times = decodeStepTimes(bytes);
  if (times.size() > maxTimedSteps) recomp::fuzz::fail("more steps than a file keeps");
  for (const auto t : times) {
    if (t.count() < 0 || t > maxStepTime) recomp::fuzz::fail("a step time out of bounds");
  }
  if (!times.empty() && decodeStepTimes(encodeStepTimes(times)) != times) {
    recomp::fuzz::printEscaped("input", bytes);
    recomp::fuzz::fail("read times do not survive writing and reading");
  }
  return 0;
}
