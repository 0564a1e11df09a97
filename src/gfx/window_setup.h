// What the process must settle before the window system starts.
#pragma once

namespace recomp::gfx {

// Makes the window system read our strings (the title) as UTF-8.
void prepareWindowSystem();

}  // namespace recomp::gfx
