/*
 * Runs a child to completion: a failed start returns its error before there is anything to wait
 * for.
 */
#include "sys/process.h"

namespace recomp::sys {

Result<ProcessExit> runProcess(std::string_view program, std::span<const std::string> args,
                               const ProcessOptions& options) {
  auto started = Process::start(program, args, options);
  if (!started) return std::unexpected(started.error());
  return started->wait();
}

}  // namespace recomp::sys
