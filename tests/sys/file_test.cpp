/*
 * Exercises File and removeIfUnheld on real files in a temporary folder. Reads name their own
 * offset, while writes to a held file go on at its end, so a later opening can resume it. The hold
 * lasts as long as the File is open, which makes the order of opening, closing and removing the
 * point of the later tests.
 */
#include "sys/file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/temp_dir.h"
#include "sys/fs.h"

namespace recomp::sys {
namespace {

// A held file stays while it is open and goes once closed; other files go at once.
TEST(FileRead, ReadsAtAnOffsetAndStopsWhereTheFileEnds) {
  test::TempDir tmp;
  const std::string path = tmp.write("data.bin", "0123456789");
  auto file = File::openRead(path);
  ASSERT_TRUE(file) << file.error().message();
  const struct {
    std::uint64_t offset;
    std::size_t asked;
    std::string read;
  } cases[] = {{0, 4, "0123"}, {3, 4, "3456"}, {7, 10, "789"},
               {10, 4, ""},    {1000, 4, ""},  {0, 0, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    // The buffer's size is the number of bytes asked for, and only the first n count afterwards.
    // Asking for 10 at offset 7 of ten bytes gives n = 3 and "789"; at or past the end n is 0, not
    // an error.
    std::string out(c.asked, '?');
    const auto n = file->readAt(c.offset, out);
    ASSERT_TRUE(n) << n.error().message();
    EXPECT_EQ(out.substr(0, *n), c.read);
  }
  EXPECT_FALSE(File::openRead(tmp.path("missing.bin")));
}

TEST(HeldFile, OnlyAnOpenHeldFileIsKeptFromRemoval) {
  test::TempDir tmp;
  auto held = File::createHeldTemp(tmp.path(), "recomp-", ".part");
  ASSERT_TRUE(held) << held.error().message();
  auto plain = File::createTemp(tmp.path(), "recomp-", ".zip");
  ASSERT_TRUE(plain) << plain.error().message();
  const std::string closed = tmp.write("closed.part", "left by a process that ended");

  EXPECT_FALSE(removeIfUnheld(held->path()));
  EXPECT_TRUE(fileExists(held->path()));
  // The refused removal must leave the open file usable.
  ASSERT_TRUE(held->write("still written"));
  EXPECT_TRUE(removeIfUnheld(closed));
  EXPECT_FALSE(fileExists(closed));
  ASSERT_TRUE(plain->close());
  EXPECT_TRUE(removeIfUnheld(plain->path()));

  ASSERT_TRUE(held->close());
  EXPECT_TRUE(removeIfUnheld(held->path()));
  EXPECT_FALSE(fileExists(held->path()));
  // A missing file gives false too, so false alone does not mean that someone holds it.
  EXPECT_FALSE(removeIfUnheld(tmp.path("missing.part")));
}

// A resumable file: made when missing, written at its end when reopened, held against a
// second writer while open, and emptied in place.
TEST(HeldFile, OpenHeldGoesOnAtTheEndAndHoldsTheFile) {
  test::TempDir tmp;
  const std::string path = tmp.path("owner%2Fname.zip.part");
  {
    auto first = File::openHeld(path);
    ASSERT_TRUE(first) << first.error().message();
    ASSERT_TRUE(first->write("half"));
    EXPECT_FALSE(File::openHeld(path)) << "a second writer while it is held";
    EXPECT_FALSE(removeIfUnheld(path));
  }
  // The end of the block destroyed first and with it the hold; until then this call would be
  // refused like the one above.
  auto again = File::openHeld(path);
  ASSERT_TRUE(again) << again.error().message();
  ASSERT_TRUE(again->write(" and the rest"));
  ASSERT_TRUE(again->close());
  EXPECT_EQ(readFile(path).value_or(""), "half and the rest");

  auto emptied = File::openHeld(path);
  ASSERT_TRUE(emptied) << emptied.error().message();
  // After this the next write starts at the beginning, so "anew" stands alone, without old text or
  // a gap before it.
  ASSERT_TRUE(emptied->truncate());
  ASSERT_TRUE(emptied->write("anew"));
  ASSERT_TRUE(emptied->close());
  EXPECT_EQ(readFile(path).value_or(""), "anew");
}

}  // namespace
}  // namespace recomp::sys
