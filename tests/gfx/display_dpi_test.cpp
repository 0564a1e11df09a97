/*
 * Feeds X resource text to xftDpi and checks that the value comes from a line beginning exactly
 * with "Xft.dpi:", and that missing, indented, negative or non-numeric entries give 0.
 */
#include "gfx/display_dpi.h"

#include <gtest/gtest.h>

namespace recomp::gfx {
namespace {

TEST(XftDpi, ReadsTheValueFromTheResourceText) {
  struct Case {
    const char* resources;
    double dpi;
  };
  const Case cases[] = {
      {"Xft.dpi:\t192\n", 192}, {"Xft.antialias:\t1\nXft.dpi:   144.5\nXft.hinting:\t1\n", 144.5},
      {"Xft.dpi:\t120", 120},   {"", 0},
      {"Xft.hinting:\t1\n", 0}, {"Xft.dpi:\tlarge\n", 0},
      {"Xft.dpi:\t-96\n", 0},   {"Xft.dpix:\t300\n", 0},
      {"  Xft.dpi:\t300\n", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(xftDpi(c.resources), c.dpi) << c.resources;
}

}  // namespace
}  // namespace recomp::gfx
