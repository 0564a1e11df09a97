// This process's memory as the kernel counts it, for the benchmarks that report a peak.
#pragma once

#include <fstream>
#include <string>

namespace recomp::bench {

// A status field of this process in MB ("VmRSS", "VmHWM"); 0 when unknown.
inline double statusMegabytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string key;
  double kB = 0;
  while (status >> key) {
    if (key == field + ":") {
      status >> kB;
      return kB / 1000;
    }
    status.ignore(1 << 10, '\n');
  }
  return 0;
}

// Starts the peak ("VmHWM") again from what the process holds now.
inline void resetHighWater() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace recomp::bench
