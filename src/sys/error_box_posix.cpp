#include "sys/error_box.h"

namespace recomp::sys {

void showErrorBox(std::string_view caption, std::string_view text, DrawnErrorBox drawn) {
  if (drawn) (void)drawn(caption, text);
}

}  // namespace recomp::sys
