// JPEG pass-through of the PCL XL emitter: a bitmap whose bits are a JPEG
// file goes to the device unchanged as one image block with JPEG
// compression; the picture's own size comes from its frame header.
#include <cmath>

#include "framework/debug.h"
#include "framework/drawing_objects_api.h"
#include "framework/page_rows.h"
#include "pclxl_image_source.h"
#include "pdl/pclxl/pdl_pclxl.h"

namespace {

// The JPEG start-of-frame markers are C0 to CF without C4 (Huffman tables), C8 (reserved) and CC
// (arithmetic coding conditions), which share the range but carry no picture size.
bool IsFrameMarker(BYTE m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

// What a JPEG image call sends: its data, the picture size and the
// position and size on the page.
struct JpegImage {
  const BYTE* pData = nullptr;
  size_t cbData = 0;
  INT jw = 0, jh = 0;  // frame size differing from the header's, else 0
  INT W = 0, H = 0;    // source size of the image
};

bool ReadJpeg(CApiObjBitmap* pBitmap, JpegImage* p) {
  if (!pBitmap) return false;
  const BITMAPINFOHEADER* h = pBitmap->GetBitmapInfo();
  p->pData = h ? static_cast<const BYTE*>(BitsToRead(pBitmap)) : nullptr;
  if (!p->pData) return false;
  // For a JPEG bitmap biSizeImage is the byte count of the file. With 0 the frame scan finds
  // nothing and the final test refuses the image.
  p->cbData = h->biSizeImage;
  INT jw = 0, jh = 0;
  // Called for the frame size alone. Both values stay 0 when no frame header is found, and the
  // bitmap header's size is then used below.
  CPdlPclXL::GetBitsPerComponent(p->pData, p->cbData, &jw, &jh);
  p->jw = jw == h->biWidth ? 0 : jw;
  p->jh = jh == h->biHeight ? 0 : jh;
  p->W = static_cast<INT>(static_cast<WORD>(p->jw ? p->jw : h->biWidth));
  p->H = static_cast<INT>(static_cast<WORD>(p->jh ? p->jh : h->biHeight));
  CPdlPclXL::ValidateJPEGData(p->pData, &p->cbData);
  return p->cbData > 0 && p->W > 0 && p->H > 0;
}

void SendJpegImage(CPdlPclXL& pdl, const JpegImage& img, INT x, INT y, INT nDstWidth, INT nDstHeight) {
  CPclXLPrinter* w = pdl.Writer();
  const SHORT sx = static_cast<SHORT>(x), sy = static_cast<SHORT>(y);
  if (xl_image::PrintQuality(pdl.GetJob()) == 1200)
    w->SetCursor32(static_cast<WORD>(sx), static_cast<WORD>(sy));
  else
    w->SetCursor(sx, sy);
  pdl.SendColorSpace(2);
  w->BeginImage(2, 0, static_cast<WORD>(img.W), static_cast<WORD>(img.H), static_cast<WORD>(nDstWidth),
                static_cast<WORD>(nDstHeight));
  // Start row 0 and the full height: this one block carries the complete picture, so EndImage
  // follows at once.
  w->ReadImage(2, 0, static_cast<WORD>(img.H), static_cast<DWORD>(img.cbData), img.pData);
  w->EndImage();
}

}  // namespace

bool CPdlPclXL::IsJPEG(CApiObjBitmap* pBitmap) {
  const BITMAPINFOHEADER* h = pBitmap ? pBitmap->GetBitmapInfo() : nullptr;
  return h && h->biCompression == BI_JPEG;
}

// Walks the marker segments from behind the SOI to the first frame header and returns 8 for one
// component, otherwise 24, which is also the answer for unreadable data. The sizes are written
// only when a frame header is found, so callers must preset them.
INT CPdlPclXL::GetBitsPerComponent(const BYTE* pData, size_t cbData, INT* pWidth, INT* pHeight) {
  if (!pData || cbData < 2 || pData[0] != 0xFF || pData[1] != 0xD8) {
    DebugPrint("CPdlTpdl::GetBitsPerComponent() Invalid SOI\n");
    return 24;
  }
  size_t pos = 2;
  while (pos < cbData) {
    if (pData[pos] != 0xFF) {
      DebugPrint("CPdlTpdl::GetBitsPerComponent() JPEG MARKER expected!\n");
      return 24;
    }
    // The marker, its length and the frame fields must lie in the data.
    if (pos + 1 >= cbData) break;
    const BYTE marker = pData[pos + 1];
    if (IsFrameMarker(marker)) {
      // The component count at pos + 9 is the furthest byte read below. Lines and samples are
      // big-endian: 02 58 gives 600.
      if (pos + 9 >= cbData) break;
      const INT lines = (pData[pos + 5] << 8) | pData[pos + 6];
      const INT samples = (pData[pos + 7] << 8) | pData[pos + 8];
      const INT components = pData[pos + 9];
      if (pWidth) *pWidth = samples;
      if (pHeight) *pHeight = lines;
      if (components == 1) return 8;
      if (components == 3) return 24;
      DebugPrint("CPdlTpdl::GetBitsPerComponent() Invalid number of components: %d!\n", components);
      return 24;
    }
    if (pos + 3 >= cbData) break;
    const size_t length = (static_cast<size_t>(pData[pos + 2]) << 8) | pData[pos + 3];
    // The length counts its own two bytes but not the marker's, hence the 2. A segment FF E0 00 10
    // at 2 leads to 20. Even a length of 0 moves on, so the loop ends.
    pos += length + 2;
  }
  DebugPrint("CPdlPclXL::GetBitsPerComponent() End of JPEG data encountered!\n");
  return 24;
}

// Drops padding after the picture by searching backwards for the last D9, the second byte of the
// end marker. With 10 bytes ending in FF D9 00 00 the count becomes 8; without a D9 it stays as it
// was.
void CPdlPclXL::ValidateJPEGData(const BYTE* pData, size_t* pcbData) {
  if (!pData || !pcbData) return;
  for (size_t i = *pcbData; i > 0; --i) {
    if (pData[i - 1] == 0xD9) {
      *pcbData = i;
      return;
    }
  }
}

INT CPdlPclXL::EmitJPEGBlt(StretchBltEvent* pEvent) {
  CTraceScope scope("CPdlPclXL::EmitJPEGBlt");
  // Cleared ahead of the checks, so a call that ends up drawing nothing clears it too.
  m_bBlankPageCandidate = 0;
  if (!pEvent || !m_pWriter) return 0;
  JpegImage img;
  if (!ReadJpeg(pEvent->pSource, &img)) return 0;
  const LONG sx0 = pEvent->lSrcLeft, sy0 = pEvent->lSrcTop, sw = pEvent->lSrcWidth, sh = pEvent->lSrcHeight;
  const LONG dx = pEvent->lDstLeft, dy = pEvent->lDstTop, dw = pEvent->lDstWidth, dh = pEvent->lDstHeight;
  // Nothing to draw for empty sizes; a JPEG picture is not mirrored.
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return 0;
  // Where the frame width differs from the header's, the scale spreads the full frame over the
  // destination; otherwise it is destination over source width. Height follows the same rule on
  // its own.
  const float fx = img.jw ? static_cast<float>(dw) / static_cast<float>(img.W)
                          : static_cast<float>(dw) / static_cast<float>(sw);
  const float fy = img.jh ? static_cast<float>(dh) / static_cast<float>(img.H)
                          : static_cast<float>(dh) / static_cast<float>(sh);
  // The picture is sent whole, so its origin moves back by the scaled source offset: dx 100, sx0
  // 50 and fx 2 give x 0.
  const INT x = sx0 ? xl_image::ClampToInt(std::trunc(static_cast<float>(dx) - static_cast<float>(sx0) * fx)) : dx;
  const INT y = sy0 ? xl_image::ClampToInt(std::trunc(static_cast<float>(dy) - static_cast<float>(sy0) * fy)) : dy;
  const INT w = dw == sw ? dw : xl_image::ClampToInt(std::trunc(static_cast<float>(img.W) * fx));
  const INT h = dh == sh ? dh : xl_image::ClampToInt(std::trunc(static_cast<float>(img.H) * fy));
  SendClipRegion(pEvent->pClip, 0);
  // Without a clip from the event, the destination rectangle hides the parts of the picture
  // outside the requested source. An unscaled draw from the source origin goes without it.
  if (!pEvent->pClip && (sx0 != 0 || sy0 != 0 || dw != sw || dh != sh))
    m_pWriter->SetClipRectangle(0, static_cast<SHORT>(dx), static_cast<SHORT>(dy),
                                static_cast<SHORT>(static_cast<long long>(dx) + dw),
                                static_cast<SHORT>(static_cast<long long>(dy) + dh));
  SendJpegImage(*this, img, x, y, w, h);
  return 0;
}

INT CPdlPclXL::EmitJPEGBlt(BitBltEvent* pEvent) {
  CTraceScope scope("CPdlPclXL::EmitJPEGBlt");
  m_bBlankPageCandidate = 0;
  if (!pEvent || !m_pWriter) return 0;
  JpegImage img;
  if (!ReadJpeg(pEvent->pSource, &img)) return 0;
  const LONG sx0 = pEvent->ptSource.x, sy0 = pEvent->ptSource.y;
  const LONG dx = pEvent->lDstLeft, dy = pEvent->lDstTop, w = pEvent->lDstWidth, h = pEvent->lDstHeight;
  if (w <= 0 || h <= 0) return 0;
  // A bit block transfer has no source size of its own, so the scale is 1 unless the frame differs
  // from the header: a frame 800 wide drawn 400 wide gives 0.5, and a source offset of 100 moves
  // the origin by 50.
  const float fx = img.jw ? static_cast<float>(w) / static_cast<float>(img.W) : 1.0f;
  const float fy = img.jh ? static_cast<float>(h) / static_cast<float>(img.H) : 1.0f;
  const INT x = sx0 ? xl_image::ClampToInt(std::trunc(static_cast<float>(dx) - static_cast<float>(sx0) * fx)) : dx;
  const INT y = sy0 ? xl_image::ClampToInt(std::trunc(static_cast<float>(dy) - static_cast<float>(sy0) * fy)) : dy;
  SendClipRegion(pEvent->pClip, 0);
  SendJpegImage(*this, img, x, y, w, h);
  return 0;
}
