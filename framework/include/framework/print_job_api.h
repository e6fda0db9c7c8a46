// CApiPrintJob: the print job as the PDL modules, the render module, the
// render-time feature sets, the plug-in wrappers and the drawing objects
// reach it. The rendering core's print job is its only implementation.
//
// Modules are separate libraries compiled against this interface and call an
// operation by its position in the table of virtual operations, so the order
// below is a contract: never insert, remove, reorder or overload an entry.
//
// Slot convention (Itanium C++ ABI): a virtual destructor takes two entries
// of the table of virtual operations, the complete-object destructor and the
// deleting destructor. The deleting destructor, operation 0 of the
// interface, therefore occupies vtable slots 0 and 1, and operation k >= 1
// sits at vtable index k + 1. The number before each declaration below is k.
#pragma once

#include <cstddef>

#include "framework/drawing_objects_api.h"
#include "platform/devmode.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/types.h"

class CApiPrinterData;
class CApiPDL;
class CApiRender;
class CApiCommonFeatureSet;
class CApiPoster;
template <typename T>
class CPointerArray;
struct PageOrderEntry;

// The job's page list (GetPageList: 8-byte entries of page number and
// flags) holds no count. One end entry follows its last position: it names
// no page and its flags have bit 31, which no position has. It also has the
// last-sheet (0x10) and last-page (0x100) bits, so a reader that stops at
// either stops there as well.
inline constexpr DWORD kPageListEndPage = 0xFFFFFFFF;
inline constexpr DWORD kPageListEndBit = 0x80000000;
inline constexpr DWORD kPageListEndFlags = kPageListEndBit | 0x100 | 0x10;

// The number of operations of the interface, the destructor included.
inline constexpr int kApiPrintJobOperationCount = 67;

// The job's spooler binding: printer handle, spooler job id, a word the
// creator sets to 0.
struct PrinterHandleRef {
  HANDLE hPrinter;
  DWORD dwJobId;
  ULONGLONG qwReserved;
};
static_assert(sizeof(PrinterHandleRef) == 24);
static_assert(offsetof(PrinterHandleRef, dwJobId) == 8 && offsetof(PrinterHandleRef, qwReserved) == 16);

// The page transform. Flag bit 0: scale and offset apply; bit 1: only the
// offset applies; bit 2: a mark of the document capture. Coordinates map to
// round(c * fScale) + offset (bit 0) or c + offset (bit 1 alone), rounding
// half away from zero.
inline constexpr DWORD kPageTransformScale = 0x1;
inline constexpr DWORD kPageTransformOffset = 0x2;
inline constexpr DWORD kPageTransformCapture = 0x4;
struct PageTransform {
  DWORD dwFlags;
  FLOAT fScale;
  DWORD dwWord0;
  DWORD dwWord1;
  LONG lOffsetX;
  LONG lOffsetY;
  DWORD dwWord4;
  DWORD dwWord5;
};
static_assert(sizeof(PageTransform) == 32);
static_assert(offsetof(PageTransform, lOffsetX) == 16 && offsetof(PageTransform, lOffsetY) == 20);

class CApiPrintJob {
 public:
  CApiPrintJob(const CApiPrintJob&) = delete;
  CApiPrintJob& operator=(const CApiPrintJob&) = delete;

  /*  0 */ virtual ~CApiPrintJob() = 0;  // deleting destructor; only the owner destroys the job

  /*  1 */ virtual BOOL WritePrinterData(const void* pData, DWORD cbData) = 0;
  /*  2 */ virtual PrinterHandleRef* GetPrinterHandleRef() = 0;
  /*  3 */ virtual JOB_INFO_1W* GetJobInfo1() = 0;
  /*  4 */ virtual JOB_INFO_2W* GetJobInfo2() = 0;
  /*  5 */ virtual LPWSTR GetDocumentName() = 0;
  /*  6 */ virtual INT GetPageNumber() = 0;
  /*  7 */ virtual DWORD SetPassThroughMode(DWORD dwValue) = 0;
  /*  8 */ virtual DWORD GetPassThroughMode() = 0;
  /*  9 */ virtual bool IsPageTransformed() = 0;
  /* 10 */ virtual PageTransform* GetPageTransform() = 0;
  /* 11 */ virtual DWORD GetPlatform() = 0;
  /* 12 */ virtual DWORD* GetPageState() = 0;
  /* 13 */ virtual DWORD GetDocumentValue() = 0;
  /* 14 */ virtual CApiPrintJob* SetDocumentValue(DWORD dwValue) = 0;
  /* 15 */ virtual CApiPDL* GetPdlObject() = 0;
  /* 16 */ virtual CApiRender* GetRenderObject() = 0;
  /* 17 */ virtual CApiPrinterData* GetPrinterData() = 0;
  /* 18 */ virtual CPointerArray<CApiCommonFeatureSet*>* GetFeatureSets() = 0;
  // The poster feature set (kind 6), or null.
  /* 19 */ virtual CApiPoster* GetPosterFeatureSet() = 0;
  /* 20 */ virtual CApiCommonFeatureSet* GetSecurityFeatureSet() = 0;
  /* 21 */ virtual CApiObjBitmap* GetPageSurface() = 0;
  /* 22 */ virtual CApiObjBitmap* GetOverrideSurface() = 0;
  /* 23 */ virtual CApiObjBitmap* GetTargetSurface() = 0;
  /* 24 */ virtual CApiPrintJob* SetOverrideSurface(CApiObjBitmap* pSurface) = 0;
  /* 25 */ virtual DWORD StartPageBuffer() = 0;
  /* 26 */ virtual DWORD IsPageBuffering() = 0;
  /* 27 */ virtual void ReplayPageBuffer(LONG lTop, LONG lBottom, LONG lShift, DWORD dwKindMask) = 0;
  /* 28 */ virtual INT* GetOrderTable() = 0;
  /* 29 */ virtual CApiObjBitmap* CreateBitmapObject(DWORD dwKeep) = 0;
  /* 30 */ virtual CApiObjBrush* CreateBrushObject(DWORD dwKeep) = 0;
  /* 31 */ virtual CApiObjFont* CreateFontObject(DWORD dwKeep) = 0;
  /* 32 */ virtual CApiObjPath* CreatePathObject(DWORD dwKeep) = 0;
  /* 33 */ virtual CApiObjPen* CreatePenObject(DWORD dwKeep) = 0;
  /* 34 */ virtual CApiObjRegion* CreateRegionObject(DWORD dwKeep) = 0;
  // Registry access: a value under any root (narrow names), and a per-user
  // value under HKEY_CURRENT_USER read and deleted (UTF-16 names; 37 and 38
  // behave alike). *pcbData: the buffer's size in, the value's size out.
  /* 35 */ virtual bool GetRegistryData(HKEY hKey, LPCSTR pszSubKey, LPCSTR pszValueName, LPVOID pData,
                                        LPDWORD pcbData) = 0;
  /* 36 */ virtual bool SetRegistryData(HKEY hKey, LPCSTR pszSubKey, LPCSTR pszValueName, DWORD dwType,
                                        const void* pData, DWORD cbData, bool bCreate) = 0;
  /* 37 */ virtual bool GetDeleteRegistryData(LPCWSTR pszSubKey, LPCWSTR pszValueName, LPVOID pData,
                                              LPDWORD pcbData) = 0;
  /* 38 */ virtual bool GetDeleteRegistryData2(LPCWSTR pszSubKey, LPCWSTR pszValueName, LPVOID pData,
                                               LPDWORD pcbData) = 0;
  /* 39 */ virtual void DevModeChanged() = 0;
  // Writes the pass-through data and font downloads queued before the
  // document started: 0 when all of it went out, else the cause of the
  // first write that did not (nothing more is written after it).
  /* 40 */ virtual DWORD SendQueuedPassThrough() = 0;
  /* 41 */ virtual void CreateEncodeTempFile() = 0;
  /* 42 */ virtual INT SendEncodedFile() = 0;
  /* 43 */ virtual WORD GetSpareWord() = 0;
  /* 44 */ virtual PageOrderEntry* GetPageList() = 0;
  /* 45 */ virtual bool IsModelListedPaper() = 0;
  /* 46 */ virtual BOOL FlushPrinterData() = 0;
  /* 47 */ virtual INT GetTaggedData(INT nId, void* pDest) = 0;
  /* 48 */ virtual BYTE SetDryReplay(DWORD dwValue) = 0;
  /* 49 */ virtual DWORD IsDryReplay() = 0;
  /* 50 */ virtual CApiPrintJob* SetPageNumber(INT nPage) = 0;
  /* 51 */ virtual CApiPrintJob* SetSurfaceReset(bool bReset) = 0;
  /* 52 */ virtual CApiPrintJob* SetOutputSuppressed(BYTE bSuppressed) = 0;
  /* 53 */ virtual BYTE IsOutputSuppressed() = 0;
  /* 54 */ virtual CApiPrintJob* SetUserFlag(BYTE bFlag) = 0;
  /* 55 */ virtual BYTE GetUserFlag() = 0;
  /* 56 */ virtual DWORD StartPreviewPing() = 0;
  /* 57 */ virtual void StopPreviewPing() = 0;
  /* 58 */ virtual HANDLE GetPreviewPipe() = 0;
  /* 59 */ virtual SHORT ForcePortrait() = 0;
  /* 60 */ virtual DEVMODEW* RestoreOrientation(SHORT sOrientation) = 0;
  /* 61 */ virtual CApiObjGlyph* FindGlyphObject(DWORD dwFontId, DWORD hGlyph) = 0;
  /* 62 */ virtual CApiObjTtf* FindTtfObject(DWORD dwTtfId) = 0;
  /* 63 */ virtual CApiPrintJob* SetColorPageCount(DWORD dwCount) = 0;
  /* 64 */ virtual DWORD GetColorPageCount() = 0;
  /* 65 */ virtual CApiPrintJob* SetMonoPageCount(DWORD dwCount) = 0;
  /* 66 */ virtual DWORD GetMonoPageCount() = 0;

 protected:
  CApiPrintJob() = default;
};

inline CApiPrintJob::~CApiPrintJob() = default;

// The flags of position nIndex (from 0) of the job's page list. False when
// the job has no list or the position lies at or past the end entry; the
// walk stops only there, since the last-page and last-sheet flags may stand
// anywhere in the order or be missing from it.
inline bool PageListEntryFlags(CApiPrintJob* pJob, INT nIndex, DWORD* pdwFlags) {
  // Each entry is two 32-bit words: the page, then its flags.
  const auto* pWords = pJob ? reinterpret_cast<const DWORD*>(pJob->GetPageList()) : nullptr;
  if (!pWords || nIndex < 0) return false;
  for (INT i = 0;; ++i) {
    const DWORD dwFlags = pWords[2 * static_cast<size_t>(i) + 1];
    if (dwFlags & kPageListEndBit) return false;
    if (i == nIndex) {
      if (pdwFlags) *pdwFlags = dwFlags;
      return true;
    }
  }
}
