// JPEG pass-through: the application's JPEG goes out unchanged up to its
// end marker, placed and sized from its frame header.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "rndr_image/dct_encoder.h"
#include "xl_image_fixture.h"

namespace xltest {
namespace {

// Encodes a w by h RGB pattern and returns the JPEG bytes. The fill wraps at 256, so byte 37 is
// 259 - 256 = 3. The encoder hands its buffer back through p, and the bytes are copied into the
// string before std::free releases it.
std::string MakeJpeg(INT w, INT h) {
  std::vector<BYTE> rgb(3 * static_cast<size_t>(w) * h);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<BYTE>(i * 7);
  BYTE* p = nullptr;
  const DWORD n = rndr::JpegEncodeRgb(w, h, rgb.data(), &p);
  std::string s(reinterpret_cast<char*>(p), n);
  std::free(p);
  return s;
}

// A bitmap whose bits are JPEG data, with the header's size and image size.
struct JpegBitmap : CMemBitmap {
  // The base is built as 1 x 1 and its header is then overwritten, so w and h need not agree with
  // the size in the JPEG's own frame. padTo can lengthen the data with zeros but not shorten it,
  // and biSizeImage counts that padding.
  JpegBitmap(const std::string& jpeg, LONG w, LONG h, size_t padTo = 0) : CMemBitmap(1, 1, 24) {
    header.biWidth = w;
    header.biHeight = h;
    header.biCompression = BI_JPEG;
    data.assign(jpeg.begin(), jpeg.end());
    if (data.size() < padTo) data.resize(padTo, 0);
    header.biSizeImage = static_cast<DWORD>(data.size());
  }
};

struct Sent {
  pxldec::Result result;
  std::vector<XlImage> images;
  std::vector<std::vector<double>> clipRects;
};

// Closes the rig before decoding, so this has to be the last use of the rig. Clip rectangles are
// kept in stream order.
Sent Finish(ImageRig& rig) {
  Sent s;
  s.result = rig.Close();
  s.images = Images(rig.job.output, s.result);
  for (const auto& it : s.result.items)
    if (it.op == pclxl::kSetClipRectangle) s.clipRects.push_back(it.Find(pclxl::kAttrBoundingBox)->values);
  return s;
}

TEST(PclXlJpeg, PassThroughCases) {
  const std::string jpeg640 = MakeJpeg(640, 480);
  const std::string jpeg200 = MakeJpeg(200, 100);
  struct Case {
    const char* name;
    const std::string* jpeg;
    LONG hw, hh;
    size_t padTo;
    bool stretch;
    INT sx, sy, sw, sh, dx, dy, dw, dh;
    int srcW, srcH, dstW, dstH, cx, cy;
    bool clip;
  };
  // In the last case the whole 640 x 480 frame is placed and a clip shows the wanted part: the
  // scale is 200 / 200 = 1, so the cursor is 1000 - 100 = 900 and 1000 - 50 = 950. In the third
  // case the source size comes from the 200 x 100 frame, while the destination keeps the 100 x 50
  // of the blit.
  const Case cases[] = {
      {"BitBlt 640 x 480", &jpeg640, 640, 480, 0, false, 0, 0, 640, 480, 100, 200, 640, 480, 640, 480, 640, 480, 100,
       200, false},
      {"padding after the end marker", &jpeg640, 640, 480, 200000, false, 0, 0, 640, 480, 0, 0, 640, 480, 640, 480,
       640, 480, 0, 0, false},
      {"frame larger than the header", &jpeg200, 100, 50, 0, false, 0, 0, 100, 50, 10, 10, 100, 50, 200, 100, 100, 50,
       10, 10, false},
      {"StretchBlt doubled, no clip region", &jpeg640, 640, 480, 0, true, 0, 0, 640, 480, 0, 0, 1280, 960, 640, 480,
       1280, 960, 0, 0, true},
      {"StretchBlt of a part", &jpeg640, 640, 480, 0, true, 100, 50, 200, 100, 1000, 1000, 200, 100, 640, 480, 200, 100,
       900, 950, true},
  };
  for (const Case& c : cases) {
    ImageRig rig;
    JpegBitmap bm(*c.jpeg, c.hw, c.hh, c.padTo);
    EXPECT_TRUE(CPdlPclXL::IsJPEG(&bm));
    // Set beforehand so that the 0 expected below shows that EmitJPEGBlt cleared it.
    rig.pdl.m_bBlankPageCandidate = 1;
    if (c.stretch) {
      StretchBltEvent e{};
      e.pSource = &bm;
      e.lSrcLeft = c.sx;
      e.lSrcTop = c.sy;
      e.lSrcWidth = c.sw;
      e.lSrcHeight = c.sh;
      e.lDstLeft = c.dx;
      e.lDstTop = c.dy;
      e.lDstWidth = c.dw;
      e.lDstHeight = c.dh;
      EXPECT_EQ(rig.pdl.EmitJPEGBlt(&e), 0);
    } else {
      BitBltEvent e{};
      e.pSource = &bm;
      e.lDstLeft = c.dx;
      e.lDstTop = c.dy;
      e.lDstWidth = c.dw;
      e.lDstHeight = c.dh;
      e.ptSource = POINT{c.sx, c.sy};
      EXPECT_EQ(rig.pdl.EmitJPEGBlt(&e), 0);
    }
    EXPECT_EQ(rig.pdl.m_bBlankPageCandidate, 0);
    const Sent s = Finish(rig);
    ASSERT_EQ(s.images.size(), 1u) << c.name;
    const XlImage& img = s.images[0];
    EXPECT_EQ(img.srcW, c.srcW) << c.name;
    EXPECT_EQ(img.srcH, c.srcH) << c.name;
    EXPECT_EQ(img.dstW, c.dstW) << c.name;
    EXPECT_EQ(img.dstH, c.dstH) << c.name;
    EXPECT_EQ(img.cursorX, c.cx) << c.name;
    EXPECT_EQ(img.cursorY, c.cy) << c.name;
    EXPECT_EQ(img.modes, std::vector<int>{2}) << c.name;
    EXPECT_EQ(img.heights, std::vector<int>{c.srcH}) << c.name;
    // The padded bitmap holds 200000 bytes, yet the block must equal the original JPEG, so the
    // added zeros have to be dropped.
    EXPECT_EQ(img.blocks[0], *c.jpeg) << c.name << ": the data up to the end marker";
    EXPECT_EQ(!s.clipRects.empty(), c.clip) << c.name;
    if (c.clip) {
      EXPECT_EQ(s.clipRects[0], (std::vector<double>{double(c.dx), double(c.dy), double(c.dx + c.dw),
                                                     double(c.dy + c.dh)}))
          << c.name;
    }
  }
}

TEST(PclXlJpeg, FrameHeaderParser) {
  const std::string jpeg = MakeJpeg(33, 17);
  // No frame can give a size of -1, so a -1 left afterwards shows that the parser wrote nothing.
  INT w = -1, h = -1;
  EXPECT_EQ(CPdlPclXL::GetBitsPerComponent(reinterpret_cast<const BYTE*>(jpeg.data()), jpeg.size(), &w, &h), 24);
  EXPECT_EQ(w, 33);
  EXPECT_EQ(h, 17);
  // Cut anywhere before the frame fields: the walk ends within the data and
  // the size is left as it was.
  size_t frame = 0;
  // The search starts past the two-byte start marker, which lets 0 stand for "not found" in the
  // assert below.
  for (size_t i = 2; i + 1 < jpeg.size(); ++i)
    if (static_cast<BYTE>(jpeg[i]) == 0xFF && static_cast<BYTE>(jpeg[i + 1]) == 0xC0) {
      frame = i;
      break;
    }
  ASSERT_GT(frame, 0u);
  // The longest cut keeps frame + 9 bytes and lacks just the component count; n = 0 passes an
  // empty buffer.
  for (size_t n = 0; n < frame + 10; ++n) {
    std::vector<BYTE> cut(jpeg.begin(), jpeg.begin() + static_cast<ptrdiff_t>(n));
    w = h = -1;
    EXPECT_EQ(CPdlPclXL::GetBitsPerComponent(cut.data(), cut.size(), &w, &h), 24);
    EXPECT_EQ(w, -1) << n;
  }
  // One component gives 8 bits.
  std::string grey = jpeg;
  // The component count is 9 bytes on from the marker: 2 for the marker, 2 for the length, 1 for
  // the precision, 2 each for height and width.
  grey[frame + 9] = 1;
  EXPECT_EQ(CPdlPclXL::GetBitsPerComponent(reinterpret_cast<const BYTE*>(grey.data()), grey.size(), &w, &h), 8);
  // Not a JPEG: still 24, the size untouched, and the image still sent with
  // the header's size.
  const std::string junk = "not a jpeg at all";
  w = -1;
  EXPECT_EQ(CPdlPclXL::GetBitsPerComponent(reinterpret_cast<const BYTE*>(junk.data()), junk.size(), &w, &h), 24);
  EXPECT_EQ(w, -1);
  ImageRig rig;
  JpegBitmap bm(junk, 30, 20);
  BitBltEvent e{};
  e.pSource = &bm;
  e.lDstWidth = 30;
  e.lDstHeight = 20;
  rig.pdl.EmitJPEGBlt(&e);
  const Sent s = Finish(rig);
  ASSERT_EQ(s.images.size(), 1u);
  EXPECT_EQ(s.images[0].srcW, 30);
  // The text has no 0xD9 byte to end at, so the whole string goes out.
  EXPECT_EQ(s.images[0].blocks[0], junk);
  // The length ends at the last 0xD9.
  const BYTE data[] = {1, 0xD9, 2, 0xD9, 0, 0};
  size_t n = sizeof(data);
  CPdlPclXL::ValidateJPEGData(data, &n);
  // The last 0xD9 is at index 3, so the length is 3 + 1 = 4; stopping at the first would give 2.
  EXPECT_EQ(n, 4u);
  EXPECT_FALSE(CPdlPclXL::IsJPEG(nullptr));
}

}  // namespace
}  // namespace xltest
