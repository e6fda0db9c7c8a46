// Image output of the PostScript-compatible emitter: bit-block transfers,
// the image header and data (gray or RGB, run-length or DCT, raw, quoted or
// ASCII85) and the inline images of pattern procedures.
//
// Bitmaps come from applications: a header must agree with its bits, the
// colour table is bounded by the depth, windows stay inside the bitmap, and
// the data of an image is made ready before its header is written, so a
// header never stands in the stream without its data.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "framework/debug.h"
#include "framework/model_header_words.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "pdl/ps/pdl_tpdl.h"
#include "platform/debug.h"
#include "ps_internal.h"

// Turns raster transfers and pattern brushes into page operators and encoded samples. EmitBitBlt
// recasts its event as a stretch; EmitStretchBlt then sends a simple source as it stands through
// DirectImage, or first renders the operation into a temporary bitmap. Bitmap images of both
// routes end in WriteImage, where PrepareImage converts and encodes into this struct before the
// header lines and the bytes go out. The members m_bDctImage, m_bSource565 and m_dwPatternColor
// steer the conversion, so they must be set before it, and PrepareImage may clear the first.
// Pattern procedures take another path, through EmitImagePatternProc and EmitInlineImage, which
// write hexadecimal samples inline.
struct PreparedImage {
  std::vector<BYTE> data;  // what goes to the job
  bool bText = false;      // ASCII85 lines
  LONG width = 0;          // the samples the data holds
  LONG height = 0;
};

namespace {

constexpr DWORD SRCCOPY_ = 0xCC0020, NOTSRCCOPY_ = 0x330008, SRCAND_ = 0x8800C6, SRCPAINT_ = 0xEE0086,
                SRCINVERT_ = 0x660046, SRCERASE_ = 0x440328, NOTSRCERASE_ = 0x1100A6, MERGECOPY_ = 0xC000CA,
                MERGEPAINT_ = 0xBB0226, PATCOPY_ = 0xF00021, PATPAINT_ = 0xFB0A09, PATINVERT_ = 0x5A0049,
                DSTINVERT_ = 0x550009, BLACKNESS_ = 0x42, WHITENESS_ = 0xFF0062;
// SRCCOPY_ with bit 24 set on top. EmitStretchBlt turns it back into SRCCOPY_ and remembers the
// extra bit as mask mode, so the later tests need to know the plain code alone.
constexpr DWORD kMaskSrcCopy = 0x1CC0020;

bool ValidBitCount(int b) { return b == 1 || b == 4 || b == 8 || b == 16 || b == 24 || b == 32; }

// Bitmap rows are padded to a multiple of 32 bits. For 10 pixels of 24 bits: (240 + 31) / 32 = 8
// words, so 32 bytes. The product is formed in 64 bits so that a wide row cannot overflow a LONG.
DWORD Stride(LONG w, int b) { return static_cast<DWORD>(((static_cast<long long>(w) * b + 31) / 32) * 4); }

// Gives red in bits 16 to 23 and the reserved byte on top, so white compares equal to 0xFFFFFF
// when its reserved byte is zero. EntryColor has the opposite byte order, with red lowest; the two
// results must not be mixed.
DWORD EntryValue(const RGBQUAD& q) {
  return q.rgbBlue | (static_cast<DWORD>(q.rgbGreen) << 8) | (static_cast<DWORD>(q.rgbRed) << 16) |
         (static_cast<DWORD>(q.rgbReserved) << 24);
}
COLORREF EntryColor(const RGBQUAD& q) { return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue); }
// The fraction is cut off, not rounded: pure red gives 0.3 * 255 = 76.5 and so 76.
int Gray(double r, double g, double b) { return static_cast<int>(0.3 * r + 0.59 * g + 0.11 * b); }

// A bitmap's rows in stored order (bottom row first), whatever the sign of
// its height.
struct Rows {
  // Borrowed from the bitmap, which must outlive this view.
  const BYTE* bits;
  LONG width;
  LONG height;
  int bitCount;
  DWORD stride;
  bool topDown;
  // Row 0 is the bottom row for both signs of the height. In a top-down bitmap of 4 rows, Row(0)
  // is found at stored index 3 and Row(3) at index 0.
  const BYTE* Row(LONG i) const { return bits + static_cast<size_t>(topDown ? height - 1 - i : i) * stride; }
};

// The bitmap checked against its header; false when they disagree.
bool MakeRows(const BITMAPINFOHEADER* h, const BYTE* bits, Rows* r) {
  if (!h || !bits || h->biWidth <= 0 || h->biHeight == 0 || !ValidBitCount(h->biBitCount)) return false;
  // Must come before std::abs below, which has no valid result for the most negative LONG. The
  // limit also bounds a row to 0x8000 * 4 = 131072 bytes, which the DWORD stride holds easily.
  if (h->biWidth > 0x8000 || ps_detail::AbsRows(h->biHeight) > 0x8000) return false;
  r->bits = bits;
  r->width = h->biWidth;
  r->height = std::abs(h->biHeight);
  r->bitCount = h->biBitCount;
  r->stride = Stride(h->biWidth, h->biBitCount);
  r->topDown = h->biHeight < 0;
  // A size of zero passes, since an uncompressed header may leave it out. A stated size must cover
  // every row: 10 by 10 pixels of 24 bits need 10 * 32 = 320 bytes, and 300 would be refused. A
  // larger size is accepted.
  if (h->biSizeImage && h->biCompression == 0 && h->biSizeImage < static_cast<unsigned long long>(r->stride) * r->height)
    return false;
  return true;
}

// The colour entries a bitmap of this depth can use.
INT BoundedColors(const BITMAPINFOHEADER* h, const RGBQUAD* pColors) {
  if (!h || !pColors || h->biBitCount > 8) return 0;
  // A count of zero in the header means the full table. A larger count is cut to what the depth
  // can index, so a 4-bit bitmap that claims 300 colours gets 16, and no loop over the result runs
  // past that.
  const DWORD max = 1u << h->biBitCount;
  const DWORD n = h->biClrUsed ? std::min<DWORD>(h->biClrUsed, max) : max;
  return static_cast<INT>(std::min<DWORD>(n, 256));
}

}  // namespace

// ---------------------------------------------------------------------------
// Raster operations

DWORD CPdlTpdl::MapRop(DWORD dwRop, bool* pbMaskMode) const {
  // Reduces the raster operations to the few that the emitter paints itself; codes such as
  // MERGECOPY_, 0xFC008A and 0xF3022A come back as they are and are left to the renderer by
  // EmitStretchBlt. The mask flag is set here but not cleared, so the caller must give it a
  // starting value.
  switch (dwRop) {
    case NOTSRCERASE_: case SRCERASE_: case DSTINVERT_: return BLACKNESS_;
    case 0x30032A: case 0xB8074A: case 0xFC008A: return 0xFC008A;
    case PATINVERT_: case 0xA000C9: return PATCOPY_;
    case SRCINVERT_: return SRCCOPY_;
    case SRCAND_: case SRCPAINT_:
      // While a pattern colour is held, the copy takes that colour in place of a table entry, so
      // no mask is asked for.
      if (m_dwPatternColor == 0xFFFFFFFF && pbMaskMode) *pbMaskMode = true;
      return SRCCOPY_;
    case 0xE20746:
      if (pbMaskMode) *pbMaskMode = true;
      return NOTSRCCOPY_;
    case MERGEPAINT_: return NOTSRCCOPY_;
    case MERGECOPY_: return MERGECOPY_;
    case PATPAINT_: return 0xF3022A;
    default: return dwRop;
  }
}

// ---------------------------------------------------------------------------
// Image header

namespace {
bool DctAllowed(CApiPrintJob* pJob, const ImageDescriptor& d, INT nColorMode) {
  // DCT is for 24-bit colour images that span at least two samples and two device units each way.
  // After that, the model's JPEG word is enough alone; the image compression word also needs byte
  // 996 of the PdMain block to be nonzero.
  if (nColorMode != 2 || d.bitCount != 24 || d.height <= 1 || d.width <= 1 || d.dstW <= 1 || d.dstH <= 1) return false;
  CApiPrinterData* pd = pJob ? pJob->GetPrinterData() : nullptr;
  const ModelHeaderWords h(pd ? pd->GetModelHeader() : nullptr);
  if (h.Has(model_header::kJpegCompression)) return true;
  const BYTE* pdMain = ps_detail::PdMain(pJob);
  return h.Has(model_header::kImageCompression) && pdMain && ps_detail::Read<BYTE>(pdMain, 996) != 0;
}
}  // namespace

// Writes a header whose data the caller sends separately. The DCT choice made here stays in
// m_bDctImage, and PSBmConvert relies on it to produce data of the kind the header announces.
void CPdlTpdl::EmitImageHeader(ImageDescriptor* pDesc) {
  if (!pDesc) return;
  m_bDctImage = DctAllowed(m_pJob, *pDesc, m_nColorMode) ? 1 : 0;
  if (m_bDctImage) DebugPrint(" *** DCT Encoding used 24-bpp bitmap\n");
  WriteImageHeaderLines(pDesc);
}

// Writes the colour or colour table first, then the placement, then the decode array with the size
// and the operator. m_bDctImage must be final by now, as it picks the operator. The gray branch
// for one-bit images can set the mask in the caller's descriptor, which changes both the decode
// array and the operator below.
void CPdlTpdl::WriteImageHeaderLines(ImageDescriptor* pDesc) {
  ImageDescriptor& d = *pDesc;
  m_bPageBlank = 0;
  const bool bGray = m_nColorMode == 1;
  const INT n = d.colorTable ? d.colorCount : 0;
  const INT b = d.bitCount;
  bool bIndexed = false;
  // Without a usable table the samples are themselves gray or RGB values. A one-bit table with
  // fewer than two entries counts as unusable, because the branch below reads both.
  if (n == 0 || (b != 1 && b != 4 && b != 8) || (b == 1 && n < 2)) {
    WriteText(bGray ? "SCG\n" : "SCR\n");
  } else if (b == 1) {
    const RGBQUAD e0 = d.colorTable[0];
    const RGBQUAD e1 = d.colorTable[1];
    // With a white second entry the image can be painted as a mask in its first colour. A first
    // entry of 0x808080 therefore sets the mask, while black leaves it as it was, since the
    // samples 0 and 1 already mean black and white in gray.
    if (bGray && EntryValue(e1) == 0xFFFFFF) {
      WriteColor(EntryColor(e0), true);
      if (EntryValue(e0) != 0) d.mask = 1;
    } else if (!d.mask) {
      // A held pattern colour takes the place of the second entry. It is a COLORREF, so red is its
      // lowest byte.
      const COLORREF c1 = m_dwPatternColor != 0xFFFFFFFF ? m_dwPatternColor : EntryColor(e1);
      const BYTE r1 = c1 & 0xFF, g1 = (c1 >> 8) & 0xFF, b1 = (c1 >> 16) & 0xFF;
      if (bGray)
        WriteLine("1 <%02X %02X> SGI\n", Gray(e0.rgbRed, e0.rgbGreen, e0.rgbBlue), Gray(r1, g1, b1));
      else
        WriteLine("1 <%02X%02X%02X %02X%02X%02X> SCI\n", e0.rgbRed, e0.rgbGreen, e0.rgbBlue, r1, g1, b1);
      if (IsColorPixel(e0.rgbRed, e0.rgbGreen, e0.rgbBlue) || IsColorValue(c1)) MarkColorPage();
      bIndexed = true;
    } else {
      WriteColor(EntryColor(e0), true);
    }
  } else {
    std::string line = std::to_string(n - 1) + " <";
    char sz[16];
    for (INT i = 0; i < n; ++i) {
      const RGBQUAD& e = d.colorTable[i];
      if (bGray) std::snprintf(sz, sizeof(sz), "%02X ", Gray(e.rgbRed, e.rgbGreen, e.rgbBlue));
      else std::snprintf(sz, sizeof(sz), "%02X%02X%02X ", e.rgbRed, e.rgbGreen, e.rgbBlue);
      line += sz;
      // Breaks the table into short lines; white space inside a hexadecimal string has no meaning
      // in PostScript. An entry adds at most 7 characters to a line of at most 240, so a line ends
      // at 248 with its newline, below the 255 of the document structuring conventions.
      if (line.size() > 240) {
        line += "\n";
        ps_detail::WriteRaw(this, line.data(), line.size());
        line = " ";
      }
    }
    line += bGray ? "> SGI\n" : "> SCI\n";
    ps_detail::WriteRaw(this, line.data(), line.size());
    bIndexed = true;
  }
  WriteLine("%d %d T %d %d S\n", d.dstX, d.dstY, d.dstW, d.dstH);
  char decode[48];
  if (bIndexed) {
    // In an indexed space the decode array maps samples to table positions. A 4-bit image gets [0
    // 15], which leaves the indices as they are; an inverted two-entry image gets [1 0], which
    // exchanges its two colours.
    if (d.invert) std::snprintf(decode, sizeof(decode), "[%d 0]", n - 1);
    else std::snprintf(decode, sizeof(decode), "[0 %d]", static_cast<INT>(Power(2, d.bitsPerComponent)) - 1);
  } else if (bGray || d.mask) {
    std::snprintf(decode, sizeof(decode), "%s", d.invert ? "[1 0]" : "[0 1]");
  } else {
    std::snprintf(decode, sizeof(decode), "%s", d.invert ? "[1 0 1 0 1 0]" : "[0 1 0 1 0 1]");
  }
  // Width and height here tell the reader how many samples to expect, so they must be those of the
  // prepared data. DCT takes precedence over the mask when the operator is chosen.
  WriteLine("%c %s %d %d %d %s\n", m_bAscii85 ? 't' : 'f', decode, d.bitsPerComponent, d.width, d.height,
            m_bDctImage ? "jDP" : d.mask ? "IDP" : "iDP");
}

// ---------------------------------------------------------------------------
// Conversion

namespace {

struct Window {
  LONG x0, y0, w, h;  // columns x0.., stored rows y0..
};

// The caller counts window rows from the top, the result counts them from the bottom. With 100
// rows, winY 10 and height 20 give y0 = 100 - 10 - 20 = 70, so stored rows 70 to 89. Each origin
// is clamped before its extent, which leaves room for at least one pixel and keeps the upper limit
// of std::clamp from falling below the lower one.
Window WindowOf(const Rows& r, bool bWindow, INT winX, INT winY, INT width, INT height) {
  if (!bWindow) return {0, 0, r.width, r.height};
  Window w;
  w.x0 = std::clamp<LONG>(winX, 0, r.width - 1);
  w.w = std::clamp<LONG>(width, 1, r.width - w.x0);
  const LONG top = std::clamp<LONG>(winY, 0, r.height - 1);
  w.h = std::clamp<LONG>(height, 1, r.height - top);
  w.y0 = std::max<LONG>(0, r.height - top - w.h);
  return w;
}

// Depths of 8 bits and less keep their packed rows, without padding.
void CopyPackedRows(const Rows& r, std::vector<BYTE>* out) {
  // Rows are rounded up to whole bytes only: 10 pixels of 4 bits take 5 bytes here but 8 in the
  // bitmap. Later readers of this data must use the same rounding and not the bitmap's stride.
  const size_t rowBytes = (static_cast<size_t>(r.width) * r.bitCount + 7) / 8;
  out->resize(rowBytes * r.height);
  for (LONG y = 0; y < r.height; ++y) std::memcpy(out->data() + rowBytes * y, r.Row(y), rowBytes);
}

// Gray output: one byte per pixel for 16, 24 and 32 bits; other depths keep
// their packed rows.
bool ConvertGray(const Rows& r, const Window& w, std::vector<BYTE>* out) {
  const int b = r.bitCount;
  // The window has no effect at these depths, as its left edge could fall inside a byte.
  // PrepareImage reports the whole bitmap's size to match.
  if (b <= 8) {
    CopyPackedRows(r, out);
    return true;
  }
  out->resize(static_cast<size_t>(w.w) * w.h);
  BYTE* o = out->data();
  for (LONG y = w.y0; y < w.y0 + w.h; ++y) {
    const BYTE* s = r.Row(y);
    for (LONG x = w.x0; x < w.x0 + w.w; ++x) {
      if (b == 16) {
        const DWORD v = s[2 * x] | (s[2 * x + 1] << 8);
        *o++ = static_cast<BYTE>(Gray(8.0 * ((v >> 10) & 31), 8.0 * ((v >> 5) & 31), 8.0 * (v & 31)));
      } else if (b == 24) {
        const BYTE* p = s + 3 * x;
        *o++ = static_cast<BYTE>(static_cast<int>(0.11 * p[0] + 0.59 * p[1] + 0.3 * p[2]));
      } else {
        const BYTE* p = s + 4 * x;
        *o++ = static_cast<BYTE>(Gray(p[2], p[1], p[0]));
      }
    }
  }
  return true;
}

// Colour output: three bytes per pixel for 16, 24 and 32 bits (rows in
// stored order, or from the top row down); other depths keep packed rows.
bool ConvertRgb(const Rows& r, const Window& w, bool b565, DWORD dwHeld, bool bTopDown, std::vector<BYTE>* out) {
  const int b = r.bitCount;
  if (b <= 8) {
    CopyPackedRows(r, out);
    return true;
  }
  out->resize(static_cast<size_t>(w.w) * w.h * 3);
  BYTE* o = out->data();
  // The held colour applies to 24-bit sources alone and works per channel: 255 stays, anything
  // else becomes the held channel. With red held, a black pixel turns red and a white one stays
  // white.
  const bool bHeld = dwHeld != 0xFFFFFFFF && b == 24;
  const BYTE hr = dwHeld & 0xFF, hg = (dwHeld >> 8) & 0xFF, hb = (dwHeld >> 16) & 0xFF;
  for (LONG k = 0; k < w.h; ++k) {
    // For the DCT encoder the window is walked from its top row down. With y0 = 70 and h = 20 the
    // first row read is 89 and the last is 70.
    const LONG y = bTopDown ? w.y0 + w.h - 1 - k : w.y0 + k;
    const BYTE* s = r.Row(y);
    for (LONG x = w.x0; x < w.x0 + w.w; ++x) {
      BYTE R, G, B;
      if (b == 16) {
        const DWORD v = s[2 * x] | (s[2 * x + 1] << 8);
        if (b565) {
          // Scaled so that the largest field value reaches 255 exactly: 31 gives 255, and 16 gives
          // 16 * 255 / 31 = 131.
          R = static_cast<BYTE>(((v >> 11) & 31) * 255 / 31);
          G = static_cast<BYTE>(((v >> 5) & 63) * 255 / 63);
        } else {
          R = static_cast<BYTE>(((v >> 10) & 31) * 255 / 31);
          G = static_cast<BYTE>(((v >> 5) & 31) * 255 / 31);
        }
        B = static_cast<BYTE>((v & 31) * 255 / 31);
      } else if (b == 24) {
        B = s[3 * x];
        G = s[3 * x + 1];
        R = s[3 * x + 2];
        if (bHeld) {
          R = R == 255 ? 255 : hr;
          G = G == 255 ? 255 : hg;
          B = B == 255 ? 255 : hb;
        }
      } else {
        B = s[4 * x];
        G = s[4 * x + 1];
        R = s[4 * x + 2];
      }
      *o++ = R;
      *o++ = G;
      *o++ = B;
    }
  }
  return true;
}

}  // namespace

namespace {
// Marks the page at the first colour pixel of converted image data.
void DetectColorInImage(CPdlTpdl* self, const std::vector<BYTE>& data, const Rows& r, INT nColors,
                        const RGBQUAD* pColors) {
  // Nothing to do when detection is off or the page is already marked; the search below stops at
  // its first hit for the same reason.
  if (data.empty() || !self->m_bColorDetect || self->m_bPageHasColor) return;
  if (r.bitCount == 4 || r.bitCount == 8) {
    if (!pColors || nColors == 0) return;
    // The data comes from CopyPackedRows, so its rows have no padding and this formula must stay
    // the same as the one there.
    const size_t rowBytes = (static_cast<size_t>(r.width) * r.bitCount + 7) / 8;
    for (LONG y = 0; y < r.height; ++y) {
      const BYTE* s = data.data() + rowBytes * y;
      for (LONG x = 0; x < r.width; ++x) {
        const BYTE idx = r.bitCount == 8 ? s[x] : ((x & 1) ? (s[x / 2] & 15) : (s[x / 2] >> 4));
        // Samples can hold an index beyond the table, for example 200 with 16 entries; these are
        // skipped rather than read from outside it.
        if (idx >= nColors) continue;
        if (self->IsColorPixel(pColors[idx].rgbRed, pColors[idx].rgbGreen, pColors[idx].rgbBlue)) {
          self->MarkColorPage();
          return;
        }
      }
    }
    return;
  }
  // One-bit images are judged by WriteImageHeaderLines from their two colours. From 16 bits up
  // ConvertRgb has left three bytes per pixel, which the loop steps through.
  if (r.bitCount < 16) return;
  for (size_t i = 0; i + 2 < data.size(); i += 3)
    if (self->IsColorPixel(data[i], data[i + 1], data[i + 2])) {
      self->MarkColorPage();
      return;
    }
}
}  // namespace

// Converts the samples, encodes them, and wraps the result for the output channel, without writing
// to the job. It reads m_bDctImage as the wish of the caller and clears it when the encoder fails,
// so the header must be written afterwards or the flag compared. When it returns false, pOut must
// not be sent.
bool CPdlTpdl::PrepareImage(const ImageDescriptor& desc, const BITMAPINFOHEADER* pHeader, const BYTE* pBits,
                            const RGBQUAD* pColors, bool bGrayFromPalette, bool bWindow, PreparedImage* pOut) {
  Rows r{};
  if (!MakeRows(pHeader, pBits, &r)) return false;
  const Window w = WindowOf(r, bWindow, desc.winX, desc.winY, desc.width, desc.height);
  std::vector<BYTE> conv;
  try {
    if (m_nColorMode == 1) {
      if (bGrayFromPalette && pColors && (r.bitCount == 8 || r.bitCount == 4)) {
        const INT nColors = BoundedColors(pHeader, pColors);
        auto lum = [&](BYTE idx) -> BYTE {
          if (idx >= nColors) return 0;
          const RGBQUAD& e = pColors[idx];
          // The weights add up to 16, so white stays 255 and pure red gives 5 * 255 / 16 = 79. An
          // index outside the table comes out black.
          return static_cast<BYTE>((5 * e.rgbRed + 9 * e.rgbGreen + 2 * e.rgbBlue) >> 4);
        };
        const size_t rowOut = r.bitCount == 8 ? r.width : (r.width + 1) / 2;
        conv.resize(rowOut * r.height);
        for (LONG y = 0; y < r.height; ++y) {
          const BYTE* s = r.Row(y);
          BYTE* o = conv.data() + rowOut * y;
          if (r.bitCount == 8) {
            for (LONG x = 0; x < r.width; ++x) o[x] = lum(s[x]);
          } else {
            for (LONG x = 0; x < r.width; ++x) {
              const BYTE idx = (x & 1) ? (s[x / 2] & 15) : (s[x / 2] >> 4);
              const BYTE g = static_cast<BYTE>(lum(idx) >> 4);
              // The even pixel assigns the whole byte and the odd one adds its low half, so the
              // pixels must be taken from left to right. Each gray keeps its upper four bits, and
              // a row of 5 pixels takes 3 bytes.
              o[x / 2] = static_cast<BYTE>((x & 1) ? (o[x / 2] | g) : (g << 4));
            }
          }
        }
      } else {
        ConvertGray(r, w, &conv);
      }
    } else {
      ConvertRgb(r, w, m_bSource565 != 0, m_dwPatternColor, m_bDctImage != 0, &conv);
      DetectColorInImage(this, conv, r, pColors ? BoundedColors(pHeader, pColors) : 0, pColors);
    }
  } catch (const std::bad_alloc&) {
    DebugPrint("CPdlTpdl::PSBmConvert() ----- OUT OF MEMORY -----\n");
    return false;
  }
  if (conv.empty()) return false;
  // The size the data has: the window for the depths that honour it.
  const bool bWhole = r.bitCount <= 8;
  pOut->width = bWhole ? r.width : w.w;
  pOut->height = bWhole ? r.height : w.h;
  std::vector<BYTE> enc;
  try {
    if (m_bDctImage && m_pRender) {
      // The encoder gets twice the samples and 1280 bytes; a stream that
      // does not fit there, or that the encoder could not finish, is not
      // sent.
      constexpr size_t kMaxSamples = (static_cast<size_t>(INT_MAX) - 1280) / 2;
      INT n = 0;
      if (conv.size() <= kMaxSamples) {
        const size_t capacity = 2 * conv.size() + 1280;
        enc.resize(capacity);
        m_pRender->InitDctEncoder(w.w, w.h, 3, nullptr, nullptr, nullptr, 0.2f, nullptr, nullptr, 1);
        n = m_pRender->DctEncode(conv.data(), static_cast<INT>(conv.size()), enc.data(), static_cast<INT>(capacity));
      }
      if (n > 0 && static_cast<size_t>(n) <= enc.size()) {
        enc.resize(static_cast<size_t>(n));
      } else {
        // No DCT stream: the image goes bottom-up run-length.
        m_bDctImage = 0;
        enc.clear();
        // The samples were laid out from the top row down for the encoder. The run-length route
        // expects the bottom row first, so they are converted again; sending them as they are
        // would turn the image upside down.
        ConvertRgb(r, w, m_bSource565 != 0, m_dwPatternColor, false, &conv);
      }
    }
    if (!m_bDctImage) {
      // The buffer is sized for the worst case first and then cut to the length the encoder
      // returns. The ASCII85 and quoting steps below work the same way.
      enc.resize(RunLengthBound(conv.size()));
      enc.resize(RunLengthEncode(conv.data(), conv.size(), enc.data()));
    }
    // Releases the samples before the next buffer is allocated, so that the raw image, the encoded
    // data and the wrapped data are not all held at once.
    conv.clear();
    conv.shrink_to_fit();
    pOut->bText = false;
    // Binary output comes first and sends the encoded bytes untouched, even when ASCII85 is also
    // set. Otherwise the data becomes ASCII85 text or quoted binary.
    if (m_bBinaryOutput) {
      pOut->data.swap(enc);
    } else if (m_bAscii85) {
      pOut->data.resize(Ascii85Bound(enc.size()));
      pOut->data.resize(Ascii85Encode(enc.data(), enc.size(), reinterpret_cast<char*>(pOut->data.data())));
      pOut->bText = true;
    } else {
      pOut->data.resize(TbcpBound(enc.size()));
      pOut->data.resize(TbcpQuote(enc.data(), enc.size(), pOut->data.data()));
    }
  } catch (const std::bad_alloc&) {
    DebugPrint("CPdlTpdl::PSBmConvert() ----- OUT OF MEMORY -----\n");
    return false;
  }
  return true;
}

void CPdlTpdl::WritePreparedImage(const PreparedImage& image) {
  // The branches mirror the end of PrepareImage, so m_bBinaryOutput must not change between
  // preparing and writing. The text flag travels with the data.
  if (image.bText) WriteTextLines(reinterpret_cast<const char*>(image.data.data()), image.data.size());
  else if (m_bBinaryOutput) ps_detail::WriteRaw(this, image.data.data(), image.data.size());
  else WriteChunked(image.data.data(), image.data.size());
}

INT CPdlTpdl::PSBmConvert(const BITMAPINFOHEADER* pHeader, const BYTE* pBits, const RGBQUAD* pColors,
                          bool bGrayFromPalette, bool bWindow, INT winX, INT winY, INT width, INT height) {
  ImageDescriptor d;
  d.winX = winX;
  d.winY = winY;
  d.width = width;
  d.height = height;
  PreparedImage image;
  // Data is sent only if PrepareImage kept the DCT choice in force at the call. If the encoder
  // gave up, the data is run-length coded and would not match a header that names the DCT
  // operator. The return value is 0 in every case and does not report failure.
  const BYTE bDct = m_bDctImage;
  if (PrepareImage(d, pHeader, pBits, pColors, bGrayFromPalette, bWindow, &image) && m_bDctImage == bDct)
    WritePreparedImage(image);
  return 0;
}

void CPdlTpdl::WriteImage(ImageDescriptor* pDesc, const BITMAPINFOHEADER* pHeader, const BYTE* pBits,
                          const RGBQUAD* pColors, bool bWindow) {
  // The DCT choice must precede PrepareImage, which acts on it, and the header must follow, since
  // the encoder may have changed the choice. On failure the job receives nothing and the flag is
  // reset.
  m_bDctImage = DctAllowed(m_pJob, *pDesc, m_nColorMode) ? 1 : 0;
  PreparedImage image;
  if (!PrepareImage(*pDesc, pHeader, pBits, pColors, false, bWindow, &image)) {
    m_bDctImage = 0;
    return;
  }
  if (m_bDctImage) DebugPrint(" *** DCT Encoding used 24-bpp bitmap\n");
  // The header states the size of the data that follows it.
  pDesc->width = image.width;
  pDesc->height = image.height;
  WriteImageHeaderLines(pDesc);
  WritePreparedImage(image);
}


// ---------------------------------------------------------------------------
// Clip window

bool CPdlTpdl::GetImageBoundClipCoords(ImageDescriptor* pDesc, CApiObjRegion* pClip, bool bExclusiveEdges) {
  // Narrows an image to the part its clip rectangle shows. False means that the descriptor is
  // unchanged and describes the whole image, whether the clip is missing or not a rectangle,
  // contains the image, misses it, or would save too little.
  if (!pDesc || !pClip) return false;
  const RECT* c = pClip->IsRectangle() ? pClip->GetRectangle() : nullptr;
  if (!c) return false;
  ImageDescriptor& d = *pDesc;
  const LONG x = d.dstX, y = d.dstY, w = d.dstW, h = d.dstH;
  if (x >= c->left && y >= c->top && x + w <= c->right && y + h <= c->bottom) return false;
  if (c->right < x || c->bottom < y || x + w < c->left || y + h < c->top) {
    DebugPrint("CPdlTpdl::GetImageBoundClipCoords() ERROR: Out of clip region\n");
    return false;
  }
  if (w <= 0 || h <= 0) return false;
  const LONG l = std::max(x, c->left), t = std::max(y, c->top), rr = std::min(x + w, c->right),
             bb = std::min(y + h, c->bottom);
  const float sx = static_cast<float>(d.width) / static_cast<float>(w);
  const float sy = static_cast<float>(d.height) / static_cast<float>(h);
  // With inclusive edges the clip's last column and row belong to it, hence the extra one: a clip
  // from 20 to 59 covers 40 columns, against 39 when the edges are exclusive.
  const LONG w2 = bExclusiveEdges ? rr - l : rr - l + 1;
  const LONG h2 = bExclusiveEdges ? bb - t : bb - t + 1;
  // Both directions must shrink, in samples and in device units. Take 50 samples drawn 100 wide
  // from x = 0 with an inclusive clip from 20 to 59: the scale is 0.5, w2 is 40, and the window
  // starts at sample 10 and is 20 samples wide. If the height does not shrink as well, no cut is
  // made.
  if (static_cast<INT>(w2 * sx + 0.5f) < d.width && static_cast<INT>(h2 * sy + 0.5f) < d.height && w2 < w && h2 < h &&
      w2 > 0 && h2 > 0) {
    // Added to the old offset, not assigned, because EmitStretchBlt may cut the same descriptor
    // twice and the second cut is relative to the first window.
    d.winX += static_cast<INT>((l - x) * sx);
    d.winY += static_cast<INT>((t - y) * sy);
    d.width = std::max(1, static_cast<INT>(w2 * sx));
    d.height = std::max(1, static_cast<INT>(h2 * sy));
    d.dstX = l;
    d.dstY = t;
    d.dstW = w2;
    d.dstH = h2;
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Transfers

namespace {
bool IsUsableClipRect(CApiObjRegion* pClip) {
  const RECT* c = pClip && pClip->IsRectangle() ? pClip->GetRectangle() : nullptr;
  // An edge at zero does not qualify: a clip that starts in the first column or row is treated as
  // no usable clip.
  return c && c->left > 0 && c->top > 0 && c->right > 0 && c->bottom > 0;
}
bool IsEnlarging(const StretchBltEvent& e) {
  // Compares areas, not sides, in 64 bits: 10 by 10 drawn as 5 by 40 counts as enlarging, since
  // 100 is less than 200.
  return static_cast<long long>(e.lSrcWidth) * e.lSrcHeight < static_cast<long long>(e.lDstWidth) * e.lDstHeight;
}
bool ClipStartsInsideDest(const StretchBltEvent& e) {
  if (!IsUsableClipRect(e.pClip)) return false;
  const RECT* c = e.pClip->GetRectangle();
  return !(c->left <= e.lDstLeft && c->top <= e.lDstTop);
}
}  // namespace

INT CPdlTpdl::EmitBitBlt(INT nPhase, BitBltEvent* p) {
  if (!p) return 0;
  // A plain transfer is a stretch whose source has the size of its destination. Both sizes come
  // from the destination here, so the equal-size condition of the direct route holds.
  StretchBltEvent e{};
  e.pSource = p->pSource;
  e.pTarget = p->pTarget;
  e.pMask = p->pMask;
  e.pBrush = p->pBrush;
  e.pClip = p->pClip;
  e.lSrcLeft = p->ptSource.x;
  e.lSrcTop = p->ptSource.y;
  e.lSrcWidth = p->lDstWidth;
  e.lSrcHeight = p->lDstHeight;
  e.lDstLeft = p->lDstLeft;
  e.lDstTop = p->lDstTop;
  e.lDstWidth = p->lDstWidth;
  e.lDstHeight = p->lDstHeight;
  e.ptHalftoneOrigin = p->ptMask;
  e.dwForeRop = p->dwForeRop;
  e.dwBackRop = p->dwBackRop;
  return static_cast<CApiPDL*>(this)->EmitStretchBlt(nPhase, &e, 0);
}

void CPdlTpdl::BrushPath(INT nPhase, StretchBltEvent* p) {
  CApiObjBrush* pBrush = p->pBrush;
  const LOGBRUSH* lb = pBrush ? pBrush->GetLogBrush() : nullptr;
  if (!lb) return;
  if (lb->lbStyle == 0) {
    WriteColor(lb->lbColor, true);
    const BYTE* pdMain = ps_detail::PdMain(m_pJob);
    // One-row rectangles can be painted with RNSF instead of RSF under these settings, depending
    // on where the row lies in a group of four. With bReduced set, row 10 gives 10 % 4 = 2 and
    // uses RNSF, while row 8 gives 0 and uses RSF.
    const bool bReduced = pdMain && (ps_detail::Read<WORD>(pdMain, 500) != 1 || ps_detail::Read<FLOAT>(pdMain, 512) < 0.6f);
    const LONG rem = p->lDstTop % 4;
    const bool bNoStroke = p->lDstHeight == 1 && bReduced && (rem == 2 || rem == 3);
    WriteLine("%d %d %d %d %s\n", p->lDstLeft, p->lDstTop, p->lDstWidth == 1 ? 1 : p->lDstWidth - 1,
              p->lDstHeight == 1 ? 1 : p->lDstHeight - 1, bNoStroke ? "RNSF" : "RSF");
  } else if (lb->lbStyle == 2 || lb->lbStyle == 6) {
    PatBltEvent pb{};
    pb.pClip = p->pClip;
    pb.pBrush = pBrush;
    // The rectangle is upside down on purpose of the receiver: EmitPatBlt records the drawn area
    // when top is not less than bottom and swaps the two for that.
    pb.rcBounds = {p->lDstLeft, p->lDstTop + p->lDstHeight, p->lDstLeft + p->lDstWidth, p->lDstTop};
    pb.dwForeMix = p->dwForeRop;
    pb.dwBackMix = p->dwBackRop;
    static_cast<CApiPDL*>(this)->EmitPatBlt(nPhase, &pb);
  } else {
    WriteLine("%%%% BRUSH STYLE is %d!!!!!\n", lb->lbStyle);
  }
}

bool CPdlTpdl::DirectImage(ImageDescriptor* pDesc, CApiObjBitmap* pSource, DWORD dwDrawn, DWORD dwRop,
                           DWORD dwBackRop, bool bMaskMode, CApiObjBrush* pBrush) {
  const BITMAPINFOHEADER* h = pSource->GetBitmapInfo();
  const BYTE* bits = static_cast<const BYTE*>(pSource->GetBits());
  ImageDescriptor& d = *pDesc;
  d.invert = dwDrawn == NOTSRCCOPY_ ? 1 : 0;
  RGBQUAD* p = d.colorTable;
  const INT b = d.bitCount;
  // A two-colour gray image whose first colour is not black is painted in two mask passes, one per
  // colour. The white second entry steers WriteImageHeaderLines into the branch that sets the
  // first entry as the paint colour. The mask is set here for both passes because that branch
  // leaves it alone when the paint colour is black.
  if (b == 1 && !bMaskMode && m_nColorMode == 1 && p && d.colorCount >= 2 && EntryValue(p[0]) != 0) {
    const RGBQUAD s0 = p[0], s1 = p[1];
    p[1] = RGBQUAD{255, 255, 255, 0};
    WriteText("G\n");
    d.mask = 1;
    WriteImage(&d, h, bits, nullptr, false);
    WriteText("H\n");
    // The second pass paints the other colour through the inverted mask. The table belongs to the
    // bitmap, so both entries are put back afterwards.
    p[0] = s1;
    d.invert = !d.invert;
    WriteText("G\n");
    d.mask = 1;
    WriteImage(&d, h, bits, nullptr, false);
    WriteText("H\n");
    p[0] = s0;
    p[1] = s1;
    return false;
  }
  bool bMarked = false;
  WriteText("G\n");
  // OR with white and AND with black both overwrite the destination, so the samples to paint are
  // those of the second entry. Swapping the entries makes that colour the paint colour, and
  // inverting the decode selects its samples; the swap is undone once the image is written.
  if (bMaskMode && b == 1 && p && d.colorCount >= 2 &&
      ((dwRop == SRCPAINT_ && EntryValue(p[1]) == 0xFFFFFF) || (dwRop == SRCAND_ && EntryValue(p[1]) == 0))) {
    std::swap(p[0], p[1]);
    d.invert = !d.invert;
    WriteImage(&d, h, bits, nullptr, false);
    std::swap(p[0], p[1]);
  } else {
    if (dwRop == 0xE20746 && b == 1 && pBrush && p && d.colorCount >= 1) {
      // The brush colour replaces the first entry, which is the one a mask is painted in. COLORREF
      // keeps red in its lowest byte, hence the reversed shifts.
      const COLORREF c = pBrush->GetForeColor();
      p[0].rgbBlue = static_cast<BYTE>(c >> 16);
      p[0].rgbGreen = static_cast<BYTE>(c >> 8);
      p[0].rgbRed = static_cast<BYTE>(c);
    }
    // Images that carry text are marked as such for the device's colour
    // processing, on the colour models that know the mark.
    if (((dwRop >> 16) & 0xFFu) == 0xE2 && ((dwBackRop >> 16) & 0xFFu) == 0xE2 && m_nColorMode != 1) {
      CApiPrinterData* pd = m_pJob ? m_pJob->GetPrinterData() : nullptr;
      const ModelHeaderWords mh(pd ? pd->GetModelHeader() : nullptr);
      const DWORD c = mh.DeviceClass(), f = mh.Family();
      if ((c == 2 && f > 27) || (c == 1 && f > 32) || (c == 3 && f > 29)) {
        WriteImageRotationMark(0, 2, 1);
        // Tells EmitStretchBlt to write the closing mark once the whole image is done.
        bMarked = true;
      }
    }
    WriteImage(&d, h, bits, nullptr, false);
  }
  WriteText("H\n");
  return bMarked;
}

// Filters out what needs no image, tracks the held pattern colour, sets the clip, and then chooses
// between the direct route and the renderer. It changes the caller's event, since a mask copy has
// its foreground code rewritten. It returns 0 on every path.
INT CPdlTpdl::EmitStretchBlt(INT nPhase, StretchBltEvent* p, INT nFlag) {
  if (!p) return 0;
  TRACE_SCOPE_PS("CPdlTpdl::EmitStretchBlt()");
  m_bPageBlank = 0;
  EndPendingTransform();
  if (!m_pRender || !m_pJob) return 0;
  if (IsJpegBitmap(p->pSource)) {
    EmitJPEGBlt(p);
    return 0;
  }
  if (p->lDstWidth == 0 || p->lDstHeight == 0) return 0;
  if (p->dwForeRop == 0xAA0029 || p->dwForeRop == 0xBA0B09) return 0;
  // This operation draws nothing and acts as a switch: the first call takes a colour from the
  // brush, the transfer that follows uses it, and the second call lets it go. 0xFFFFFFFF stands
  // for no colour.
  if (p->dwForeRop == PATINVERT_) {
    if (m_dwPatternColor != 0xFFFFFFFF) {
      m_dwPatternColor = 0xFFFFFFFF;
    } else {
      const LOGBRUSH* lb = p->pBrush ? p->pBrush->GetLogBrush() : nullptr;
      DWORD c = 0xFFFFFFFF;
      if (lb && lb->lbStyle == 0) {
        c = lb->lbColor;
      } else if (lb && lb->lbStyle == 2) {
        c = p->pBrush->GetBackColor();
        if (c == 0xFFFFFF) c = 0xFFFFFFFF;
      } else if (lb && lb->lbStyle == 6) {
        const BITMAPINFOHEADER* ph = p->pBrush->GetPatternDIB();
        if (!ph) ph = p->pBrush->CreatePatternDIB(8, 8, 1, 1, 0);
        const DWORD* pal = static_cast<const DWORD*>(p->pBrush->GetPatternColorTable());
        // The top byte is cleared, so a table entry cannot be mistaken for the marker that means
        // no colour.
        if (ph && ph->biBitCount == 1 && pal) c = pal[0] & 0xFFFFFF;
      }
      m_dwPatternColor = c;
    }
    return 0;
  }
  // The held colour survives only the two operations that can stand between a pair of PATINVERT_
  // calls; any other transfer drops it, so it cannot tint a later image.
  if (p->dwForeRop != 0xA000C9 && p->dwForeRop != SRCAND_) m_dwPatternColor = 0xFFFFFFFF;
  // An application clip path stays in force around the image: the image's
  // own clip goes inside a save bracket of its own.
  const bool bAppSaveOpen = (m_dwState & kStateClipSave) != 0;
  const bool bBracket = (m_dwState & kStateAppClip) && !bAppSaveOpen;
  // Every way out from here on must write the matching H, as the early return below does.
  if (bBracket) WriteText("G\n");
  if (!bAppSaveOpen && !(m_dwState & kStateAppStream)) {
    SelectClip(p->pClip);
  }
  bool bMaskMode = false;
  if (p->dwForeRop == kMaskSrcCopy) {
    // Rewritten in the event itself because the window test further down compares the code with
    // SRCCOPY_.
    p->dwForeRop = SRCCOPY_;
    bMaskMode = true;
  }
  const DWORD dwDrawn = MapRop(p->dwForeRop, &bMaskMode);
  CApiObjBitmap* pWork = p->pSource ? p->pSource : p->pTarget;
  const BITMAPINFOHEADER* hw = pWork ? pWork->GetBitmapInfo() : nullptr;
  if (p->pSource && (!p->pSource->GetBits() || !hw)) {
    DebugPrint(" *** CreateDIBSection() failed!\n");
    OutputDebugStringA(" *** CreateDIBSection() failed!\n");
    if (bBracket) WriteText("H\n");
    return 0;
  }
  // Reset for each transfer, because ConvertRgb would otherwise read a 5-5-5 source with the
  // layout of an earlier one. A 16-bit bitmap has channel masks where the colour table would be.
  m_bSource565 = 0;
  if (hw && p->pSource && hw->biBitCount == 16) {
    const DWORD* masks = reinterpret_cast<const DWORD*>(p->pSource->GetColorTable());
    m_bSource565 = m_pRender->GetRgb16Layout(3, masks) == 2 ? 1 : 0;
  }
  const bool bDirectOp = dwDrawn == SRCCOPY_ || dwDrawn == NOTSRCCOPY_ || dwDrawn == BLACKNESS_ ||
                         dwDrawn == WHITENESS_ || dwDrawn == PATCOPY_;
  // The direct route sends a bitmap whole and without a window, so the source must start at its
  // origin, match the bitmap's size and be drawn at that same size. Everything else goes through a
  // temporary bitmap.
  const bool bDirect = p->lSrcLeft == 0 && p->lSrcTop == 0 &&
                       (!p->pSource || (hw && hw->biWidth == p->lSrcWidth && ps_detail::AbsRows(hw->biHeight) == p->lSrcHeight)) &&
                       p->lSrcWidth == p->lDstWidth && p->lSrcHeight == p->lDstHeight && bDirectOp;
  CApiObjBitmap* pNew = nullptr;
  bool bMarked = false;
  if (bDirect && !p->pMask) {
    if (dwDrawn == BLACKNESS_ || dwDrawn == WHITENESS_) {
      WriteColor(dwDrawn == BLACKNESS_ ? 0 : 0xFFFFFF, true);
      WriteLine("%d %d %d %d RSF\n", p->lDstLeft, p->lDstTop, p->lDstWidth - 1, p->lDstHeight - 1);
    } else if (dwDrawn == PATCOPY_) {
      BrushPath(nPhase, p);
    } else if (p->pSource) {
      ImageDescriptor d;
      if (DescribeBitmap(p->pSource, p, bMaskMode, &d))
        bMarked = DirectImage(&d, p->pSource, dwDrawn, p->dwForeRop, p->dwBackRop, bMaskMode, p->pBrush);
    }
  } else if (hw && pWork) {
    pNew = m_pJob->CreateBitmapObject(0);
    bool bReady = false;
    if (pNew && dwDrawn == NOTSRCCOPY_ && hw->biBitCount == 1) {
      pNew->CopyFormat(pWork);
      pNew->CreateDIB(nullptr);
      BYTE* dst = static_cast<BYTE*>(pNew->GetBits());
      const BYTE* src = static_cast<const BYTE*>(pWork->GetBits());
      const BITMAPINFOHEADER* hn = pNew->GetBitmapInfo();
      Rows rw{};
      if (dst && src && hn && MakeRows(hw, src, &rw)) {
        // Limited to the smaller of the two images, so the inversion neither reads past the source
        // rows nor writes past the size the copy states.
        const size_t n = std::min<size_t>(static_cast<size_t>(rw.stride) * rw.height,
                                          hn->biSizeImage ? hn->biSizeImage : static_cast<size_t>(rw.stride) * rw.height);
        for (size_t i = 0; i < n; ++i) dst[i] = static_cast<BYTE>(~src[i]);
        bReady = true;
      }
    } else if (pNew && p->lSrcWidth > 0 && p->lSrcHeight > 0 && p->lSrcWidth <= 0x8000 && p->lSrcHeight <= 0x8000) {
      BITMAPINFOHEADER* hn = pNew->GetBitmapInfo();
      if (hn) {
        hn->biWidth = p->lSrcWidth;
        hn->biHeight = p->lSrcHeight;
        hn->biPlanes = 1;
        hn->biBitCount = 24;
        hn->biCompression = 0;
        hn->biClrUsed = 0;
        // Cannot overflow within these limits: 0x8000 pixels make a row of 98304 bytes, and 0x8000
        // such rows make 3221225472, which a DWORD holds.
        hn->biSizeImage = Stride(p->lSrcWidth, 24) * static_cast<DWORD>(p->lSrcHeight);
        pNew->CreateDIB(nullptr);
        if (pNew->GetBits()) {
          // Operations that read the destination must find paper white there, not whatever the new
          // bits contain.
          FillWhite(pNew);
          BitBltEvent bb{};
          bb.pTarget = pNew;
          bb.pSource = pWork;
          bb.pMask = p->pMask;
          bb.lDstWidth = p->lSrcWidth;
          bb.lDstHeight = p->lSrcHeight;
          bb.ptSource = {p->lSrcLeft, p->lSrcTop};
          bb.ptMask = p->ptHalftoneOrigin;
          bb.dwForeRop = dwDrawn;
          bb.dwBackRop = p->dwBackRop;
          CApiObjBrush* pTemp = nullptr;
          if (p->pBrush) {
            pTemp = m_pJob->CreateBrushObject(0);
            if (pTemp) {
              pTemp->CopyFrom(p->pBrush);
              // The copy of the brush is bound to the temporary bitmap, so the caller's brush
              // keeps its own target. The copy is deleted right after rendering.
              pTemp->SetTarget(pNew);
            }
            bb.pBrush = pTemp;
          }
          m_pRender->RenderBitBlt(&bb, 1);
          delete pTemp;
          bReady = true;
        }
      }
    }
    if (bReady) {
      const BITMAPINFOHEADER* hn = pNew->GetBitmapInfo();
      if (p->dwForeRop == 0xE20746 && hn->biBitCount == 1 && p->pBrush) {
        if (RGBQUAD* t = pNew->GetColorTable()) {
          const COLORREF c = p->pBrush->GetForeColor();
          t[0].rgbBlue = static_cast<BYTE>(c >> 16);
          t[0].rgbGreen = static_cast<BYTE>(c >> 8);
          t[0].rgbRed = static_cast<BYTE>(c);
        }
      }
      ImageDescriptor d;
      if (DescribeBitmap(pNew, p, bMaskMode, &d)) {
        // A usable clip cuts an enlarged image with inclusive edges; an image that is not enlarged
        // is cut with exclusive edges, and only if the clip starts to the right of or below its
        // origin.
        const bool bExclusive = ClipStartsInsideDest(*p) && !IsEnlarging(*p);
        bool bWindow = false;
        if (((IsEnlarging(*p) && IsUsableClipRect(p->pClip)) || bExclusive) && p->pSource &&
            p->dwForeRop == SRCCOPY_ && hw->biCompression == 0 && hw->biBitCount == 24)
          bWindow = CutToClip(&d, p->pClip, bExclusive);
        // Depths of 8 bits and less send the whole bitmap: their images keep
        // the whole destination, and the page's clip cuts them.
        if (nFlag && p->pTarget && d.bitCount > 8) {
          // The second cut applies when the target bitmap has less area than the destination. An
          // earlier cut still counts if this one changes nothing.
          const BITMAPINFOHEADER* ht = p->pTarget->GetBitmapInfo();
          if (ht && static_cast<long long>(ht->biWidth) * std::abs(ht->biHeight) <
                        static_cast<long long>(p->lDstWidth) * p->lDstHeight)
            bWindow = CutToClip(&d, p->pClip, bExclusive) || bWindow;
        }
        const BYTE* bits = static_cast<const BYTE*>(pNew->GetBits());
        if (d.bitCount == 1 && !bMaskMode && m_nColorMode == 1) {
          // Passes SRCCOPY_ instead of the mapped operation, because the bits of the temporary
          // bitmap already contain its effect and would be inverted a second time.
          DirectImage(&d, pNew, SRCCOPY_, SRCCOPY_, p->dwBackRop, false, nullptr);
        } else {
          WriteText("G\n");
          WriteImage(&d, hn, bits, d.colorTable, bWindow);
          WriteText("H\n");
        }
      }
    }
  }
  delete pNew;
  if (bBracket) WriteText("H\n");
  RECT rcClip{};
  // The drawn area is taken from the clip's bounds when there are any, and otherwise from the
  // destination.
  if (p->pClip && p->pClip->GetBounds(&rcClip)) AddDrawn(rcClip);
  else AddDrawn({p->lDstLeft, p->lDstTop, p->lDstLeft + p->lDstWidth, p->lDstTop + p->lDstHeight});
  if (bMarked) WriteImageRotationMark(1, 0, 0);
  return 0;
}

bool CPdlTpdl::CutToClip(ImageDescriptor* pDesc, CApiObjRegion* pClip, bool bExclusive) {
  DebugPrint(" *** original : nSrcW = %d  nSrcH = %d  nDstW = %d  nDstH = %d\n", pDesc->width, pDesc->height,
             pDesc->dstW, pDesc->dstH);
  const bool b = GetImageBoundClipCoords(pDesc, pClip, bExclusive);
  DebugPrint(" *** bIsPartial : nSrcW = %d  nSrcH = %d  nDstW = %d  nDstH = %d\n", pDesc->width, pDesc->height,
             pDesc->dstW, pDesc->dstH);
  return b;
}

bool CPdlTpdl::DescribeBitmap(CApiObjBitmap* pBitmap, const StretchBltEvent* p, bool bMaskMode,
                              ImageDescriptor* pDesc) {
  const BITMAPINFOHEADER* h = pBitmap ? pBitmap->GetBitmapInfo() : nullptr;
  Rows r{};
  if (!h || !MakeRows(h, static_cast<const BYTE*>(pBitmap->GetBits()), &r)) {
    DebugPrint("CPdlTpdl: bitmap header does not describe its bits; image left out\n");
    return false;
  }
  // The descriptor is reset, so nothing of an earlier image survives. Its height has no sign,
  // because Rows handles the row order.
  ImageDescriptor& d = *pDesc;
  d = ImageDescriptor{};
  d.width = r.width;
  d.height = r.height;
  d.dstX = p->lDstLeft;
  d.dstY = p->lDstTop;
  d.dstW = p->lDstWidth;
  d.dstH = p->lDstHeight;
  d.bitCount = h->biBitCount;
  // 16-, 24- and 32-bit pixels are converted to 8-bit components, so the header states 8 for them;
  // smaller depths keep their own number.
  d.bitsPerComponent = std::min(d.bitCount, 8);
  // Points into the bitmap instead of copying, so a change to an entry through the descriptor
  // changes the bitmap's table, and the bitmap must outlive the descriptor.
  d.colorTable = pBitmap->GetColorTable();
  d.colorCount = BoundedColors(h, d.colorTable);
  d.mask = (bMaskMode && d.bitCount == 1) ? 1 : 0;
  return true;
}

void CPdlTpdl::FillWhite(CApiObjBitmap* pBitmap) {
  const BITMAPINFOHEADER* h = pBitmap ? pBitmap->GetBitmapInfo() : nullptr;
  if (!h || !m_pRender) return;
  BitBltEvent bb{};
  bb.pTarget = pBitmap;
  bb.lDstWidth = h->biWidth;
  // The renderer gets a height without sign, so a top-down bitmap is filled too.
  bb.lDstHeight = static_cast<LONG>(std::min<LONGLONG>(ps_detail::AbsRows(h->biHeight), INT_MAX));
  bb.dwForeRop = WHITENESS_;
  bb.dwBackRop = WHITENESS_;
  m_pRender->RenderBitBlt(&bb, 1);
}

INT CPdlTpdl::EmitPatBlt(INT, PatBltEvent* p) {
  if (!p) return 0;
  TRACE_SCOPE_PS("CPdlTpdl::EmitPatBlt()");
  m_bPageBlank = 0;
  EndPendingTransform();
  if (!m_pRender || !m_pJob) return 0;
  if (!(m_dwState & kStateClipSave) && !(m_dwState & kStateAppStream)) {
    SelectClip(p->pClip);
  }
  const LOGBRUSH* lb = p->pBrush ? p->pBrush->GetLogBrush() : nullptr;
  const UINT style = lb ? lb->lbStyle : 0xFFFFFFFF;
  INT type = 0;
  if (style == 2 || style == 6) type = PSBrushtoPattern(p->pBrush, m_fPatternScale, 0, 0);
  WriteRectPath(&p->rcBounds, 1);
  if (style == 0) {
    FillSolid(true, lb->lbColor);
  } else if (style == 2 || style == 6) {
    if (style == 2 && p->pBrush->GetBackColor() != 0xFFFFFF) {
      // The background goes inside a save bracket because filling uses up the current path in
      // PostScript. Restoring brings the path back for the pattern that is painted over it.
      WriteText("G\n");
      FillSolid(true, p->pBrush->GetBackColor());
      WriteText("H\n");
    }
    FillPattern(type, 0, p->pBrush);
  }
  const RECT& rc = p->rcBounds;
  // BrushPath builds its rectangle with top below bottom on the page: a destination at row 10 with
  // height 5 arrives as top 15 and bottom 10, and is recorded as 10 to 15.
  if (rc.top >= rc.bottom) AddDrawn({rc.left, rc.bottom, rc.right, rc.top});
  return 0;
}

// ---------------------------------------------------------------------------
// Inline pattern images

void CPdlTpdl::EmitImagePatternProc(ImageDescriptor* pDesc, const BITMAPINFOHEADER* pHeader, const BYTE* pBits,
                                    POINT ptOrigin, bool bSinglePass) {
  ImageDescriptor& d = *pDesc;
  m_bPageBlank = 0;
  WriteLine("%d %d T %d %d S\n", d.dstX, d.dstY, d.dstW, d.dstH);
  Rows r{};
  // A bitmap that disagrees with its header leaves a PostScript comment in the procedure in place
  // of an image.
  if (!MakeRows(pHeader, pBits, &r)) {
    WriteText("%% EmitImagePatternProc JACKPOT!!!\n");
    return;
  }
  const Window whole{0, 0, r.width, r.height};
  std::vector<BYTE> conv;
  if (m_nColorMode == 1) ConvertGray(r, whole, &conv);
  else ConvertRgb(r, whole, m_bSource565 != 0, m_dwPatternColor, false, &conv);
  // The pattern's colour table holds COLORREF values.
  const DWORD* pal = reinterpret_cast<const DWORD*>(d.colorTable);
  const INT nPal = pal ? d.colorCount : 0;
  // Entries missing from the table get a default: index 0 is black and all others are white.
  auto palColor = [&](INT i) -> COLORREF { return i < nPal ? (pal[i] & 0xFFFFFF) : (i ? 0xFFFFFF : 0); };
  const INT b = d.bitCount;
  if (b == 1) {
    // A held colour paints a single mask pass. Otherwise the first colour is painted, then the
    // second through the inverted mask, unless bSinglePass leaves the samples of the second colour
    // unpainted.
    const bool bHeld = m_dwPatternColor != 0xFFFFFFFF;
    WriteColor(bHeld ? m_dwPatternColor : palColor(0), true);
    d.mask = 1;
    EmitInlineImage(&d, conv.data(), ptOrigin);
    if (!bHeld && !bSinglePass) {
      WriteColor(palColor(1), true);
      d.invert = !d.invert;
      EmitInlineImage(&d, conv.data(), ptOrigin);
    }
  } else if (b == 16 || b == 24 || b == 32) {
    EmitInlineImage(&d, conv.data(), ptOrigin);
  } else if (b == 4 || b == 8) {
    const bool bGray = m_nColorMode == 1;
    const size_t rowIn = (static_cast<size_t>(r.width) * b + 7) / 8;
    const size_t px = bGray ? 1 : 3;
    // Inline images carry no colour table, so packed indices are expanded to plain samples, one
    // byte in gray and three in colour.
    std::vector<BYTE> rows(static_cast<size_t>(r.width) * r.height * px);
    for (LONG y = 0; y < r.height; ++y) {
      const BYTE* s = conv.data() + rowIn * y;
      BYTE* o = rows.data() + static_cast<size_t>(r.width) * px * y;
      for (LONG x = 0; x < r.width; ++x) {
        const INT idx = b == 8 ? s[x] : ((x & 1) ? (s[x / 2] & 15) : (s[x / 2] >> 4));
        const COLORREF c = palColor(idx);
        const BYTE R = c & 0xFF, G = (c >> 8) & 0xFF, B = (c >> 16) & 0xFF;
        if (bGray) {
          *o++ = static_cast<BYTE>(Gray(R, G, B));
        } else {
          *o++ = R;
          *o++ = G;
          *o++ = B;
        }
      }
    }
    // The descriptor must now describe the expanded rows, since EmitInlineImage derives its row
    // stride from the bit count.
    d.bitCount = bGray ? 8 : 24;
    d.bitsPerComponent = 8;
    d.colorCount = 0;
    EmitInlineImage(&d, rows.data(), ptOrigin);
  } else {
    WriteText("%% EmitImagePatternProc JACKPOT!!!\n");
  }
}

void CPdlTpdl::EmitInlineImage(ImageDescriptor* pDesc, const BYTE* pRows, POINT ptOrigin) {
  const ImageDescriptor& d = *pDesc;
  const INT w = d.width, h = d.height;
  if (w <= 0 || h <= 0 || !pRows) return;
  const bool bRgb = m_nColorMode == 2 && d.bitCount > 8;
  if (d.mask) WriteLine("%d %d %s [%d 0 0 %d 0 %d]\n", w, h, d.invert ? "true" : "false", w, -h, h);
  else WriteLine("%d %d %d [%d 0 0 %d 0 %d]\n", w, h, d.bitsPerComponent, w, -h, h);
  // Row stride of the data: one byte per gray sample, three per RGB pixel,
  // packed bits for one-bit rows.
  const INT k = d.bitCount == 1 ? 1 : (bRgb ? 24 : 8);
  const size_t stride = (static_cast<size_t>(w) * k + 7) / 8;
  // The remainder of a negative number is negative in C++, so the size is added before the second
  // remainder. An origin of -3 in 8 rows gives -3 + 8 = 5, and the image starts at row 5 and wraps
  // around to row 0.
  const INT y0 = static_cast<INT>(((ptOrigin.y % h) + h) % h);
  const INT x0 = static_cast<INT>(((ptOrigin.x % w) + w) % w);
  std::string line = "<";
  char sz[8];
  auto writeLine = [&]() {
    ps_detail::WriteRaw(this, line.data(), line.size());
  };
  for (INT n = 0; n < h; ++n) {
    const INT row = (y0 + n) % h;
    const BYTE* s = pRows + stride * row;
    if (d.bitCount == 1) {
      INT acc = 0, bitsIn = 0;
      for (INT i = 0; i < w; ++i) {
        const INT x = (x0 + i) % w;
        acc = (acc << 1) | ((s[x / 8] >> (7 - x % 8)) & 1);
        if (++bitsIn == 8) {
          std::snprintf(sz, sizeof(sz), "%02X", acc);
          line += sz;
          writeLine();
          line = "  ";
          acc = bitsIn = 0;
        }
      }
      if (bitsIn) {
        // The last bits are moved to the high end of their byte, as the image operator reads rows
        // from the high bit and pads them to whole bytes. With 10 columns two bits remain: 11
        // becomes C0.
        std::snprintf(sz, sizeof(sz), "%02X", acc << (8 - bitsIn));
        line += sz;
        writeLine();
        line = "  ";
      }
    } else {
      for (INT i = 0; i < w; ++i) {
        const INT x = (x0 + i) % w;
        if (bRgb) std::snprintf(sz, sizeof(sz), "%02X%02X%02X", s[3 * x], s[3 * x + 1], s[3 * x + 2]);
        else std::snprintf(sz, sizeof(sz), "%02X", s[x]);
        line += sz;
        // A pixel adds at most 6 characters to a line shorter than 240, so a line stays within 246
        // including its newline. The blanks that open the next line are ignored inside a
        // hexadecimal string.
        if (line.size() >= 240) {
          line += "\n";
          writeLine();
          line = "  ";
        }
      }
    }
    line += "\n";
    writeLine();
    line = " ";
  }
  // Closes the hexadecimal string and names the operator that takes it with the size and matrix
  // written first. For colour, false and 3 announce one data source with three interleaved
  // components.
  line = d.mask ? "> imagemask\n" : bRgb ? "> false 3 colorimage\n" : "> image\n";
  writeLine();
}
