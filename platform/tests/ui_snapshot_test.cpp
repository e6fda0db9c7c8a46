// Snapshot PNGs and their comparison with goldens.
#include "platform/ui_snapshot.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "test_state_dir.h"

namespace {

namespace stdfs = std::filesystem;

// A small surface with a pattern, B G R X, rows top first.
struct Pixels {
  // Declared before bits and initialised first; the constructor's loops and both accessors compute
  // offsets from them.
  int w, h;
  std::vector<uint8_t> bits;
  Pixels(int width, int height) : w(width), h(height), bits(static_cast<size_t>(width) * height * 4) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t* p = &bits[(static_cast<size_t>(y) * w + x) * 4];
        // The colour depends only on the position, so two surfaces of different sizes agree
        // wherever they overlap. Pixel (3, 2) is blue 120, green 100, red 200. The fourth byte
        // starts at 0.
        p[0] = static_cast<uint8_t>(x * 40), p[1] = static_cast<uint8_t>(y * 50), p[2] = 200, p[3] = 0;
      }
  }
  uint8_t* At(int x, int y) { return &bits[(static_cast<size_t>(y) * w + x) * 4]; }
  // Borrows the bytes, so the Pixels object must outlive the view.
  zv::ui::SurfaceView View() const { return {w, h, static_cast<ptrdiff_t>(w) * 4, bits.data()}; }
};

class SnapshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets a folder under its own name, emptied first, so pictures from an earlier run
    // cannot make a check pass.
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    root_ = stdfs::path(zvtest::StateDir()) / "snapshots" / test;
    stdfs::remove_all(root_);
    paths_.goldenDir = root_ / "golden";
    paths_.outputDir = root_ / "out";
    // Were it set in the caller's environment, a comparison would renew the golden instead of
    // failing.
    unsetenv("ZV_UPDATE_GOLDENS");
  }
  // Also covers a test that stops at a failed ASSERT while the variable is set.
  void TearDown() override { unsetenv("ZV_UPDATE_GOLDENS"); }
  // The same place CompareSnapshot looks in when given the suite name "suite" and these paths.
  stdfs::path Golden(const char* name) const { return paths_.goldenDir / "suite" / (std::string(name) + ".png"); }

  stdfs::path root_;
  zv::ui::SnapshotPaths paths_;
};

TEST_F(SnapshotTest, EqualPicturesMatchAndTheFourthByteIsIgnored) {
  Pixels px(5, 4);
  ASSERT_TRUE(zv::ui::WriteSnapshotPng(Golden("equal"), px.View()));
  // Changes the unused byte of all 20 pixels after the golden was written, leaving the colours
  // alone.
  for (int i = 0; i < 5 * 4; ++i) px.bits[4 * i + 3] = 0x55;
  const zv::ui::SnapshotResult r = zv::ui::CompareSnapshot("suite", "equal", px.View(), paths_);
  EXPECT_EQ(r.outcome, zv::ui::SnapshotResult::Outcome::kMatch) << r.message;
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.differingPixels, 0u);
  // A match writes no picture to the output folder.
  EXPECT_FALSE(stdfs::exists(paths_.outputDir / "suite" / "equal.png"));
  // The PNG holds the pixels, opaque.
  std::vector<uint8_t> back;
  int w = 0, h = 0;
  ASSERT_TRUE(zv::ui::ReadSnapshotPng(Golden("equal"), &back, &w, &h));
  ASSERT_EQ(w, 5);
  ASSERT_EQ(h, 4);
  // Pixel (3, 2) in a row of 5 starts at byte (2 * 5 + 3) * 4 = 52. Its fourth byte reads 255
  // below, although the surface had 0 when it was written.
  EXPECT_EQ(back[(2 * 5 + 3) * 4 + 0], 3 * 40);
  EXPECT_EQ(back[(2 * 5 + 3) * 4 + 1], 2 * 50);
  EXPECT_EQ(back[(2 * 5 + 3) * 4 + 2], 200);
  EXPECT_EQ(back[(2 * 5 + 3) * 4 + 3], 255);
}

TEST_F(SnapshotTest, OnePixelOffFailsAndWritesTheDifferencePicture) {
  Pixels px(6, 3);
  ASSERT_TRUE(zv::ui::WriteSnapshotPng(Golden("off"), px.View()));
  // Green at (4, 1) goes from 50 to 51, the smallest change possible, so the comparison allows no
  // tolerance.
  px.At(4, 1)[1] ^= 1;  // one green level on one pixel
  const zv::ui::SnapshotResult r = zv::ui::CompareSnapshot("suite", "off", px.View(), paths_);
  EXPECT_EQ(r.outcome, zv::ui::SnapshotResult::Outcome::kMismatch);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.differingPixels, 1u);
  EXPECT_EQ(r.actual, paths_.outputDir / "suite" / "off.png");
  EXPECT_EQ(r.difference, paths_.outputDir / "suite" / "off.diff.png");
  EXPECT_NE(r.message.find("1 pixels differ"), std::string::npos) << r.message;
  // The actual picture is the surface; the difference marks the pixel red.
  std::vector<uint8_t> actual, diff;
  int w = 0, h = 0;
  ASSERT_TRUE(zv::ui::ReadSnapshotPng(r.actual, &actual, &w, &h));
  EXPECT_EQ(actual[(1 * 6 + 4) * 4 + 1], px.At(4, 1)[1]);
  ASSERT_TRUE(zv::ui::ReadSnapshotPng(r.difference, &diff, &w, &h));
  ASSERT_EQ(w, 6);
  ASSERT_EQ(h, 3);
  // Red is 0, 0, 255 in B G R order. The pattern's own red is 200, so an unmarked pixel copied
  // from it would not be counted.
  int red = 0;
  for (int i = 0; i < 6 * 3; ++i)
    if (diff[4 * i] == 0 && diff[4 * i + 1] == 0 && diff[4 * i + 2] == 255) ++red;
  EXPECT_EQ(red, 1);
  EXPECT_EQ(diff[(1 * 6 + 4) * 4 + 2], 255);
  EXPECT_EQ(diff[(1 * 6 + 4) * 4 + 1], 0);
  // The golden is left as it was.
  std::vector<uint8_t> golden;
  ASSERT_TRUE(zv::ui::ReadSnapshotPng(Golden("off"), &golden, &w, &h));
  // The golden still has 50 where the surface now has 51.
  EXPECT_NE(golden[(1 * 6 + 4) * 4 + 1], px.At(4, 1)[1]);
}

TEST_F(SnapshotTest, ASizeChangeCountsEveryPixelOutsideTheCommonPart) {
  // The common 4 x 3 part is equal by construction, which leaves the fifth column of 3 pixels as
  // the whole difference.
  Pixels small(4, 3), big(5, 3);
  ASSERT_TRUE(zv::ui::WriteSnapshotPng(Golden("size"), small.View()));
  const zv::ui::SnapshotResult r = zv::ui::CompareSnapshot("suite", "size", big.View(), paths_);
  EXPECT_EQ(r.outcome, zv::ui::SnapshotResult::Outcome::kMismatch);
  EXPECT_EQ(r.differingPixels, 3u);  // the fifth column
}

TEST_F(SnapshotTest, MissingGoldensFailUntilRenewed) {
  Pixels px(3, 2);
  zv::ui::SnapshotResult r = zv::ui::CompareSnapshot("suite", "new", px.View(), paths_);
  EXPECT_EQ(r.outcome, zv::ui::SnapshotResult::Outcome::kMissingGolden);
  EXPECT_FALSE(r.ok());
  // The picture is still written to the output folder, so that it can be looked at, but it does
  // not become the golden by itself.
  EXPECT_TRUE(stdfs::exists(r.actual));
  EXPECT_FALSE(stdfs::exists(Golden("new")));

  // The variable is read at each comparison, so setting and clearing it within one test takes
  // effect at once.
  setenv("ZV_UPDATE_GOLDENS", "1", 1);
  r = zv::ui::CompareSnapshot("suite", "new", px.View(), paths_);
  EXPECT_EQ(r.outcome, zv::ui::SnapshotResult::Outcome::kGoldenWritten);
  EXPECT_TRUE(r.ok());
  ASSERT_TRUE(stdfs::exists(Golden("new")));
  // A changed picture renews the golden too.
  px.At(0, 0)[0] = 7;
  r = zv::ui::CompareSnapshot("suite", "new", px.View(), paths_);
  EXPECT_EQ(r.outcome, zv::ui::SnapshotResult::Outcome::kGoldenWritten);
  unsetenv("ZV_UPDATE_GOLDENS");
  // With renewing off again, a match proves that the golden holds the changed pixel and not the
  // first picture.
  r = zv::ui::CompareSnapshot("suite", "new", px.View(), paths_);
  EXPECT_EQ(r.outcome, zv::ui::SnapshotResult::Outcome::kMatch) << r.message;
}

TEST_F(SnapshotTest, DefaultFoldersAndTheirOverrides) {
  // Any overrides from outside have to go first, or the defaults would not be seen.
  unsetenv("ZV_GOLDEN_DIR");
  unsetenv("ZV_SNAPSHOT_DIR");
  const zv::ui::SnapshotPaths p = zv::ui::DefaultSnapshotPaths();
  EXPECT_EQ(p.goldenDir.filename(), "ui");
  EXPECT_EQ(p.goldenDir.parent_path().filename(), "golden");
  // The default golden folder lies two levels below the test sources, which the presence of a
  // known source file confirms. The output folder is checked likewise by the build folder's
  // CMakeCache.txt.
  EXPECT_TRUE(stdfs::exists(p.goldenDir.parent_path().parent_path() / "ximage_test.cpp"));
  EXPECT_EQ(p.outputDir.filename(), "snapshots");
  EXPECT_TRUE(stdfs::exists(p.outputDir.parent_path() / "CMakeCache.txt"));
  setenv("ZV_GOLDEN_DIR", (root_ / "g").c_str(), 1);
  setenv("ZV_SNAPSHOT_DIR", (root_ / "s").c_str(), 1);
  const zv::ui::SnapshotPaths q = zv::ui::DefaultSnapshotPaths();
  // Cleared before the checks, so the overrides do not reach later tests.
  unsetenv("ZV_GOLDEN_DIR");
  unsetenv("ZV_SNAPSHOT_DIR");
  EXPECT_EQ(q.goldenDir, root_ / "g");
  EXPECT_EQ(q.outputDir, root_ / "s");
  Pixels px(2, 2);
  // Writes the picture without comparing it, and returns its path.
  const stdfs::path written = zv::ui::WriteSnapshotForReview("suite", "review", px.View(), paths_);
  EXPECT_EQ(written, paths_.outputDir / "suite" / "review.png");
  EXPECT_TRUE(stdfs::exists(written));
}

// A picture written over another replaces it whole and leaves nothing else
// in its folder: it is written aside and renamed into place, so a reader
// waiting for the file never meets it half written.
TEST_F(SnapshotTest, APictureWrittenAgainReplacesTheOldOneWhole) {
  // Neither size contains the other, so a remainder of the first picture would show in the
  // dimensions.
  Pixels first(5, 4), second(7, 3);
  ASSERT_TRUE(zv::ui::WriteSnapshotPng(Golden("again"), first.View()));
  ASSERT_TRUE(zv::ui::WriteSnapshotPng(Golden("again"), second.View()));
  std::vector<uint8_t> back;
  int w = 0, h = 0;
  ASSERT_TRUE(zv::ui::ReadSnapshotPng(Golden("again"), &back, &w, &h));
  EXPECT_EQ(w, 7);
  EXPECT_EQ(h, 3);
  std::vector<std::string> names;
  // Lists the folder to show that the temporary file is gone too.
  for (const auto& entry : stdfs::directory_iterator(Golden("again").parent_path()))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"again.png"});
  // A folder that cannot be written to gives an error and no picture.
  const stdfs::path blocked = root_ / "blocked";
  { std::ofstream(blocked) << "a file where the folder would be"; }
  std::string error;
  // The parent of x.png is an ordinary file, so no folder can be made there.
  EXPECT_FALSE(zv::ui::WriteSnapshotPng(blocked / "x.png", first.View(), &error));
  EXPECT_FALSE(error.empty());
}

TEST_F(SnapshotTest, BadSurfacesAndFilesAreErrors) {
  Pixels px(3, 2);
  zv::ui::SurfaceView bad = px.View();
  // A row of 3 pixels needs 12 bytes.
  bad.stride = 4;  // shorter than a row
  std::vector<uint8_t> png;
  EXPECT_FALSE(zv::ui::EncodeSnapshotPng(bad, &png));
  EXPECT_EQ(zv::ui::CompareSnapshot("suite", "bad", bad, paths_).outcome, zv::ui::SnapshotResult::Outcome::kError);
  // An ofstream does not create folders, so without this the junk file would not exist and the
  // outcome would be a missing golden.
  stdfs::create_directories(Golden("junk").parent_path());
  { std::ofstream(Golden("junk")) << "not a png"; }
  const zv::ui::SnapshotResult r = zv::ui::CompareSnapshot("suite", "junk", px.View(), paths_);
  // A golden that cannot be read is an error of its own, neither a mismatch nor a missing golden.
  EXPECT_EQ(r.outcome, zv::ui::SnapshotResult::Outcome::kError);
  EXPECT_FALSE(r.message.empty());
}

}  // namespace
