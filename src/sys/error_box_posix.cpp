// No box of the system's own here: the window library's draws it.
#include "sys/error_box.h"

namespace recomp::sys {

void showErrorBox(std::string_view caption, std::string_view text, DrawnErrorBox drawn) {
  if (drawn) (void)drawn(caption, text);
}

}  // namespace recomp::sys
