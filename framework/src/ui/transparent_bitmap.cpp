// CTransparentBitmap: the image and mask pairs and their painting.
#include "framework/transparent_bitmap.h"

#include "platform/wingdi_raster.h"
#include "platform/wingdi_text.h"
#include "platform/screen.h"
#include "platform/winuser.h"
#include "platform/winuser_images.h"

HBITMAP CreateTopDownDIB(LONG nWidth, LONG nHeight, WORD wBitsPerPixel) {
  if (wBitsPerPixel != 16 && wBitsPerPixel != 24 && wBitsPerPixel != 32) return nullptr;
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = nWidth;
  bmi.bmiHeader.biHeight = nHeight < 0 ? nHeight : -nHeight;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = wBitsPerPixel;
  bmi.bmiHeader.biCompression = BI_RGB;
  void* pBits = nullptr;
  return CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0);
}

void CTransparentBitmap::Release() {
  ReleaseImage();
  ReleaseGrayImage();
}

void CTransparentBitmap::ReleaseImage() {
  if (m_hImage) DeleteObject(m_hImage);
  if (m_hMask) DeleteObject(m_hMask);
  m_hImage = nullptr;
  m_hMask = nullptr;
}

void CTransparentBitmap::ReleaseGrayImage() {
  if (m_hGrayImage) DeleteObject(m_hGrayImage);
  if (m_hGrayMask) DeleteObject(m_hGrayMask);
  m_hGrayImage = nullptr;
  m_hGrayMask = nullptr;
}

namespace {

// Turns the 24-bit pixels of the DIB section into gray tones in place; the
// top-left pixel's colour and pixels already gray stay as they are.
void GrayPass(HBITMAP hImage) {
  BITMAP bm{};
  if (!GetObjectW(hImage, sizeof bm, &bm) || !bm.bmBits || bm.bmBitsPixel != 24) return;
  BYTE* pRows = static_cast<BYTE*>(bm.bmBits);
  const BYTE keyB = pRows[0], keyG = pRows[1], keyR = pRows[2];
  for (LONG y = 0; y < bm.bmHeight; ++y) {
    BYTE* p = pRows + static_cast<size_t>(y) * static_cast<size_t>(bm.bmWidthBytes);
    for (LONG x = 0; x < bm.bmWidth; ++x, p += 3) {
      const BYTE b = p[0], g = p[1], r = p[2];
      if ((b == keyB && g == keyG && r == keyR) || (b == g && g == r)) continue;
      double v = 0.30 * r + 0.59 * g + 0.11 * b;
      if (v > 255.0) v = 255.0;
      const BYTE gray = static_cast<BYTE>(v);
      p[0] = p[1] = p[2] = gray;
    }
  }
}

}  // namespace

void CTransparentBitmap::BuildPair(HBITMAP hSource, HBITMAP* phImage, HBITMAP* phMask, bool bGray) {
  GetObjectW(hSource, sizeof m_bm, &m_bm);
  const LONG cx = m_bm.bmWidth, cy = m_bm.bmHeight;
  *phMask = CreateBitmap(cx, cy, 1, 1, nullptr);
  HBITMAP hScratch = CreateBitmap(cx, cy, 1, 1, nullptr);
  *phImage = CreateTopDownDIB(cx, cy, 24);

  HDC hScreen = GetDC(nullptr);
  HDC hdcSource = CreateCompatibleDC(hScreen);
  HDC hdcImage = CreateCompatibleDC(hScreen);
  HDC hdcMask = CreateCompatibleDC(hScreen);
  HDC hdcScratch = CreateCompatibleDC(hScreen);
  HGDIOBJ hOldSource = SelectObject(hdcSource, hSource);
  HGDIOBJ hOldImage = SelectObject(hdcImage, *phImage);
  HGDIOBJ hOldMask = SelectObject(hdcMask, *phMask);
  HGDIOBJ hOldScratch = SelectObject(hdcScratch, hScratch);

  BitBlt(hdcImage, 0, 0, cx, cy, hdcSource, 0, 0, SRCCOPY);
  const COLORREF crOld = SetBkColor(hdcImage, GetPixel(hdcImage, cx - 1, cy - 1));
  // Colour to monochrome: the background colour gives 1, any other 0.
  BitBlt(hdcMask, 0, 0, cx, cy, hdcImage, 0, 0, SRCCOPY);
  BitBlt(hdcScratch, 0, 0, cx, cy, hdcImage, 0, 0, NOTSRCCOPY);
  SetBkColor(hdcImage, crOld);
  // Monochrome to colour in a fresh memory DC: 1 white, 0 black, so the key
  // pixels turn black and the others keep their colour.
  BitBlt(hdcImage, 0, 0, cx, cy, hdcScratch, 0, 0, SRCAND);
  if (bGray) GrayPass(*phImage);

  SelectObject(hdcSource, hOldSource);
  SelectObject(hdcImage, hOldImage);
  SelectObject(hdcMask, hOldMask);
  SelectObject(hdcScratch, hOldScratch);
  DeleteDC(hdcSource);
  DeleteDC(hdcImage);
  DeleteDC(hdcMask);
  DeleteDC(hdcScratch);
  DeleteObject(hScratch);
  ReleaseDC(nullptr, hScreen);
}

bool CTransparentBitmap::CreateFromBitmap(HBITMAP hSource) {
  ReleaseImage();
  BuildPair(hSource, &m_hImage, &m_hMask, false);
  return true;
}

bool CTransparentBitmap::CreateGrayFromBitmap(HBITMAP hSource) {
  ReleaseGrayImage();
  BuildPair(hSource, &m_hGrayImage, &m_hGrayMask, true);
  return true;
}

bool CTransparentBitmap::SetBitmap(HBITMAP hSource) {
  if (!hSource) return false;
  const bool bDone = CreateFromBitmap(hSource);
  DeleteObject(hSource);
  return bDone;
}

bool CTransparentBitmap::LoadFromResource(HINSTANCE hInstance, UINT uResourceId) {
  HBITMAP hLoaded = static_cast<HBITMAP>(
      LoadImageW(hInstance, MAKEINTRESOURCEW(uResourceId & 0xFFFFu), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  if (!hLoaded) return false;
  const bool bDone = CreateFromBitmap(hLoaded);
  DeleteObject(hLoaded);
  return bDone;
}

void CTransparentBitmap::PaintPair(HDC hdc, POINT pt, const RECT& rcSource, HBITMAP hImage, HBITMAP hMask) {
  if (!hdc || !hImage || !hMask) return;
  HDC hdcMem = CreateCompatibleDC(hdc);
  if (!hdcMem) return;
  const int cx = rcSource.right - rcSource.left, cy = rcSource.bottom - rcSource.top;
  HGDIOBJ hOld = SelectObject(hdcMem, hMask);
  BitBlt(hdc, pt.x, pt.y, cx, cy, hdcMem, rcSource.left, rcSource.top, SRCAND);
  SelectObject(hdcMem, hImage);
  BitBlt(hdc, pt.x, pt.y, cx, cy, hdcMem, rcSource.left, rcSource.top, SRCPAINT);
  SelectObject(hdcMem, hOld);
  DeleteDC(hdcMem);
}

void CTransparentBitmap::Draw(HDC hdc, POINT pt) const {
  DrawPart(hdc, pt, RECT{0, 0, m_bm.bmWidth, m_bm.bmHeight});
}

void CTransparentBitmap::DrawPart(HDC hdc, POINT pt, const RECT& rcSource) const {
  PaintPair(hdc, pt, rcSource, m_hImage, m_hMask);
}

void CTransparentBitmap::DrawGray(HDC hdc, POINT pt) const {
  DrawGrayPart(hdc, pt, RECT{0, 0, m_bm.bmWidth, m_bm.bmHeight});
}

void CTransparentBitmap::DrawGrayPart(HDC hdc, POINT pt, const RECT& rcSource) const {
  PaintPair(hdc, pt, rcSource, m_hGrayImage, m_hGrayMask);
}
