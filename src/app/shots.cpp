// Screenshot mode's steps. The scenes and the saving come with screenshot mode; until then a
// run with a screenshot folder shows the window as usual.
#include "app/app.h"

namespace recomp::app {

void App::shotScene() {}
void App::saveShot(const gfx::DrawList& /*target*/) {}

}  // namespace recomp::app
