/*
 * Checks that a path gets a warning from 260 UTF-16 units on, the unit Windows counts in, and none
 * below. Paths of letters with different UTF-8 lengths show that neither bytes nor characters are
 * counted.
 */
#include "port/long_path_note.h"

#include <gtest/gtest.h>

#include <string>

namespace recomp::port {
namespace {

TEST(LongPathNote, OnlyPastTheLimitInUtf16Units) {
  const std::string base = "C:\\Users\\someone\\Documents\\";
  // Adds whole letters until the length is reached, so a letter of two units may overshoot. The
  // base has 27 units: 117 such letters give exactly 261, while a wish for 260 would also end at
  // 261.
  const auto padded = [&](std::size_t length, std::string_view letter) {
    std::string path = base;
    while (windowsPathLength(path) < length)
      path += letter;
    return path;
  };
  const struct {
    std::string path;
    std::size_t length;
    bool note;
  } cases[] = {
      {padded(259, "a"), 259, false},
      {padded(260, "a"), 260, true},
      {padded(258, "\xC3\xA9"), 258, false},         // two bytes, one unit
      {padded(259, "\xE6\x97\xA5"), 259, false},     // three bytes, one unit
      {padded(261, "\xF0\x9F\x8E\xAE"), 261, true},  // four bytes, two units
      {"", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(windowsPathLength(c.path), c.length);
    const auto note = longPathNote(c.path);
    // The note is read below only when there is one, and it must name the measured length.
    ASSERT_EQ(note.has_value(), c.note);
    if (note) {
      EXPECT_NE(note->find(std::to_string(c.length) + " characters"), std::string::npos) << *note;
      EXPECT_NE(note->find("shorter path"), std::string::npos) << *note;
      EXPECT_TRUE(note->ends_with(".\n")) << *note;
    }
  }
}

}  // namespace
}  // namespace recomp::port
