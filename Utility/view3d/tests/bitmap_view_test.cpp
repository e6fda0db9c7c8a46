// The bitmap view as the hosts use it: the stream's sizes and codes, its
// exact headers, and the device picture drawn by the renderer: the body
// with its installed units, highlights, the background, and an alert's
// camera and marker at once.
#include <gtest/gtest.h>

#include <cstring>

#include "model_fixture.h"
#include "view3d_library.h"

namespace view3dtest {
namespace {

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

class BitmapView : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Lib().bound, 23);
    path_ = InstallDemo();
    Lib().CreateBmp(1);
    ASSERT_EQ(Lib().SetDataPath(nullptr, path_.c_str()), 1);
  }
  // The hosts' calls before a picture.
  void Picture(DWORD options) {
    ASSERT_EQ(Lib().SetPicture(nullptr, 1, 5, options, 0), 1);
    Lib().SetColor(nullptr, 1, 0x00C19762);
    Lib().SetColor(nullptr, 2, 0x00B4E119);
    Lib().SetOption(nullptr, 16);
  }
  std::string path_;
};

TEST_F(BitmapView, StreamSizesAndCodes) {
  Picture(0);
  struct Case {
    DWORD w, h;
    bool buffer;
    DWORD given;
    DWORD code;
    DWORD sizeAfter;
  } cases[] = {
      {3, 2, false, 0, 8, 78},        // rows of 9 bytes padded to 12
      {3, 2, true, 77, 8, 78},        // one byte short
      {3, 2, true, 78, 0, 78},        // exactly the size
      {4, 1, false, 0, 8, 54 + 12},
      {0, 5, false, 1234, 87, 1234},  // width 0: size untouched
      {5, 0, true, 1234, 87, 1234},
      {70000, 70000, false, 1234, 87, 1234},  // the stream would not fit 32 bits
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> buffer(c.given + 16, 0xEE);
    DWORD size = c.given;
    EXPECT_EQ(Lib().GetBitmapStream(c.w, c.h, c.buffer ? buffer.data() : nullptr, &size), c.code) << c.w << "x" << c.h;
    EXPECT_EQ(size, c.sizeAfter) << c.w << "x" << c.h;
    if (c.code != 0) {
      for (uint8_t b : buffer) ASSERT_EQ(b, 0xEE) << "written on failure";
    }
  }
}

TEST_F(BitmapView, TheHeadersAreThoseOfABmpFile) {
  Picture(0);
  const view3dtest::Picture p = Fetch(5, 3);
  ASSERT_EQ(p.stream.size(), 54u + 16u * 3u);
  EXPECT_EQ(p.stream[0], 'B');
  EXPECT_EQ(p.stream[1], 'M');
  EXPECT_EQ(U32(p.stream, 2), 102u);
  EXPECT_EQ(U32(p.stream, 6), 0u);
  EXPECT_EQ(U32(p.stream, 10), 54u);
  EXPECT_EQ(U32(p.stream, 14), 40u);
  EXPECT_EQ(U32(p.stream, 18), 5u);
  EXPECT_EQ(U32(p.stream, 22), 3u);
  EXPECT_EQ(p.stream[26] | (p.stream[27] << 8), 1);
  EXPECT_EQ(p.stream[28] | (p.stream[29] << 8), 24);
  EXPECT_EQ(U32(p.stream, 30), 0u);
  EXPECT_EQ(U32(p.stream, 34), 48u);
  for (size_t i = 38; i < 54; ++i) EXPECT_EQ(p.stream[i], 0) << i;
}

TEST_F(BitmapView, TheDevicePictureShowsTheInstalledUnits) {
  Picture(0x0F);
  const view3dtest::Picture all = Fetch(240, 240);
  ASSERT_EQ(all.width, 240);
  Keep(all, "device_all_units");
  // The background (0x00C19762 is red 0x62, green 0x97, blue 0xC1) at the
  // corners; the device in the middle.
  const uint32_t background = 0x6297C1;
  for (auto [x, y] : {std::pair{0, 0}, {239, 0}, {0, 239}, {239, 239}}) EXPECT_EQ(all.At(x, y), background);
  EXPECT_NE(all.At(120, 120), background);
  const int deviceAll = 240 * 240 - all.Count(background, 2);
  // Nothing of the device touches the picture's edges.
  for (int i = 0; i < 240; ++i) {
    EXPECT_EQ(all.At(i, 0), background) << i;
    EXPECT_EQ(all.At(i, 239), background) << i;
    EXPECT_EQ(all.At(0, i), background) << i;
    EXPECT_EQ(all.At(239, i), background) << i;
  }

  Picture(0);
  const view3dtest::Picture body = Fetch(240, 240);
  Keep(body, "device_body_only");
  const int deviceBody = 240 * 240 - body.Count(background, 2);
  EXPECT_GT(deviceBody, 240 * 240 / 10);
  // The camera moves back for the taller stack, but the units still add to
  // the picture.
  EXPECT_NE(deviceAll, deviceBody);
}

TEST_F(BitmapView, HighlightedPartsTakeTheHighlightColour) {
  Picture(0x03);
  const view3dtest::Picture plain = Fetch(200, 200);
  Lib().SetHighlight(nullptr, 0, 0x10);  // the paper trays
  const view3dtest::Picture lit = Fetch(200, 200);
  Keep(lit, "device_trays_highlighted");
  // Lit faces of the highlight colour (0x19E1B4 scaled by the light).
  const auto greenish = [](const view3dtest::Picture& p) {
    int n = 0;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        const uint32_t c = p.At(x, y);
        const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        n += g > r + 60 && g > b + 10;
      }
    return n;
  };
  EXPECT_EQ(greenish(plain), 0);
  EXPECT_GT(greenish(lit), 500);
  Lib().SetHighlight(nullptr, 0x10, 0);
  EXPECT_EQ(greenish(Fetch(200, 200)), 0);
}

TEST_F(BitmapView, AnAlertShowsItsCameraAndMarkerAtOnce) {
  Picture(0x03);
  const view3dtest::Picture before = Fetch(220, 220);
  EXPECT_EQ(Lib().SetAlert(nullptr, 40034), 1);  // the front cover
  EXPECT_EQ(Lib().GetTroubleTipID(nullptr), 501u);
  const view3dtest::Picture alert = Fetch(220, 220);
  Keep(alert, "device_cover_open");
  // The cover is drawn in the alert colour (red) and the marker is red.
  const auto reddish = [](const view3dtest::Picture& p) {
    int n = 0;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        const uint32_t c = p.At(x, y);
        const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        n += r > g + 80 && r > b + 80;
      }
    return n;
  };
  EXPECT_EQ(reddish(before), 0);
  EXPECT_GT(reddish(alert), 300);
  EXPECT_EQ(Lib().SetAlert(nullptr, 0), 0);  // no alert: all end, the cover closes
  EXPECT_EQ(Lib().GetTroubleTipID(nullptr), 0xFFFFu);
  EXPECT_EQ(reddish(Fetch(220, 220)), 0);
  // The camera stays where the alert put it until the options reset it.
  Lib().SetOption(nullptr, 16);
  const view3dtest::Picture after = Fetch(220, 220);
  int differing = 0;
  for (int y = 0; y < 220; ++y)
    for (int x = 0; x < 220; ++x) differing += after.At(x, y) != before.At(x, y);
  EXPECT_LT(differing, 220 * 220 / 100);  // the camera is back where it was
}

}  // namespace
}  // namespace view3dtest
