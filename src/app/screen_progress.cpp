// The build progress screen. Until it is drawn here, Draw shows the chrome alone.
#include "app/app.h"

namespace recomp::app {

void App::drawWork(gfx::DrawList& /*target*/) {}

}  // namespace recomp::app
