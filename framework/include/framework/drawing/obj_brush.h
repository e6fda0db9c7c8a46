// CObjBrush: a fill brush of a print job, realised for a target bitmap: an
// ordinary GDI brush for a colour the target shows exactly, an 8 x 8 dither
// for a solid colour a palette target lacks, a two-colour hatch pattern of
// any size, or an application pattern tiled, scaled and halftoned to the
// target's format through the render object.
#pragma once

#include "framework/drawing_objects_api.h"
#include "platform/types.h"
#include "platform/wingdi.h"

inline constexpr UINT BS_DIBPATTERN8X8 = 8;

inline constexpr DWORD kBrushRealized = 0x1;
inline constexpr DWORD kBrushCopied = 0x2;
inline constexpr DWORD kBrushExactCached = 0x4;
inline constexpr DWORD kBrushExact = 0x8;
inline constexpr DWORD kBrushScaledPattern = 0x40;
inline constexpr DWORD kBrushRgbColors = 0x80;
inline constexpr DWORD kBrushHatchDrawn = 0x100;
inline constexpr DWORD kBrushHatchStyleShift = 9;
inline constexpr DWORD kBrushHatchStyleMask = 0x7u << kBrushHatchStyleShift;

// Keys at most this are solid colours; larger ones are brush ids.
inline constexpr DWORD kBrushMaxColorKey = 0xFFFFFF;

// The 8 x 8 dither of a solid colour on a palette target.
extern const BYTE kDitherThresholds8[8][8];

class CObjBrush final : public CApiObjBrush {
 public:
  explicit CObjBrush(CApiPrintJob* pJob);
  ~CObjBrush() override;

  HBRUSH Realize();
  HBRUSH CreateNormal();
  HBRUSH CreateHalftone();
  void SetKey(DWORD dwKey) { m_dwKey = dwKey; }
  DWORD GetKey() const { return m_dwKey; }
  DWORD GetFlags() const { return m_dwFlags; }
  // Back to a fresh brush of the job: handles and pattern gone, every flag
  // but the COLORREF-colours one cleared, pattern 8 x 8.
  void Reset();

  HBRUSH GetHandle() override;
  LOGBRUSH* GetLogBrush() override { return &m_logBrush; }
  void SetForeColor(COLORREF color) override { m_foreColor = color; }
  void SetBackColor(COLORREF color) override { m_backColor = color; }
  COLORREF GetForeColor() override { return m_foreColor; }
  COLORREF GetBackColor() override { return m_backColor; }
  bool IsRealized() override { return (m_dwFlags & kBrushRealized) != 0; }
  bool HasExactColor() override;
  bool IsHatched() override { return m_logBrush.lbStyle == BS_HATCHED; }
  bool IsSolid() override { return m_logBrush.lbStyle == BS_SOLID; }
  bool HasPatternKey() override { return m_dwKey > kBrushMaxColorKey; }
  bool IsScaledPattern() override { return (m_dwFlags & kBrushScaledPattern) != 0; }
  void SetPatternSize(LONG lWidth, LONG lHeight) override {
    m_lPatternWidth = lWidth;
    m_lPatternHeight = lHeight;
  }
  void SetTarget(CApiObjBitmap* pTarget) override { m_pTarget = pTarget; }
  CApiObjBitmap* GetTarget() override { return m_pTarget; }
  void* GetPatternColorTable() override;
  void* GetPatternBits() override;
  void SetOrigin(LONG x, LONG y) override;
  void GetOrigin(POINT* pOrigin) override;
  void SetBandOffset(LONG lOffset) override;
  CApiObjBrush* CopyFrom(CApiObjBrush* pOther) override;
  // This brush made the same as the other, its pattern copied and its
  // handles made again when used; false (this brush then reset) when the
  // pattern could not be copied.
  bool CopyStateOf(const CObjBrush& other);
  // Whether a copy made by CopyStateOf still draws as the other does now.
  bool SameStateAs(const CObjBrush& other) const;
  BITMAPINFOHEADER* GetPatternDIB() override { return m_pPattern; }
  BITMAPINFOHEADER* CreatePatternDIB(LONG lWidth, LONG lHeight, WORD wBitCount, WORD wPlanes, DWORD dwUsage) override;
  bool CreateDIBHatchBrush(LONG lSizeX, LONG lSizeY, bool bConvert, LONG lTilesX, LONG lTilesY) override;
  bool CreateSolidPattern(LONG lWidth, LONG lHeight, WORD wPlanes, WORD wBitCount, DWORD dwUsage) override;
  void ScaleAndHalftonePatt(FLOAT fScaleX, FLOAT fScaleY, LONG lTilesX, LONG lTilesY) override;
  void SetRgbColors(bool bRgb) override;
  bool IsHatchPattern() override { return (m_dwFlags & kBrushHatchDrawn) != 0; }
  void SetExactColor(bool bExact) override;
  COLORREF* GetPatternColorRefs() override;

 private:
  void DeleteHandles();
  void FreePattern();
  void Unrealize();
  // A new zeroed packed DIB; null when the sizes overflow or memory fails.
  static BITMAPINFOHEADER* AllocPattern(LONG lWidth, LONG lHeight, WORD wBitCount, WORD wPlanes, DWORD cbColor,
                                        size_t* pcbBits);

  LOGBRUSH m_logBrush{};
  DWORD m_dwKey = 0;
  COLORREF m_foreColor = 0;
  COLORREF m_backColor = 0;
  CApiObjBitmap* m_pTarget = nullptr;
  CApiPrintJob* m_pJob = nullptr;
  BITMAPINFOHEADER* m_pPattern = nullptr;
  HBRUSH m_hNormal = nullptr;
  HBRUSH m_hPattern = nullptr;
  LONG m_lPatternWidth = 8;
  LONG m_lPatternHeight = 8;
  LONG m_lOriginX = 0;
  LONG m_lOriginY = 0;
  LONG m_lBandOffset = 0;
  DWORD m_dwFlags = 0;
  COLORREF m_colorBuffer[256] = {};
};
