// What shortcuts are called, alike on every system.
#include "sys/shortcut.h"

#include "core/paths.h"

namespace recomp::sys {

std::string_view shortcutName(std::string_view target) {
  const std::string_view name = fileName(target);
  return name.substr(0, name.size() - fileExtension(name).size());
}

}  // namespace recomp::sys
