// CPdlTpdl: the PostScript-compatible emitter that the print job creates
// through the module's "GetClass" for every job in this language. It is the
// job's CApiPDL object and carries the PDL framework base (CPDLInit, PDL id
// 3) and the font downloader (CPSFont).
//
// The document, page and drawing operations write nothing yet; the object
// already answers the job's setup calls, the fixed capability answers and
// the page hooks of the watermark (kind 2) and of a kind-11 feature set.
#pragma once

#include "framework/pdl_module_api.h"
#include "pdl/pdl_init.h"
#include "pdl/ps/ps_font.h"
#include "platform/types.h"

// The module's names: the classes "GetClass" knows (compared without regard
// to case) and the file-name pattern of its record.
inline constexpr char kTpdlClassName[] = "CPdlTpdl";
inline constexpr char kTpdlControlSetClassName[] = "CPdlTpdlControlSet";
inline constexpr char kTpdlDialogClassName[] = "PDLDLG";
inline constexpr char kTpdlFilePattern[] = "VQPS60_%s.dll";

// Kind of the feature set whose page hook NotifyPlugInDraw2 calls.
inline constexpr DWORD kFeatureSetKindPageHook2 = 11;

class CPdlTpdl final : public CApiPDL, public CPDLInit, public CPSFont {
 public:
  // hModule: the module's own instance (its resources).
  explicit CPdlTpdl(HMODULE hModule);
  ~CPdlTpdl() override;

  // Job setup.
  void SetPrintJob(CApiPrintJob* pJob) override;
  void DevModeChanged() override;
  void SetPdlIndex(INT nIndex) override { m_nPdlIndex = nIndex; }
  INT GetPdlIndex() override { return m_nPdlIndex; }

  // Document, page and drawing: nothing is written yet; each answers 0.
  INT EmitStartDoc(INT nPhase) override;
  INT EmitStartPage(INT nPhase, ULONGLONG qwPage) override;
  INT EmitEndPage(INT nPhase, BYTE bEndOfPage) override;
  INT EmitEndDoc(INT nPhase) override;
  INT EmitTextOut(INT nPhase, TextOutEvent* pEvent) override;
  INT EmitStretchBlt(INT nPhase, StretchBltEvent* pEvent, INT nFlag) override;
  INT EmitBitBlt(INT nPhase, BitBltEvent* pEvent) override;
  INT EmitPatBlt(INT nPhase, PatBltEvent* pEvent) override;
  INT EmitLineTo(INT nPhase, LineToEvent* pEvent) override;
  INT EmitFillRect(INT nPhase, FillRectEvent* pEvent) override;
  INT EmitFillPath(INT nPhase, FillPathEvent* pEvent) override;
  INT EmitStrokePath(INT nPhase, StrokePathEvent* pEvent) override;
  INT EmitStrokeAndFillPath(INT nPhase, StrokeAndFillPathEvent* pEvent) override;
  INT EmitPassThrough(INT nPhase, LPVOID pRecord) override;
  INT EmitDownloadTpdlFont(INT nPhase, LPVOID pRecord) override;
  INT EmitScanLines(INT nPhase, ScanLinesEvent* pEvent) override;

  // The page hooks: the watermark's (kind 2) and that of a kind-11 feature
  // set, called with PDL id 3 only when the job has more feature sets than
  // the main one. The watermark is not called at the end of a page that is
  // still blank. True in every case.
  bool NotifyPlugInDraw(INT nPhase, RECTL rcPage, FLOAT fScale, INT nPage, LPVOID pPageInfo) override;
  bool NotifyPlugInDraw2(INT nPhase, RECTL rcPage, FLOAT fScale, INT nPage, LPVOID pPageInfo) override;

  // Device-space sections: A to C are opened (nothing to set up yet), D is
  // always open since this module draws no security package.
  bool EnterDeviceSpaceA() override { return true; }
  INT LeaveDeviceSpaceA() override { return 0; }
  bool CapabilityA() override { return true; }
  bool CapabilityB() override { return false; }
  bool EnterDeviceSpaceB() override { return true; }
  INT LeaveDeviceSpaceB() override { return 0; }
  bool EnterDeviceSpaceC() override { return true; }
  INT LeaveDeviceSpaceC() override { return 0; }
  void PrepareStartDoc() override {}
  // This module carries no security package: nothing to call.
  bool NotifyPlugInDraw3(INT, RECTL, FLOAT, INT, LPVOID) override { return true; }
  bool EnterDeviceSpaceD() override { return true; }
  void LeaveDeviceSpaceD() override {}
  bool IsColorPage() override { return m_bPageHasColor != 0; }
  void SetBrightnessContrast(INT, INT) override {}

  HMODULE GetModuleHandle() const { return m_hModule; }
  CApiPrintJob* GetJob() const { return m_pJob; }
  CApiRender* GetRender() const { return m_pRender; }

  // Whether nothing has been drawn on the current page. The page setup sets
  // it when blank-page detection applies and every drawing operation clears
  // it; until the page setup writes pages it stays 0 (not blank), so the
  // watermark's end-of-page hook is always called.
  BYTE m_bPageBlank = 0;
  // Colour was found on the current page (colour-page detection).
  BYTE m_bPageHasColor = 0;

 private:
  // Calls the page hook of the first feature set of the job's list that
  // answers dwKind, when the list holds more than one entry.
  void CallPageHook(DWORD dwKind, INT nPhase, const RECTL& rcPage, FLOAT fScale, INT nPage, LPVOID pPageInfo);

  CApiPrintJob* m_pJob = nullptr;
  CApiRender* m_pRender = nullptr;
  HMODULE m_hModule = nullptr;
  INT m_nPdlIndex = 0;
};
