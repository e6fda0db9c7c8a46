// Render-time feature sets as the print job drives them.
//
// The print job loads one feature set per active "FeatureSet%d" record,
// attaches itself, reads each feature set's event table and then calls the
// events document by document and page by page, each in three phases (0
// before the driver's own work for the event, 1 with it, 2 after it).
// Feature sets live in separately built libraries and are called by their
// position in the table of virtual operations, so the order below is a
// contract: never insert, remove, reorder or overload an entry. (Itanium C++
// ABI: the virtual destructor takes two entries.)
//
// The drawing events take the job's event blocks (framework/draw_events.h);
// pass-through data and font downloads are passed as opaque pointers.
#pragma once

#include "framework/draw_events.h"
#include "platform/types.h"

class CApiPDL;
class CApiPrinterData;
class CApiPrintJob;
class CApiUserDriver;

// Events, in the order of their operations and of the event table's rows.
inline constexpr int kFsEventStartDoc = 0;
inline constexpr int kFsEventStartPage = 1;
inline constexpr int kFsEventEndPage = 2;
inline constexpr int kFsEventEndDoc = 3;
inline constexpr int kFsEventTextOut = 4;
inline constexpr int kFsEventStretchBlt = 5;
inline constexpr int kFsEventBitBlt = 6;
inline constexpr int kFsEventPatBlt = 7;
inline constexpr int kFsEventLineTo = 8;
inline constexpr int kFsEventFillRect = 9;
inline constexpr int kFsEventFillPath = 10;
inline constexpr int kFsEventStrokePath = 11;
inline constexpr int kFsEventStrokeAndFillPath = 12;
inline constexpr int kFsEventPassThrough = 13;
inline constexpr int kFsEventDownloadTpdlFont = 14;
inline constexpr int kFsEventScanLines = 15;
inline constexpr int kFsEventCount = 16;
inline constexpr int kFsPhaseCount = 3;

// The event table: one priority per event and phase (event 0 phase 0, event
// 0 phase 1, ...); 0 = the event is not taken in that phase, a larger value
// asks for an earlier call.
using FeatureSetEventTable = LONG[kFsEventCount * kFsPhaseCount];

// Kinds answered by IsKind.
inline constexpr DWORD kFeatureSetKindMain = 0;
inline constexpr DWORD kFeatureSetKindWatermark = 2;
inline constexpr DWORD kFeatureSetKindProfile = 4;
inline constexpr DWORD kFeatureSetKindPoster = 6;
inline constexpr DWORD kFeatureSetKindSecurity = 9;
inline constexpr DWORD kFeatureSetKindPlugInWrapper = 10;

// The root of every render-time feature set.
class CApiCommonFeatureSet {
 public:
  CApiCommonFeatureSet(const CApiCommonFeatureSet&) = delete;
  CApiCommonFeatureSet& operator=(const CApiCommonFeatureSet&) = delete;
  /* 0 */ virtual ~CApiCommonFeatureSet() = default;
  // Attaches the job (once, after all feature sets are loaded).
  /* 1 */ virtual void SetPrintJob(CApiPrintJob* pJob) = 0;
  // The job applied a changed DEVMODE.
  /* 2 */ virtual void DevModeChanged() {}
  // The number n of the feature set's "FeatureSet%d" record.
  /* 3 */ virtual void SetIndex(INT nIndex) = 0;
  /* 4 */ virtual INT GetIndex() = 0;
  // kFsEventCount x kFsPhaseCount priorities, or null: no events.
  /* 5 */ virtual const LONG* GetEventTable() = 0;
  /* 6 */ virtual bool IsKind(DWORD dwKind) = 0;

 protected:
  CApiCommonFeatureSet() = default;
};

// A feature set that takes job events. Each event gets the phase (0 to 2)
// and the event's argument; the job ignores the results.
class CApiFeatureSet : public CApiCommonFeatureSet {
 public:
  /*  7 */ virtual DWORD StartDoc(DWORD dwPhase) = 0;
  // The page word: bit 39 set means its low 32 bits are the page number.
  /*  8 */ virtual DWORD StartPage(DWORD dwPhase, ULONGLONG qwPage) = 0;
  /*  9 */ virtual DWORD EndPage(DWORD dwPhase, BYTE bValue) = 0;
  /* 10 */ virtual DWORD EndDoc(DWORD dwPhase) = 0;
  // The drawing events and the data events: a feature set that does not take
  // one (its event table has no priority for it) need not override it.
  /* 11 */ virtual DWORD TextOut(DWORD /*dwPhase*/, TextOutEvent* /*pEvent*/) { return 0; }
  /* 12 */ virtual DWORD StretchBlt(DWORD /*dwPhase*/, StretchBltEvent* /*pEvent*/) { return 0; }
  /* 13 */ virtual DWORD BitBlt(DWORD /*dwPhase*/, BitBltEvent* /*pEvent*/) { return 0; }
  /* 14 */ virtual DWORD PatBlt(DWORD /*dwPhase*/, PatBltEvent* /*pEvent*/) { return 0; }
  /* 15 */ virtual DWORD LineTo(DWORD /*dwPhase*/, LineToEvent* /*pEvent*/) { return 0; }
  /* 16 */ virtual DWORD FillRect(DWORD /*dwPhase*/, FillRectEvent* /*pEvent*/) { return 0; }
  /* 17 */ virtual DWORD FillPath(DWORD /*dwPhase*/, FillPathEvent* /*pEvent*/) { return 0; }
  /* 18 */ virtual DWORD StrokePath(DWORD /*dwPhase*/, StrokePathEvent* /*pEvent*/) { return 0; }
  /* 19 */ virtual DWORD StrokeAndFillPath(DWORD /*dwPhase*/, StrokeAndFillPathEvent* /*pEvent*/) { return 0; }
  /* 20 */ virtual DWORD PassThrough(DWORD /*dwPhase*/, LPVOID /*pRecord*/) { return 0; }
  /* 21 */ virtual DWORD DownloadTpdlFont(DWORD /*dwPhase*/, LPVOID /*pRecord*/) { return 0; }
  /* 22 */ virtual DWORD ScanLines(DWORD /*dwPhase*/, ScanLinesEvent* /*pEvent*/) { return 0; }
  // Shows the print preview of a buffered document, which it walks through
  // the user driver; false when the user cancels (or there is none).
  /* 23 */ virtual bool RunPrintPreview(CApiPrintJob* /*pJob*/, CApiUserDriver* /*pUserDriver*/) { return false; }
  /* 24 */ virtual bool IsPreviewActive() { return false; }
};

// The feature set the job makes for a plug-in's record.
class CApiPlugInWrapFS : public CApiFeatureSet {
 public:
  // Hands three values to a plug-in of level 111 or later; true in any case.
  /* 25 */ virtual bool ForwardToPlugIn(DWORD dwValue1, DWORD dwValue2, DWORD dwValue3, LPVOID pIgnored) = 0;
};

// The main feature set (the one that answers IsKind(kFeatureSetKindMain)).
class CApiMainFeatureSet : public CApiFeatureSet {
 public:
  // The 1-based number of the current logical page.
  /* 25 */ virtual INT GetPageNumber() = 0;
  // The rectangle and scale of the current page as the PDL hooks get them
  // (device units).
  /* 26 */ virtual RECTL* GetPagePlacement() = 0;
  /* 27 */ virtual FLOAT GetPageScale() = 0;
  // The printer's index-tab data block and its size, or null (the size is
  // then left as it was).
  /* 28 */ virtual LPVOID GetTabData(CApiPrinterData* pPrinterData, DWORD* pcbData) = 0;
  // Finishes a partly filled sheet before a settings change in the middle
  // of a document (bSeveralCells: a sheet holds several pages); true when a
  // sheet was ended.
  /* 29 */ virtual bool FlushSheet(bool bSeveralCells) = 0;
};

// The security package (kind 9). It takes no job events (its event table is
// null); the PDL modules and the main feature set find it in the job's list
// and call its own operations around every page.
class CApiSecurityPkg : public CApiCommonFeatureSet {
 public:
  // The page hook, at the watermark's entry. nPdlId: the calling module's
  // PDL id; nPhase: 0 start of page, 1 end of page; prcPage: the page
  // rectangle (the hook copies it); pPageEntry: the page's 8-byte entry
  // (page number, entry flags), or null. Always true.
  /*  7 */ virtual bool OnPdlEvent(INT nPdlId, CApiPDL* pPdl, CApiPrintJob* pJob, INT nPhase, const RECT* prcPage,
                                   FLOAT fScale, INT nPage, LPVOID pPageEntry) = 0;
  // Clears the per-document state; called at the start of each document.
  /*  8 */ virtual void ResetForJob() = 0;
  // Keeps a copy of a text of the job (its name); null is ignored.
  /*  9 */ virtual void SetDocumentText(LPCSTR pszText) = 0;
  // Loads the settings; true when the package is drawn after the page
  // content (so the end-of-page hook is wanted).
  /* 10 */ virtual bool PrepareForPdl(INT nPdlId, CApiPDL* pPdl, CApiPrintJob* pJob, INT nPhase) = 0;
  // Binds the job and its settings at a page start; true when the page
  // needs the presentation-mode scaling.
  /* 11 */ virtual bool PrepareForRaster(CApiPrintJob* pJob, INT nPage, LPVOID pPageEntry) = 0;
  // Computes and applies the presentation-mode scale to the job's page
  // transform and to the rectangle.
  /* 12 */ virtual bool BuildAndScale(bool bNup, bool bFirstCell, RECT* pRect) = 0;
  // Scales one drawing rectangle by that factor. Always true.
  /* 13 */ virtual bool ScaleRect(RECT* pRect) = 0;
  // The job's cancel latch: true once the job's output is cancelled, until
  // the next ResetForJob.
  /* 14 */ virtual bool IsActive() = 0;

 protected:
  CApiSecurityPkg() = default;
};
