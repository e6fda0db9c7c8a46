// CPlugInWrapFS: a plug-in's render-time feature set as the print job sees
// it. The job makes one wrapper per plug-in record and job, attaches the
// plug-in's feature set to it, and drives it like any feature set; the
// wrapper takes only the four document and page events (in all three
// phases), hands them on to the plug-in and keeps the state that decides
// which helper services the plug-in may use at that moment.
//
// The wrapper owns the plug-in's feature set (released through its own free
// routine), its helper and the current utility object. The print job stays
// the caller's.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/feature_set_api.h"
#include "framework/plugin_api.h"
#include "framework/plugin_helper_api.h"
#include "framework/plugin_util.h"
#include "platform/types.h"

class CApiPrinterData;
class CPlugInWrapFS;

// The helper handed to the plug-in. Every service acts on the wrapper that
// owns it and the print job the wrapper is attached to; without a job the
// services answer false, null or 0.
class CPlugInFSHelper final : public CApiPlugInFSHelper_121 {
 public:
  explicit CPlugInFSHelper(CPlugInWrapFS* pWrap) : m_pWrap(pWrap) {}
  ~CPlugInFSHelper() = default;
  CPlugInFSHelper(const CPlugInFSHelper&) = delete;
  CPlugInFSHelper& operator=(const CPlugInFSHelper&) = delete;

  CApiPlugInUtil_110* GetPlugInUtil() override;
  // The job's document name in the ANSI code page, made once.
  LPCSTR GetDocumentName() override;
  // The printer-data object's DevModeChanged, then the job's.
  void NotifyDevModeChanged() override;
  bool BeginInsertedPage(DWORD dwFlag, INT nPaperSize) override;
  bool EndInsertedPage() override;
  const PlugInPageInfo* GetPageInfo() override;
  // Page coordinates through the job's page transform (quarter turn, scale,
  // offset).
  bool MapSizedItem(const void* pIn, void* pOut) override;
  bool MapFontItem(const void* pIn, void* pOut) override;
  void MapPoints(const PlugInPoint* pSource, PlugInPoint* pDest, DWORD cPoints) override;
  bool DrawOutlineText(const PlugInOutlineText* pText) override;
  bool DrawBitmap(const PlugInBitmap* pBitmap) override;
  bool WritePrinterData(LPCVOID pData, DWORD cbData) override;
  // Kind 1 the PDL module's colour-page answer (low byte), kind 2 the
  // spooler job id.
  DWORD QueryValue(DWORD dwKind, DWORD* pValue) override;
  LPVOID Reserved(DWORD_PTR, DWORD_PTR) override { return nullptr; }

 private:
  // Scale and offset of the job's page transform, after the quarter turn.
  void MapItem(const BYTE* pIn, BYTE* pOut, size_t cbItem, size_t atPoint, size_t atAngle, size_t atWidth,
               size_t atHeight);

  CPlugInWrapFS* m_pWrap;
};

class CPlugInWrapFS final : public CApiPlugInWrapFS {
 public:
  CPlugInWrapFS();
  ~CPlugInWrapFS() override;

  // Takes ownership of the plug-in's feature set and hands it the helper.
  // Done once, right after construction.
  void AttachPlugIn(CApiPlugInFeatureSet_110* pPlugIn);

  // Without a job (the start of a document in the printer-interface
  // library): a new utility object bound to this printer data.
  void SetPrinterData(CApiPrinterData* pPrinterData);
  // Stores the job and makes a new utility object for its printer data.
  void SetPrintJob(CApiPrintJob* pJob) override;
  // Makes a new utility object, so that names, paper and settings are read
  // afresh.
  void DevModeChanged() override;
  void SetIndex(INT nIndex) override { m_nIndex = nIndex; }
  INT GetIndex() override { return m_nIndex; }
  const LONG* GetEventTable() override { return m_eventTable; }
  bool IsKind(DWORD dwKind) override { return dwKind == kFeatureSetKindPlugInWrapper; }

  // The plug-in's result, unchanged. A DEVMODE change the plug-in makes
  // during StartDoc lasts only for that call.
  DWORD StartDoc(DWORD dwPhase) override;
  // In phase 0 the page number advances by one, or is taken from the page
  // word's low half when its bit 39 is set.
  DWORD StartPage(DWORD dwPhase, ULONGLONG qwPage) override;
  DWORD EndPage(DWORD dwPhase, BYTE bValue) override;
  DWORD EndDoc(DWORD dwPhase) override;
  bool ForwardToPlugIn(DWORD dwValue1, DWORD dwValue2, DWORD dwValue3, LPVOID pIgnored) override;

  // The job-control hook of the PDL modules: hands the PDL class byte, the
  // phase (1 job start, 2 end of a PostScript job) and the reserved number
  // to the plug-in's job-control operation, where a plug-in above interface
  // level 110 may write its own job-control lines through the job; an older
  // plug-in is not called. The main private block is not handed on. True in
  // every case. Reached through entry 25 of the interface, so a module that
  // holds the wrapper only as a feature set reaches the job's own wrapper.
  bool SendJobControl(BYTE bPdlClass, const void* /*pMain*/, DWORD dwPhase, DWORD dwReserved) {
    static_cast<CApiPlugInWrapFS*>(this)->ForwardToPlugIn(bPdlClass, dwPhase, dwReserved, nullptr);
    return true;
  }

  // The helper the plug-in receives.
  CPlugInFSHelper* GetHelper() const { return m_pHelper.get(); }
  // What the helper works with.
  CPlugInUtil* GetUtil() const { return m_pUtil.get(); }
  CApiPrintJob* GetPrintJob() const { return m_pJob; }
  CApiPrinterData* GetJobPrinterData() const;
  void NotifyJobDevModeChanged() const;
  const PlugInPageInfo* GetPageInfo() const { return &m_pageInfo; }
  bool MayBeginPage() const { return m_bMayBeginPage; }
  bool MayDraw() const { return m_bMayDraw; }
  bool IsInsertedPageOpen() const { return !m_insertedPage.empty(); }
  // The job's document name, converted on the first call.
  LPCSTR DocumentName();
  // Starts a page of the plug-in's own with plain single-page settings (the
  // DEVMODE is saved and put back by EndInsertedPage); only while a page
  // may begin and none is open.
  bool BeginInsertedPage(DWORD dwFlag, INT nPaperSize);
  // Ends a page the plug-in inserted and left open; false when none is open.
  bool EndInsertedPage();

 private:
  void RenewUtil();
  void SetFlags(bool bMayBeginPage, bool bMayDraw) {
    m_bMayBeginPage = bMayBeginPage;
    m_bMayDraw = bMayDraw;
  }

  LONG m_eventTable[kFsEventCount * kFsPhaseCount] = {};
  CApiPrintJob* m_pJob = nullptr;
  CApiPlugInFeatureSet_110* m_pPlugIn = nullptr;
  std::unique_ptr<CPlugInFSHelper> m_pHelper;
  std::unique_ptr<CPlugInUtil> m_pUtil;
  std::string m_documentName;
  bool m_bDocumentNameMade = false;
  std::vector<BYTE> m_insertedPage;  // the DEVMODE saved while an inserted page is open
  bool m_bMayBeginPage = false;
  bool m_bMayDraw = false;
  PlugInPageInfo m_pageInfo{};
  INT m_nIndex = 0;
};
