#include "gfx/message_box.h"
#include "sys/error_box.h"

namespace recomp::sys {

void alert(std::string_view text) {
  (void)gfx::showErrorBox("recomp installer", text);
}

}  // namespace recomp::sys
