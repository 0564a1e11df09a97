#include "sys/folder_dialog.h"

namespace recomp::sys {

WindowRef activeWindow() {
  return nullptr;
}

Result<std::optional<std::string>> chooseFolder(std::string_view, std::string_view, WindowRef) {
  return fail("no folder dialog of the system's own here");
}

}  // namespace recomp::sys
