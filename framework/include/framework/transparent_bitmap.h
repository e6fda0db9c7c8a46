// CTransparentBitmap: a picture painted over a background of another colour.
// A bitmap is turned once into a 24-bit top-down image plus a 1-bit mask in
// which every pixel of the key colour (the picture's bottom-right pixel) is
// transparent, and is painted with two raster operations. A second pair of
// the same kind, whose image is in gray tones, gives the greyed look.
//
// The object owns its four bitmaps and deletes them in Release (the holder
// calls it on every way out); it never owns the source bitmap of the
// Create... operations. One size record serves both pairs: the last
// creation sets it, so callers build both pairs from one source bitmap.
//
// Painting relies on the target's colours for monochrome-to-colour copies
// (1 bits take the background colour, 0 bits the text colour): it works as
// meant when these are white and black, and sets neither.
#pragma once

#include "platform/types.h"
#include "platform/wingdi.h"

class CTransparentBitmap {
 public:
  CTransparentBitmap() = default;
  ~CTransparentBitmap() { Release(); }
  CTransparentBitmap(const CTransparentBitmap&) = delete;
  CTransparentBitmap& operator=(const CTransparentBitmap&) = delete;

  void Release();
  void ReleaseImage();
  void ReleaseGrayImage();

  // Build the normal (or gray) pair from the source; the other pair is
  // kept. Always true once started.
  bool CreateFromBitmap(HBITMAP hSource);
  bool CreateGrayFromBitmap(HBITMAP hSource);
  // Null: false and nothing else. Otherwise CreateFromBitmap, then the
  // source is deleted.
  bool SetBitmap(HBITMAP hSource);
  // The bitmap resource (low 16 bits of the id) of the module as a DIB
  // section at its own size; false when it cannot be loaded.
  bool LoadFromResource(HINSTANCE hInstance, UINT uResourceId);

  // Paints the whole picture, or the source rectangle's part of it (width
  // right - left, height bottom - top), with its top-left corner at (x, y).
  void Draw(HDC hdc, POINT pt) const;
  void DrawPart(HDC hdc, POINT pt, const RECT& rcSource) const;
  void DrawGray(HDC hdc, POINT pt) const;
  void DrawGrayPart(HDC hdc, POINT pt, const RECT& rcSource) const;

  HBITMAP Image() const { return m_hImage; }
  HBITMAP Mask() const { return m_hMask; }
  HBITMAP GrayImage() const { return m_hGrayImage; }
  HBITMAP GrayMask() const { return m_hGrayMask; }
  const BITMAP& Size() const { return m_bm; }

 private:
  void BuildPair(HBITMAP hSource, HBITMAP* phImage, HBITMAP* phMask, bool bGray);
  static void PaintPair(HDC hdc, POINT pt, const RECT& rcSource, HBITMAP hImage, HBITMAP hMask);

  HBITMAP m_hImage = nullptr;
  HBITMAP m_hMask = nullptr;
  BITMAP m_bm{};
  HBITMAP m_hGrayImage = nullptr;
  HBITMAP m_hGrayMask = nullptr;
};

// A top-down DIB section (first stored row the top one) of 16, 24 or 32 bits
// per pixel, BI_RGB; null for any other depth.
HBITMAP CreateTopDownDIB(LONG nWidth, LONG nHeight, WORD wBitsPerPixel);
