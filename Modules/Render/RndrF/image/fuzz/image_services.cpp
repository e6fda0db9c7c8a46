// The image services with arbitrary rectangles, lengths, capacities and
// pixels. Every buffer is exactly as large as the caller's side of the
// contract asks, so any access past it is a fault; compressed rows must
// decode back to their input within the worst-case size.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "../tests/test_objects.h"
#include "pdl/pclxl_decode/raster_decoders.h"
#include "rndr_image/halftone.h"
#include "rndr_image/image_utils.h"

using namespace rndr;

namespace {

// Deals the fuzz bytes out front to back through one cursor. Once they run out every draw reads as
// zero, so no draw fails and no caller checks for the end. The order of draws decides what each
// byte means, so adding or moving one changes how saved inputs replay. The bytes are not owned and
// must outlive the object.
class Input {
 public:
  Input(const uint8_t* p, size_t n) : m_p(p), m_n(n) {}
  // First byte is the most significant; with only 01 02 left the result is 0x01020000.
  uint32_t U32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | Byte();
    return v;
  }
  uint8_t Byte() { return m_i < m_n ? m_p[m_i++] : 0; }
  // Both ends are inclusive and hi must not be below lo. Int(-4, 300) reduces modulo 305, so a raw
  // 306 gives -3; spent input gives lo.
  int Int(int lo, int hi) { return lo + static_cast<int>(U32() % static_cast<uint32_t>(hi - lo + 1)); }
  std::vector<BYTE> Bytes(size_t n) {
    std::vector<BYTE> out(n);
    for (BYTE& b : out) b = Byte();
    return out;
  }

 private:
  const uint8_t* m_p;
  size_t m_n;
  size_t m_i = 0;
};

// Callers index this with Int(0, 7), so a change in the number of entries must be matched there.
const int kDepths[] = {1, 4, 8, 16, 24, 32, 2, 0};

void Compressors(Input& in) {
  const int n = in.Int(0, 600);
  const std::vector<BYTE> row = in.Bytes(static_cast<size_t>(n));
  std::vector<BYTE> seed = in.Bytes(static_cast<size_t>(n));
  // At least one byte, so that data() is a real address even for an empty row.
  std::vector<BYTE> out(static_cast<size_t>(std::max<long long>(RunLengthWorstCase(n), 1)));
  const INT rl = CompressRunLength(row.data(), n, out.data());
  if (n > 0 && pxldec::DecodeRunLength(out.data(), static_cast<size_t>(rl)) != row) std::abort();
  out.assign(static_cast<size_t>(std::max<long long>(PackBitsWorstCase(n), 1)), 0);
  const INT pb = CompressPackBits(row.data(), n, out.data());
  if (n > 0 && pxldec::DecodePackBits(out.data(), static_cast<size_t>(pb)) != row) std::abort();
  out.assign(static_cast<size_t>(std::max<long long>(DeltaRowWorstCase(n), 1)), 0);
  const INT dr = CompressDeltaRow(row.data(), seed.data(), n, out.data());
  // A delta row only has meaning against its seed, so the decoder starts from the same one.
  if (n > 0 && pxldec::DecodeDeltaRow(out.data(), static_cast<size_t>(dr), seed) != row) std::abort();
}

void Extract(Input& in) {
  const BYTE bits = static_cast<BYTE>(kDepths[in.Int(0, 7)]);
  // Drawn independently: last may lie before first, and both may be negative. Pixels 3 to 10 at 4
  // bits need (11 * 4 + 7) / 8 = 6 bytes.
  const int first = in.Int(-4, 300), last = in.Int(-4, 300);
  const int capacity = in.Int(-2, 80);
  // The row holds every pixel up to the last one.
  const long long rowBytes = std::max<long long>((static_cast<long long>(std::max(last, first) + 1) * bits + 7) / 8, 1);
  const std::vector<BYTE> row = in.Bytes(static_cast<size_t>(rowBytes));
  std::vector<BYTE> out(static_cast<size_t>(std::max(capacity, 0)));
  // A zero or negative capacity goes through as drawn, paired with a null output.
  ExtractPixels(bits, first, last, row.data(), out.empty() ? nullptr : out.data(), capacity);
}

void Copy(Input& in) {
  const int bits = kDepths[in.Int(0, 7)];
  const int W = in.Int(1, 40), H = in.Int(1, 40);
  rndrtest::TestBitmap bm(W, H, static_cast<WORD>(bits));
  for (BYTE& b : bm.Bits()) b = in.Byte();
  const int x = in.Int(-50, 50), y = in.Int(-50, 50), w = in.Int(-50, 50), h = in.Int(-50, 50);
  const bool inside = x >= 0 && y >= 0 && w >= 0 && h >= 0 && x + w <= W && y + h <= H;
  // A rectangle reaching outside the bitmap gets a single byte of output, so nearly any write for
  // it lands out of bounds.
  const size_t need = inside ? static_cast<size_t>(RowStride(w, bits)) * static_cast<size_t>(h) : 0;
  std::vector<BYTE> out(std::max<size_t>(need, 1));
  const bool ok = CopyImageRect(x, y, w, h, in.Int(-1, 1), in.Int(-1, 1), &bm, out.data());
  // Only acceptance of an outside rectangle is an error; refusing an inside one is tolerated.
  if (ok && !inside) std::abort();
}

void Rotate(Input& in) {
  const int bits = kDepths[in.Int(0, 7)];
  int W = in.Int(0, 40), H = in.Int(0, 40);
  const std::vector<BYTE> src = in.Bytes(static_cast<size_t>(std::max<long long>(RowStride(W, bits) * H, 1)));
  // Sized for swapped sides, so 10 x 3 pixels become 10 rows of 3. This must come before the call,
  // which gets W and H by pointer and may change them.
  std::vector<BYTE> out(static_cast<size_t>(std::max<long long>(RowStride(H, bits) * W, 1)));
  RotateImage90(src.data(), &W, &H, bits, out.data(), in.Int(0, 3));
}

void Convert(Input& in) {
  const int bits = kDepths[in.Int(0, 7)];
  const int srcW = in.Int(1, 64), srcRows = in.Int(1, 64);
  // Depth 0 borrows the 8-bit stride to keep the source buffer non-empty, while the call below
  // still receives 0.
  const int srcStride = static_cast<int>(RowStride(srcW, bits > 0 ? bits : 8));
  const std::vector<BYTE> src = in.Bytes(static_cast<size_t>(srcStride) * srcRows);
  std::vector<DWORD> colors(256);
  for (DWORD& c : colors) c = in.U32();
  const int dstW = in.Int(1, 96), dstRows = in.Int(1, 64);
  const int dstStride = static_cast<int>(RowStride(dstW, 1));
  std::vector<BYTE> dst(static_cast<size_t>(dstStride) * dstRows);
  // These ranges go well beyond both buffers and include negative sizes, which leaves the clipping
  // to the converter.
  const int sx = in.Int(-80, 80), sy = in.Int(-80, 80), sw = in.Int(-5, 100), sh = in.Int(-5, 100);
  const int dx = in.Int(-100, 100), dy = in.Int(-100, 100), dw = in.Int(-200, 200), dh = in.Int(-200, 200);
  const DWORD compression = in.Byte() % 2 ? BI_BITFIELDS : BI_RGB;
  const int dpi = in.Byte() % 2 ? 1200 : 600;
  ConvertImage(src.data(), dst.data(), sx, sy, dx, dy, sw, sh, dw, dh, srcStride, dstStride,
               in.Byte() % 4 ? colors.data() : nullptr, bits, in.Int(-100000, 100000), in.Int(-100000, 100000), srcRows,
               dstRows, compression, in.Byte() % 2, in.Int(-300, 300), in.Int(-300, 300), dpi);

  rndrtest::TestBitmap bm(srcW, srcRows, static_cast<WORD>(bits));
  for (BYTE& b : bm.Bits()) b = in.Byte();
  // Braced initialisers are evaluated left to right, so the draws fill left, top, right and bottom
  // in that order. The rectangle may come out inverted.
  const RECT part{in.Int(-100, 100), in.Int(-100, 100), in.Int(-100, 100), in.Int(-100, 100)};
  const long long pw = static_cast<long long>(part.right) - part.left, ph = static_cast<long long>(part.bottom) - part.top;
  // One bit per pixel, rounded up: a width of 13 takes 2 bytes. Inverted or empty widths still get
  // 1.
  const int lineStep = static_cast<int>(std::max<long long>((pw + 7) / 8, 1));
  std::vector<BYTE> lines(static_cast<size_t>(lineStep) * static_cast<size_t>(std::max<long long>(ph, 1)));
  ConvertBitmap(&bm, sx, sy, sw, sh, dx, dy, dw, dh, &part, lines.data(), lineStep, in.Byte() % 2, in.Int(-100, 100),
                in.Int(-100, 100), dpi);
}

void Halftone(Input& in) {
  HalftoneMatrix m;
  // The other half of the inputs run with the matrix a new HalftoneMatrix starts with.
  if (in.Byte() % 2) {
    const int mw = in.Int(-2, 260), mh = in.Int(-2, 260);
    // Only the buffer size is clamped: -2 x 5 allocates 1 * 5 bytes, yet SetDitherMatrix still
    // sees -2.
    const std::vector<BYTE> t = in.Bytes(static_cast<size_t>(std::max(mw, 1)) * static_cast<size_t>(std::max(mh, 1)));
    m.SetDitherMatrix(t.data(), mw, mh);
  }
  const int w = in.Int(0, 300), h = in.Int(0, 40);
  const std::vector<BYTE> src = in.Bytes(static_cast<size_t>(std::max<long long>(RowStride(w, 8) * h, 1)));
  std::vector<BYTE> dst(static_cast<size_t>(std::max<long long>(RowStride(w, 1) * h, 1)));
  m.HalftoneImage(src.data(), dst.data(), w, h, in.Int(-150, 150), in.Int(-150, 150));
}

void Clip(Input& in) {
  const RECT r{in.Int(-50, 50), in.Int(-50, 50), in.Int(-50, 50), in.Int(-50, 50)};
  const int kind = in.Int(0, 2);
  // The list form holds zero to three copies of the same rectangle, covering both the empty list
  // and duplicates.
  rndrtest::TestRegion region = kind == 0   ? rndrtest::TestRegion::Rectangle(r)
                                : kind == 1 ? rndrtest::TestRegion::List(std::vector<RECT>(in.Int(0, 3), r))
                                            : rndrtest::TestRegion::Path(r);
  ShouldClipImage(in.Int(-60, 60), in.Int(-60, 60), in.Int(-5, 120), in.Int(-5, 120), &region);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  // The first byte picks the service and the rest feeds it; 13 % 7 = 6 reaches Clip. Empty input
  // runs Compressors with a zero-length row. A new case needs a larger modulus.
  switch (in.Byte() % 7) {
    case 0: Compressors(in); break;
    case 1: Extract(in); break;
    case 2: Copy(in); break;
    case 3: Rotate(in); break;
    case 4: Convert(in); break;
    case 5: Halftone(in); break;
    default: Clip(in); break;
  }
  return 0;
}
