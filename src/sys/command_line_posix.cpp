/*
 * Copies `argv` into strings, byte for byte, without its terminating null.
 */
#include "sys/command_line.h"

namespace recomp::sys {

std::vector<std::string> commandLineArguments(int argc, char** argv) {
  return {argv, argv + argc};
}

}  // namespace recomp::sys
