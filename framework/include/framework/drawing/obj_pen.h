// CObjPen: the line attributes of a stroke (style, width, dashes, colour)
// and the GDI pen made from them: a plain pen for a colour the target shows
// exactly, else a geometric pen painted with the job's dithered brush of the
// colour. It also hands out a black twin of itself.
#pragma once

#include "framework/drawing_objects_api.h"
#include "platform/types.h"
#include "platform/wingdi.h"

inline constexpr DWORD kPenIntDashesOwned = 0x1;
inline constexpr DWORD kPenFloatDashesOwned = 0x2;
inline constexpr DWORD kPenBrushOwned = 0x8;
inline constexpr DWORD kPenExactComputed = 0x10;
inline constexpr DWORD kPenExact = 0x20;
inline constexpr DWORD kPenBlack = 0x40;

// Bits 20-23 of the style are the driver's own (alternate style, start with
// a gap); GDI never sees them.
inline constexpr DWORD kPenPrivateStyleBits = 0x00F00000;

class CObjPen : public CApiObjPen {
 public:
  CObjPen() = default;
  ~CObjPen() override;

  HPEN Create();
  DWORD GetFlags() const { return m_dwFlags; }

  void Reset() override;
  HPEN GetHandle() override;
  HPEN GetBlackHandle() override;
  LOGBRUSH* GetLogBrush() override { return &m_logBrush; }
  DWORD GetWidth() override { return m_dwWidth; }
  DWORD GetStyle() override { return m_dwStyle; }
  DWORD GetHatch() override { return static_cast<DWORD>(m_logBrush.lbHatch); }
  DWORD GetStyleCount() override { return m_dwStyleCount; }
  DWORD* GetStyleArray() override { return m_pIntDashes ? m_pIntDashes : StylesToInt(); }
  FLOAT* GetStyleArrayFloat() override { return m_pFloatDashes ? m_pFloatDashes : StylesToFloat(); }
  void SetWidth(DWORD dwWidth) override;
  void SetWidthExact(DWORD dwWidth) override;
  void SetStyle(DWORD dwStyle, DWORD dwUnused) override;
  void ScaleWidth(FLOAT fFactor) override;
  void ScaleStyles(FLOAT fFactor) override;
  DWORD* StylesToInt() override;
  FLOAT* StylesToFloat() override;
  void SetColor(COLORREF color, CApiObjBitmap* pTarget) override;
  COLORREF GetColor() override { return m_color; }
  bool HasExactColor() override;
  void SetStylesFloat(FLOAT fScale, FLOAT* pStyles, DWORD dwCount, bool bCopy) override;
  void SetStylesInt(DWORD* pStyles, DWORD dwCount, bool bCopy) override;
  void SetColorAndTarget(COLORREF color, CApiObjBitmap* pTarget) override {
    m_color = color;
    m_pTarget = pTarget;
  }
  void SetJob(CApiPrintJob* pJob) override { m_pJob = pJob; }
  void SetPenBrush(CApiObjBrush* pBrush, bool bOwned) override;
  CApiObjBrush* FindPenBrush() override;
  bool HasHandle() override { return m_hPen != nullptr; }

 private:
  void DeleteHandle();
  void DropBrush();
  void FreeIntDashes();
  void FreeFloatDashes();
  bool TargetShowsExactly() const;
  template <typename T>
  void SetDashes(T*& pArray, DWORD dwOwnedFlag, T* pStyles, DWORD dwCount, bool bCopy);

  HPEN m_hPen = nullptr;
  DWORD m_dwStyle = 0x1000;
  DWORD m_dwWidth = 1;
  CApiObjBrush* m_pBrush = nullptr;
  CApiObjBitmap* m_pTarget = nullptr;
  CApiPrintJob* m_pJob = nullptr;
  LOGBRUSH m_logBrush{};
  COLORREF m_color = 0xFFFFFFFF;
  DWORD m_dwStyleCount = 0;
  DWORD* m_pIntDashes = nullptr;
  FLOAT* m_pFloatDashes = nullptr;
  DWORD m_dwFlags = 0;
};
