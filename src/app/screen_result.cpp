// The result screens: ready to play, and the build stopped. Until they are drawn here, Draw
// shows the chrome alone.
#include "app/app.h"

namespace recomp::app {

void App::drawDone(gfx::DrawList& /*target*/) {}
void App::drawFail(gfx::DrawList& /*target*/) {}

}  // namespace recomp::app
