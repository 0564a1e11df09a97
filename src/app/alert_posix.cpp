/*
 * Passes the alert text to the gfx error box.
 */
#include "app/alert.h"
#include "gfx/message_box.h"

namespace recomp::app {

// The box's result is dropped, so callers learn of no failure.
void alert(std::string_view text) {
  (void)gfx::showErrorBox("recomp installer", text);
}

}  // namespace recomp::app
