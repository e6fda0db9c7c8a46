// The helper the driver hands to a plug-in's render-time feature set through
// SetHelper: the way to the utility object, the page number and the services
// a plug-in may use during the job's document and page events.
//
// Part of the plug-in interface (plugin_api.h): called by position in the
// table of virtual operations, so never insert, remove, reorder or overload
// an entry. The helper and everything it returns stay the driver's.
#pragma once

#include <cstddef>

#include "framework/plugin_api.h"
#include "platform/types.h"

// Page info: the job's page number and 32 reserved bits (0).
struct PlugInPageInfo {
  DWORD dwPage;
  DWORD dwReserved;
};
static_assert(sizeof(PlugInPageInfo) == 8);

struct PlugInPoint {
  LONG x;
  LONG y;
};
static_assert(sizeof(PlugInPoint) == 8);

// A line of text drawn as a filled outline (a stamp): position in device
// units, colour 0x00BBGGRR, size in points, style 2 italic, 4 bold, 6 both.
struct PlugInOutlineText {
  LPCSTR pszText;
  LPCSTR pszFaceName;
  LONG x;
  LONG y;
  DWORD dwColor;
  DWORD dwReserved28;
  LONG nPoints;
  DWORD dwReserved36;
  LONG nStyle;
  DWORD dwReserved44;
};
static_assert(sizeof(PlugInOutlineText) == 48);
static_assert(offsetof(PlugInOutlineText, x) == 16 && offsetof(PlugInOutlineText, dwColor) == 24);
static_assert(offsetof(PlugInOutlineText, nPoints) == 32 && offsetof(PlugInOutlineText, nStyle) == 40);

// A bitmap drawn on the page, turned by the angle rounded to quarter turns
// (positive counter-clockwise), stretched with the raster operation.
struct PlugInBitmap {
  HBITMAP hBitmap;
  LONG x;
  LONG y;
  LONG cx;
  LONG cy;
  LONG nAngle;
  DWORD dwRop;
};
static_assert(sizeof(PlugInBitmap) == 32);
static_assert(offsetof(PlugInBitmap, x) == 8 && offsetof(PlugInBitmap, nAngle) == 24 &&
              offsetof(PlugInBitmap, dwRop) == 28);

class CApiPlugInFSHelper_110 {
 public:
  // The current utility object; it implements CApiPlugInUtil_123. Ask for it
  // again in each event: it is replaced when the job's settings change.
  /*  0 */ virtual CApiPlugInUtil_110* GetPlugInUtil() = 0;
  /*  1 */ virtual LPCSTR GetDocumentName() = 0;
  /*  2 */ virtual void NotifyDevModeChanged() = 0;
  // Paper size -1 keeps the current one.
  /*  3 */ virtual bool BeginInsertedPage(DWORD dwFlag, INT nPaperSize) = 0;
  /*  4 */ virtual bool EndInsertedPage() = 0;
  /*  5 */ virtual const PlugInPageInfo* GetPageInfo() = 0;
  // Items of 32 (sized) and 48 (font) bytes; true when the page is turned.
  /*  6 */ virtual bool MapSizedItem(const void* pIn, void* pOut) = 0;
  /*  7 */ virtual bool MapFontItem(const void* pIn, void* pOut) = 0;
  /*  8 */ virtual void MapPoints(const PlugInPoint* pSource, PlugInPoint* pDest, DWORD cPoints) = 0;
  /*  9 */ virtual bool DrawOutlineText(const PlugInOutlineText* pText) = 0;
  /* 10 */ virtual bool DrawBitmap(const PlugInBitmap* pBitmap) = 0;

 protected:
  CApiPlugInFSHelper_110() = default;
  ~CApiPlugInFSHelper_110() = default;
};

class CApiPlugInFSHelper_111 : public CApiPlugInFSHelper_110 {
 public:
  /* 11 */ virtual bool WritePrinterData(LPCVOID pData, DWORD cbData) = 0;

 protected:
  CApiPlugInFSHelper_111() = default;
  ~CApiPlugInFSHelper_111() = default;
};

class CApiPlugInFSHelper_121 : public CApiPlugInFSHelper_111 {
 public:
  // Kinds 1 and 2 write a 32-bit value and return 4; other kinds return 0.
  /* 12 */ virtual DWORD QueryValue(DWORD dwKind, DWORD* pValue) = 0;
  /* 13 */ virtual LPVOID Reserved(DWORD_PTR dwValue1, DWORD_PTR dwValue2) = 0;

 protected:
  CApiPlugInFSHelper_121() = default;
  ~CApiPlugInFSHelper_121() = default;
};
