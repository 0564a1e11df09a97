// Files the app tests carry inside their executable (see tests/CMakeLists.txt).
#pragma once

#include <string_view>

namespace embedded {
std::string_view fixtureManifest();
std::string_view fontRegular();
std::string_view fontBold();
std::string_view fontMono();
}  // namespace embedded

namespace recomp::testdata {
using embedded::fixtureManifest;
using embedded::fontBold;
using embedded::fontMono;
using embedded::fontRegular;
}  // namespace recomp::testdata
