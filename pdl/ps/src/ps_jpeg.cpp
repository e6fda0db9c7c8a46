// JPEG pass-through: a bitmap whose bits are a JPEG file goes to the device
// as it is, decoded there by the DCT filter of the "jDP" procedure. The
// header scan finds the frame's size and component count; the placement
// maps the frame onto the destination rectangle.
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>

#include "framework/debug.h"
#include "framework/print_job_api.h"
#include "pdl/ps/pdl_tpdl.h"
#include "ps_internal.h"

namespace {

constexpr DWORD kNotSrcCopy = 0x00330008;

// A single-precision value truncated toward zero, held inside the range
// of INT (a NaN gives 0).
INT TruncToInt(FLOAT v) {
  if (!(v == v)) return 0;
  // 2147483520 is the largest FLOAT below 2^31. Values at or beyond either bound are clamped
  // first, because casting a float outside the range of INT is undefined in C++.
  if (v >= 2147483520.0f) return std::numeric_limits<INT>::max();
  if (v <= -2147483648.0f) return std::numeric_limits<INT>::min();
  return static_cast<INT>(v);
}

WORD BigEndian16(const BYTE* p) { return static_cast<WORD>((p[0] << 8) | p[1]); }

}  // namespace

bool CPdlTpdl::IsJpegBitmap(CApiObjBitmap* pBitmap) {
  const BITMAPINFOHEADER* h = pBitmap ? pBitmap->GetBitmapInfo() : nullptr;
  return h && h->biCompression == 4;
}

// Walks the marker segments up to the first frame header and returns bits per pixel: 8 for one
// component, 24 for three. Every failure also gives 24, so a caller sees a missing frame only by
// the sizes, which then stay 0.
INT CPdlTpdl::GetBitsPerComponent(const BYTE* pData, DWORD cbData, WORD* pwWidth, WORD* pwHeight) {
  if (pwWidth) *pwWidth = 0;
  if (pwHeight) *pwHeight = 0;
  if (!pData || cbData < 2 || pData[0] != 0xFF || pData[1] != 0xD8) {
    DebugPrint("CPdlTpdl::GetBitsPerComponent() Invalid SOI\n");
    return 24;
  }
  size_t at = 2;
  while (at < cbData) {
    if (pData[at] != 0xFF) {
      DebugPrint("CPdlTpdl::GetBitsPerComponent() JPEG MARKER expected!\n");
      return 24;
    }
    if (at + 1 >= cbData) break;
    const BYTE code = pData[at + 1];
    // C4, C8 and CC lie among the frame codes but open no frame (Huffman tables, a reserved code,
    // arithmetic conditioning), so they are stepped over like any other segment.
    const bool bFrame = code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
    if (bFrame) {
      // A frame header cut by the end of the data counts as none.
      if (at + 9 >= cbData) break;
      if (pwHeight) *pwHeight = BigEndian16(pData + at + 5);
      if (pwWidth) *pwWidth = BigEndian16(pData + at + 7);
      const BYTE components = pData[at + 9];
      if (components == 1) return 8;
      if (components == 3) return 24;
      DebugPrint("CPdlTpdl::GetBitsPerComponent() Invalid number of components: %d!\n", components);
      return 24;
    }
    if (at + 3 >= cbData) break;
    // The stored length counts its own two bytes but not the marker. A segment at 2 with length 16
    // puts the next marker at 2 + 2 + 16 = 20.
    at += 2 + static_cast<size_t>(BigEndian16(pData + at + 2));
  }
  DebugPrint("CPdlTpdl::GetBitsPerComponent() End of JPEG data encountered!\n");
  return 24;
}

void CPdlTpdl::TrimJpegAfterEndMarker(const BYTE* pData, DWORD* pcbData) {
  if (!pData || !pcbData) return;
  // Searches backwards, so the last 0xD9 byte decides. Only the count changes; without such a byte
  // it stays as it was.
  for (DWORD n = *pcbData; n > 0; --n) {
    if (pData[n - 1] == 0xD9) {
      *pcbData = n;
      return;
    }
  }
}

void CPdlTpdl::EmitJPEGBlt(StretchBltEvent* p) {
  if (!p) return;
  m_bPageBlank = 0;
  const bool bStream = (m_dwState & kStateAppStream) != 0;
  // When this G is written, each later way out must go through closeOuter, or the save stays open
  // after the image.
  const bool bOuter = !bStream && (m_dwState & kStateAppClip);
  if (bOuter) WriteText("G\n");
  if (!bStream) SelectClip(p->pClip);
  auto closeOuter = [&]() {
    if (bOuter) WriteText("H\n");
  };
  const BITMAPINFOHEADER* hdr = p->pSource ? p->pSource->GetBitmapInfo() : nullptr;
  const BYTE* pBits = p->pSource ? static_cast<const BYTE*>(p->pSource->GetBits()) : nullptr;
  if (!hdr || !pBits) {
    closeOuter();
    return;
  }
  DWORD cbData = hdr->biSizeImage;
  WORD wJpegW = 0, wJpegH = 0;
  const INT c = GetBitsPerComponent(pBits, cbData, &wJpegW, &wJpegH);
  LONG w = wJpegW, h = wJpegH;
  // From here 0 means "take the bitmap header's size": the frame agrees with it, or no frame
  // header was read.
  if (w == hdr->biWidth) w = 0;
  if (h == std::labs(hdr->biHeight)) h = 0;  // a top-down bitmap's height is negative
  const LONG W = w ? w : hdr->biWidth;
  const LONG H = h ? h : std::labs(hdr->biHeight);
  // A frame that differs from the bitmap header is scaled as a whole onto the destination, since
  // the source rectangle is given in the header's pixels.
  const LONG lScaleW = w ? W : p->lSrcWidth;
  const LONG lScaleH = h ? H : p->lSrcHeight;
  // Without a size to scale from the image cannot be placed.
  if (W <= 0 || H <= 0 || lScaleW <= 0 || lScaleH <= 0) {
    DebugPrint("CPdlTpdl::EmitJPEGBlt(): image without a size; left out\n");
    closeOuter();
    return;
  }
  const FLOAT sx = static_cast<FLOAT>(p->lDstWidth) / static_cast<FLOAT>(lScaleW);
  const FLOAT sy = static_cast<FLOAT>(p->lDstHeight) / static_cast<FLOAT>(lScaleH);
  // Moves the origin back so that the source rectangle's corner lands on the destination's corner.
  // With source left 100, destination left 50 and scale 2, the frame starts at 50 - 200 = -150.
  const INT x0 = p->lSrcLeft ? TruncToInt(static_cast<FLOAT>(p->lDstLeft) - static_cast<FLOAT>(p->lSrcLeft) * sx)
                             : p->lDstLeft;
  const INT y0 = p->lSrcTop ? TruncToInt(static_cast<FLOAT>(p->lDstTop) - static_cast<FLOAT>(p->lSrcTop) * sy)
                            : p->lDstTop;
  // A scaled image is placed with the whole frame's extent, not the source rectangle's: a 400 wide
  // frame with 200 source pixels on 100 gives 400 * 0.5 = 200. The rcl rectangle written below
  // limits it to the destination.
  const INT ow = p->lSrcWidth != p->lDstWidth ? TruncToInt(static_cast<FLOAT>(W) * sx) : p->lDstWidth;
  const INT oh = p->lSrcHeight != p->lDstHeight ? TruncToInt(static_cast<FLOAT>(H) * sy) : p->lDstHeight;
  const bool bInverted = p->dwForeRop == kNotSrcCopy;
  TrimJpegAfterEndMarker(pBits, &cbData);

  // The data is made ready before anything of the image is written, so
  // that the image operator never stands without its data.
  std::unique_ptr<BYTE[]> work;
  size_t cbWork = 0;
  const size_t cbFirst = (static_cast<size_t>(cbData) + 1) / 2;
  if (!m_bBinaryOutput) {
    // Quoting can double a byte, and the two halves share this buffer in turn, so twice the larger
    // half is enough: 7 bytes split into 4 and 3 and need 8.
    cbWork = m_bAscii85 ? (5 * static_cast<size_t>(cbData) + 15) / 4 + 3 : 2 * cbFirst;
    work.reset(new (std::nothrow) BYTE[cbWork ? cbWork : 1]);
    if (!work) {
      DebugPrint("CPdlTpdl::PSBmConvert() ----- OUT OF MEMORY -----\n");
      closeOuter();
      return;
    }
  }

  WriteText("G\n");
  if (p->lSrcLeft != 0 || p->lSrcTop != 0 || p->lSrcWidth != p->lDstWidth || p->lSrcHeight != p->lDstHeight)
    WriteLine("%d %d %d %d rcl\n", p->lDstLeft, p->lDstTop, p->lDstWidth, p->lDstHeight);
  if (hdr->biClrUsed == 0) WriteText(c == 24 ? "SCR\n" : "SCG\n");
  const PageTransform* pTransform = m_pJob ? m_pJob->GetPageTransform() : nullptr;
  // The -90 rotate turns the unit square to y from -1 to 0, so the origin is moved down by oh to
  // cover y0 to y0 + oh again.
  if (pTransform && (pTransform->dwFlags & kPageTransformCapture))
    WriteLine("%d %d T %d %d S -90 rotate\n", x0, y0 + oh, ow, oh);
  else
    WriteLine("%d %d T %d %d S\n", x0, y0, ow, oh);
  // One pair for each component; the swapped pairs invert the samples, which gives the inverted
  // source copy without touching the JPEG data.
  const char* pszDecode = bInverted ? (c == 24 ? "[1 0 1 0 1 0]" : "[1 0]") : (c == 24 ? "[0 1 0 1 0 1]" : "[0 1]");
  WriteLine("%c %s %d %d %d %s\n", m_bAscii85 ? 't' : 'f', pszDecode, 8, static_cast<INT>(W), static_cast<INT>(H),
            "jDP");
  if (m_bBinaryOutput) {
    ps_detail::WriteRaw(this, pBits, cbData);
  } else if (m_bAscii85) {
    const size_t n = Ascii85Encode(pBits, cbData, reinterpret_cast<char*>(work.get()));
    WriteTextLines(reinterpret_cast<const char*>(work.get()), n);
  } else {
    // Quoted binary, in two halves.
    ps_detail::WriteRaw(this, work.get(), TbcpQuote(pBits, cbFirst, work.get()));
    ps_detail::WriteRaw(this, work.get(), TbcpQuote(pBits + cbFirst, cbData - cbFirst, work.get()));
    WriteText("\n");
  }
  WriteText("H\n");
  closeOuter();
  // The clip's bounds stand for the drawn area when there are any, even if the destination is
  // smaller.
  RECT rcClip{};
  if (p->pClip && p->pClip->GetBounds(&rcClip)) AddDrawn(rcClip);
  else AddDrawn({p->lDstLeft, p->lDstTop, p->lDstLeft + p->lDstWidth, p->lDstTop + p->lDstHeight});
}
