// CPrintJob: the rendering core's object for one job that goes to the
// spooler. It holds the job's spooler binding, its driver strings, the
// counters and flags of the job, the tagged data the document carried, and
// the partial-record state of the capture-stream intake (CUserDriver) that
// survives from one block to the next.
//
// Source files: print_job.cpp (object, small operations, spooler
// information, record buffer, pass-through and font-download dispatch),
// print_job_output.cpp (output buffer, spooler writes, capture and copy
// file), print_job_encode.cpp (encode-before-print),
// print_job_lifecycle.cpp (document and page life cycle, feature-set
// dispatch, queued pass-through data), print_job_modules.cpp (feature-set,
// PDL and render modules), print_job_settings.cpp (settings changes, page
// surface), print_job_paper.cpp (orientation pair, model paper list),
// print_job_page_buffer.cpp (page buffer, masked raster operations, the CAD
// test), print_job_pending.cpp (operations of later stages).
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "framework/draw_events.h"
#include "framework/job_faults.h"
#include "framework/modeldata/pointer_array.h"
#include "framework/tagged_data_list.h"
#include "platform/types.h"
#include "framework/drawing/job_objects.h"
#include "framework/print_job_start.h"
#include "framework/drawing/obj_bitmap.h"
#include "framework/drawing/pen_brush_source.h"
#include "framework/print_job_api.h"
#include "framework/private_block.h"
#include "framework/modeldata/record.h"
#include "framework/print_job_start.h"
#include "render/page_buffer.h"

class CPrinterData;
class PrintPreviewPing;

// What start of document hands to the job.
struct PrintJobCreateInfo {
  HANDLE hPrinter;
  DWORD dwJobId;
  void* pReserved;  // null
  WCHAR szDriverName[260];
  WCHAR szReserved128[128];  // empty
  WCHAR szDriverPath[260];
  WCHAR szDataFile[260];
  WCHAR szConfigFile[260];
  WCHAR szReserved260[260];  // empty
};

// A font download held until the job starts, with its own copy of the file
// (the record it came from is gone by then).
struct QueuedFontDownload {
  FontDownloadEvent event;  // pFile points into file
  std::vector<BYTE> file;
};

// Job flags.
inline constexpr DWORD kJobFlagCreated = 0x1;
inline constexpr DWORD kJobFlagPageBuffering = 0x2;
inline constexpr DWORD kJobFlagStarted = 0x4;
inline constexpr DWORD kJobFlagPassThrough = 0x8;
inline constexpr DWORD kJobFlagOwnPrinterData = 0x20;
inline constexpr DWORD kJobFlagEncodeFile = 0x80;

inline constexpr size_t kJobTextChars = 260;
inline constexpr DWORD kJobOutputBufferSize = 8192;

// The block of the pass-through event (PassThroughBlock, draw_events.h) is
// also the payload of the capture stream's pass-through record.
inline constexpr DWORD kPassThroughBlockFirst = 0x20;
inline constexpr DWORD kPassThroughBlockLast = 0x40;
inline constexpr DWORD kPassThroughBlockBinary = 0x2000;
inline constexpr DWORD kEncodeChunkSize = 8192;

class CPrintJob final : public CApiPrintJob, public CApiPenBrushSource, public CApiJobFaults {
 public:
  // pInfo may be null (the job then has no spooler binding). A given
  // printer-data object is used, not owned.
  CPrintJob(const PrintJobCreateInfo* pInfo, DWORD dwPlatform, CApiPrinterData* pPrinterData);
  ~CPrintJob() override;

  // ---- CApiPrintJob ----
  BOOL WritePrinterData(const void* pData, DWORD cbData) override;
  PrinterHandleRef* GetPrinterHandleRef() override { return &m_handleRef; }
  JOB_INFO_1W* GetJobInfo1() override;
  JOB_INFO_2W* GetJobInfo2() override;
  LPWSTR GetDocumentName() override { return m_szDocumentName; }
  INT GetPageNumber() override { return m_nPageNumber; }
  DWORD SetPassThroughMode(DWORD dwValue) override;
  DWORD GetPassThroughMode() override { return (m_dwFlags & kJobFlagPassThrough) ? 1 : 0; }
  bool IsPageTransformed() override { return (m_transform.dwFlags & (kPageTransformScale | kPageTransformOffset)) != 0; }
  PageTransform* GetPageTransform() override { return &m_transform; }
  DWORD GetPlatform() override { return m_dwPlatform; }
  DWORD* GetPageState() override { return &m_pageState.dwState; }
  DWORD GetDocumentValue() override { return m_dwDocumentValue; }
  CApiPrintJob* SetDocumentValue(DWORD dwValue) override;
  CApiPDL* GetPdlObject() override { return m_pPdl; }
  CApiRender* GetRenderObject() override { return m_pRender; }
  CApiPrinterData* GetPrinterData() override { return m_pPrinterData; }
  CPointerArray<CApiCommonFeatureSet*>* GetFeatureSets() override;
  CApiPoster* GetPosterFeatureSet() override;
  CApiCommonFeatureSet* GetSecurityFeatureSet() override;
  CObjBitmap* GetPageSurface() override { return m_pPageSurface; }
  CApiObjBitmap* GetOverrideSurface() override { return m_pOverrideSurface; }
  CApiObjBitmap* GetTargetSurface() override {
    return m_pOverrideSurface ? m_pOverrideSurface : static_cast<CApiObjBitmap*>(m_pPageSurface);
  }
  CApiPrintJob* SetOverrideSurface(CApiObjBitmap* pSurface) override;
  DWORD StartPageBuffer() override;
  DWORD IsPageBuffering() override { return (m_dwFlags & kJobFlagPageBuffering) ? 1 : 0; }
  void ReplayPageBuffer(LONG lTop, LONG lBottom, LONG lShift, DWORD dwKindMask) override;
  INT* GetOrderTable() override;
  CObjBitmap* CreateBitmapObject(DWORD dwKeep) override;
  CObjBrush* CreateBrushObject(DWORD dwKeep) override;
  CObjFont* CreateFontObject(DWORD dwKeep) override;
  CObjPath* CreatePathObject(DWORD dwKeep) override;
  CObjPen* CreatePenObject(DWORD dwKeep) override;
  CObjRegion* CreateRegionObject(DWORD dwKeep) override;
  bool GetRegistryData(HKEY hKey, LPCSTR pszSubKey, LPCSTR pszValueName, LPVOID pData, LPDWORD pcbData) override;
  bool SetRegistryData(HKEY hKey, LPCSTR pszSubKey, LPCSTR pszValueName, DWORD dwType, const void* pData,
                       DWORD cbData, bool bCreate) override;
  bool GetDeleteRegistryData(LPCWSTR pszSubKey, LPCWSTR pszValueName, LPVOID pData, LPDWORD pcbData) override;
  bool GetDeleteRegistryData2(LPCWSTR pszSubKey, LPCWSTR pszValueName, LPVOID pData, LPDWORD pcbData) override;
  void DevModeChanged() override;
  DWORD SendQueuedPassThrough() override;
  void CreateEncodeTempFile() override;
  INT SendEncodedFile() override;
  WORD GetSpareWord() override { return 0; }
  PageOrderEntry* GetPageList() override { return m_pPageList; }
  bool IsModelListedPaper() override;
  BOOL FlushPrinterData() override;
  INT GetTaggedData(INT nId, void* pDest) override { return m_taggedData.Get(nId, pDest); }
  BYTE SetDryReplay(DWORD dwValue) override;
  DWORD IsDryReplay() override { return m_bDryReplay; }
  CApiPrintJob* SetPageNumber(INT nPage) override;
  CApiPrintJob* SetSurfaceReset(bool bReset) override;
  CApiPrintJob* SetOutputSuppressed(BYTE bSuppressed) override;
  BYTE IsOutputSuppressed() override { return m_bOutputSuppressed; }
  CApiPrintJob* SetUserFlag(BYTE bFlag) override;
  BYTE GetUserFlag() override { return m_bUserFlag; }
  DWORD StartPreviewPing() override;
  void StopPreviewPing() override;
  HANDLE GetPreviewPipe() override;
  SHORT ForcePortrait() override;
  DEVMODEW* RestoreOrientation(SHORT sOrientation) override;
  CObjGlyph* FindGlyphObject(DWORD dwFontId, DWORD hGlyph) override {
    return m_objects.FindGlyphObject(dwFontId, hGlyph);
  }
  CObjTtf* FindTtfObject(DWORD dwTtfId) override { return m_objects.FindTtfObject(dwTtfId); }
  CApiPrintJob* SetColorPageCount(DWORD dwCount) override;
  DWORD GetColorPageCount() override { return m_dwColorPages; }
  CApiPrintJob* SetMonoPageCount(DWORD dwCount) override;
  DWORD GetMonoPageCount() override { return m_dwMonoPages; }

  // ---- output path (print_job_output.cpp, print_job_encode.cpp) ----
  // Runs after every successful spooler write: keeps a copy while capturing,
  // else writes the bytes to the copy file when one is attached.
  INT MirrorOutput(const void* pData, DWORD cbData);
  // The system error of the first job output that did not go where it was
  // going (the spooler, the encode file, the batch-copy collection file or
  // the copy file), or that could not be made whole (a page whose making
  // failed, FailPage); 0 while every write went out. It stays: the pages
  // after a lost write or a failed page are not whole either.
  DWORD OutputError() const { return m_dwOutputError; }

  // ---- CApiJobFaults (print_job_output.cpp) ----
  // Keeps the cause as the job's output error unless one is kept.
  void FailPage(DWORD dwError) override;
  // The output error; else ERROR_PRINT_CANCELLED once the spooler no longer
  // holds the job's spooler job; else 0. Reads only, so that the job's
  // worker threads may ask it while the job's thread waits for them.
  DWORD JobFault() override;
  // Flushes, attaches the copy file, writes the captured start of document
  // to it and ends the capture.
  void SetCopyFile(HANDLE hFile);
  HANDLE GetCopyFile() const { return m_hCopyFile; }
  // Capture of the start of document: SetCapture(false) also keeps the list;
  // ClearCapture ends the capture and empties the list.
  void SetCapture(bool bOn) { m_dwCaptureFlags = bOn ? 1u : 0u; }
  bool IsCapturing() const { return (m_dwCaptureFlags & 1u) != 0; }
  void ClearCapture();
  const std::vector<std::vector<BYTE>>& CaptureList() const { return m_captureList; }
  // ---- batch copies (print_job_batch.cpp) ----
  // Whether the job's output goes to the collection file. Decided at the
  // first question: collecting when the job buffers on the host and pdMain's
  // batch flag is 1; then collecting, not collecting, or (from the replay on)
  // replaying.
  bool IsBatchCollecting();
  // The collection file: hidden, in the temporary folder ("buf" prefix),
  // deleted when closed; INVALID_HANDLE_VALUE when it cannot be made.
  HANDLE CreateBatchFile();
  HANDLE GetBatchFile() const { return m_hBatchFile; }
  // Writes to the collection file; 0 when it is not open or the write fails.
  INT WriteBatchFile(const void* pData, DWORD cbData);
  // Sends the collected document once per set of pdMain's batch part (at
  // most 10), each after its cover page: once with the PJL copy count of the
  // first 5120 bytes replaced by the set's copies, or copies times when
  // there is none. Closes the collection file. Always 0.
  INT ReplayBatchCopies();
  // The cover page of a set: from the template file the printer data names
  // ("JtBatchCopyTemplate"), else the built-in command-language page. 0, or
  // a template's result below; kCoverPageLost when one of its writes did not
  // go out (nothing more of it is written; the job keeps the cause).
  static constexpr INT kCoverPageLost = 9;
  INT WriteBatchCoverPage(LPCWSTR pszJobName, LPCWSTR pszTitle, WORD wCopies, WORD wSource, WORD wMediaType,
                          WORD wPaperSize, WORD wOrientation);
  bool HasBatchCopyTemplate();
  // 0; 5 without the printer-data value, 6 when the file cannot be read, 8
  // when it is larger than 1 MB or memory for it cannot be had,
  // kCoverPageLost when a write of the expanded text did not go out.
  INT WriteTemplateCoverPage(LPCWSTR pszJobName, LPCWSTR pszTitle, WORD wCopies, WORD wSource, WORD wMediaType,
                             WORD wPaperSize, WORD wOrientation);
  // The digits after the first "@PJL SET QTY=" (any case) in the bytes:
  // [*pStart, *pEnd). False, both 0, when there is none; never searched in
  // 31 bytes or fewer (both then the length).
  static bool FindPjlQty(const BYTE* pData, DWORD cbData, DWORD* pStart, DWORD* pEnd);
  // Enciphers the file with RC4 under the key and sends it: to the
  // pass-through event in blocks when bToFeatureSets, else to the spooler.
  // Returns the bytes read.
  DWORD EncodeFile(HANDLE hFile, const BYTE* pKey, DWORD cbKey, bool bToFeatureSets);
  bool IsEncoding() const { return (m_dwFlags & kJobFlagEncodeFile) != 0; }
  HANDLE GetEncodeFile() const { return m_hEncodeFile; }
  // The pass-through event of the job (its dispatch is the life cycle's).
  void NotifyPassThrough(PassThroughBlock* pBlock);
  // Test seam: when set, EncodeFile hands its blocks here instead of to the
  // pass-through event.
  void SetPassThroughSink(std::function<void(PassThroughBlock*)> sink) { m_passThroughSink = std::move(sink); }
  // Finishes a pending sheet through the main feature set.
  INT FlushPendingPage(bool bSeveralCells);
  // Closes the encode file and the capture list (the destructor's share).
  void ReleaseOutputState();

  // ---- life cycle and feature-set dispatch (print_job_lifecycle.cpp) ----
  // Events are numbered as the feature sets' event table (kFsEvent*).
  void JobStartDoc(DWORD dwCaptureFlag);
  void JobStartPage(ULONGLONG qwPage);
  void JobEndPage(DWORD dwFlags);
  void JobEndDoc();
  // One event with its argument to the feature sets, phase by phase.
  void NotifyFeatureSets(INT nEvent, LPVOID pArgument);
  // The BitBlt event: brush-only operation pairs are made one, and a
  // transparent hatch fill (pattern copy over an unchanged destination)
  // goes out as two passes, clearing and then painting the hatch.
  void NotifyBitBltRop(BitBltEvent* pEvent);

  // ---- page buffer (print_job_page_buffer.cpp) ----
  CPageBuffer* GetPageBuffer() const { return m_pPageBuffer.get(); }
  // Every chunk emptied, none freed.
  void ResetPageBuffer();
  // Whether the printing application is a CAD or drawing program (its
  // window title, else its executable's path); tested once per job.
  bool IsCadApplication();
  // Rebuilds the order table from the loaded feature sets' event tables.
  void BuildOrderTable();
  // Bit 0: the queues are not emptied after they are sent.
  void SetKeepQueues(bool bKeep) { m_dwKeepQueues = bKeep ? 1u : 0u; }
  DWORD GetQueueState() const { return m_dwQueueState; }
  DWORD GetPrintedSides() const { return m_dwPrintedSides; }

  // ---- module loading (print_job_modules.cpp) ----
  // The feature sets of the "FeatureSet%d" records; true on success.
  bool LoadFeatureSets();
  // Binds the PDL and render objects of the current settings.
  bool SetupDriver();
  // The module libraries in loading order.
  const std::vector<HMODULE>& GetModules() const { return m_modules; }
  // The main module's upgrade attempts so far (at most 6).
  INT GetUpgradeAttempts() const { return m_nUpgradeAttempts; }

  // ---- settings changes (print_job_settings.cpp) ----
  // Gives the job a printer-data object the caller keeps owning; false when
  // the job made its own.
  bool SetPrinterData(CApiPrinterData* pPrinterData);
  // Id -1: a new page surface replaces the old one. Other ids are not kept
  // by the job yet (null).
  CObjBitmap* GetBitmapObject(LONG lId);
  // The job's drawing objects: page pools, replayed bitmaps, brush and
  // region caches, clip regions.
  CJobDrawingObjects& DrawingObjects() { return m_objects; }
  // A bitmap by record id: -1 the surface drawn on now (the override
  // surface while one is set, else the page surface), 0 none.
  CObjBitmap* FindBitmap(LONG lId);
  // Replayed fonts, glyphs and TrueType fonts (the job's lists own them).
  CObjFont* AddFontObject(CObjFont* pFont) { return m_objects.AddFontObject(pFont); }
  CObjFont* FindFontObject(DWORD dwFontId) { return m_objects.FindFontObject(dwFontId); }
  bool RemoveFontObject(DWORD dwFontId) { return m_objects.RemoveFontObject(dwFontId); }
  CObjGlyph* AddGlyphObject(CObjGlyph* pGlyph) { return m_objects.AddGlyphObject(pGlyph); }
  CObjTtf* AddTtfObject(CObjTtf* pTtf) { return m_objects.AddTtfObject(pTtf); }
  // ---- CApiPenBrushSource ----
  // The cached brush of this id (colour or brush id) for the target.
  CObjBrush* FindBrush(DWORD dwId, CApiObjBitmap* pTarget) override;

  // ---- partial-record state of the capture-stream intake ----
  // The hold buffer, grown to at least cbSize bytes (cbSize + 2048, at
  // least 4096, when it must grow; the old contents are dropped). Null, with
  // capacity 0, when that fails. cbSize 0 returns the buffer as it is.
  BYTE* GetRecordBuffer(DWORD cbSize);
  // Frees the hold buffer; capacity, fill and pending type become 0.
  void ReleaseRecordBuffer();
  BYTE* HoldBuffer() const { return m_pRecordBuffer; }
  DWORD HoldCapacity() const { return m_cbRecordCapacity; }
  DWORD HoldFill() const { return m_cbRecordFill; }
  void SetHoldFill(DWORD cb) { m_cbRecordFill = cb; }
  DWORD PendingType() const { return m_dwPendingType; }
  void SetPendingType(DWORD dwType) { m_dwPendingType = dwType; }
  DWORD SkipRemainder() const { return m_cbSkipRemainder; }
  void SetSkipRemainder(DWORD cb) { m_cbSkipRemainder = cb; }

  // Where the stream stands against its 4-byte record alignment at the
  // start of the block that continues a pending record (0 when blocks are
  // cut at multiples of 4, as the record writer cuts them).
  DWORD StreamPhase() const { return m_dwStreamPhase; }
  void SetStreamPhase(DWORD dw) { m_dwStreamPhase = dw & 3; }


  // ---- buffering decision and per-user job data (print_job_registry.cpp) ----
  // Whether the whole printer stream of the document may be held on the
  // host (batch copies need it).
  bool IsBufferingReq();
  // Deletes a per-user value under HKEY_CURRENT_USER; true when deleted.
  bool DeleteRegistryData(LPCWSTR pszSubKey, LPCWSTR pszValueName);
  // Adds one use of the paper code to the per-user usage list of the kind
  // (1 document sizes, 2 printed sizes); codes without an entry add nothing.
  void CountPaperSizeUse(WORD wPaperCode, DWORD dwKind);

  // ---- document capture services ----
  CTaggedDataList& TaggedData() { return m_taggedData; }
  DWORD GetFlags() const { return m_dwFlags; }
  DWORD* GetFlagsWord() { return &m_dwFlags; }
  DWORD GetPagesPrinted() const { return m_dwPagesPrinted; }
  void SetPagesPrinted(DWORD dw) { m_dwPagesPrinted = dw; }
  LPCWSTR GetDriverName() const { return m_szDriverName; }
  void SetPageList(PageOrderEntry* pList) { m_pPageList = pList; }
  // The driver makes the copies of the document.
  void SetCopiesByDriver(bool b) { m_bCopiesByDriver = b; }
  bool IsCopiesByDriver() const { return m_bCopiesByDriver; }
  // The sheets of the current booklet set (the word after the page state).
  WORD GetBookletSheets() const { return m_pageState.wBookletSheets; }
  void SetBookletSheets(WORD w) { m_pageState.wBookletSheets = w; }
  // The pages the send-page hook found empty, in the order it found them.
  std::vector<DWORD>& BlankPages() { return m_blankPages; }
  // A job document is open (between JobStartDoc and JobEndDoc).
  bool IsDocumentOpen() const { return (m_dwFlags & kJobFlagStarted) != 0; }
  // Empties the drawing-object lists the preview's replays filled.
  void ReleasePreviewObjects();
  // The first position of a manual-duplex second pass (0: one pass); the
  // document value keeps it and every start of document clears it.
  void SetFirstPassPageCount(DWORD dwIndex) { m_dwDocumentValue = dwIndex; }
  DWORD GetFirstPassPageCount() const { return m_dwDocumentValue; }
  bool IsEps() const { return m_bEps; }

  // Pass-through payload (from the escape flags of a type-9 record on):
  // EPS data sets the EPS flag; SPCLPASSTHROUGH2 data is queued until the
  // job starts (the first chunk without its first 2 bytes) and dropped
  // after; other data goes to the feature sets' PassThrough event.
  void DispatchPassThrough(const BYTE* pPayload, DWORD cbPayload);
  // Before the job has started a copy of the block is queued; after, the
  // feature sets' DownloadTpdlFont event.
  void DispatchDownloadTpdlFont(const FontDownloadEvent* pEvent);
  const std::vector<std::vector<BYTE>>& QueuedPassThrough() const { return m_queuedPassThrough; }
  const std::vector<std::unique_ptr<QueuedFontDownload>>& QueuedFontDownloads() const { return m_queuedFontDownloads; }
  // Queued downloads of a font that was replaced refer to its successor;
  // with none they are dropped.
  void ReplaceQueuedFont(const CObjFont* pOld, CObjFont* pNew);

 private:
  bool SeveralPagesPerSheet() const;
  // Sets and clears this job as the owner its printer-data object's page
  // geometry asks (only a CPrinterData has one).
  void TakePrinterData();
  void LetGoOfPrinterData();
  // The first page's paper-size and print-size counts.
  void CountFirstPagePaperUse();
  void DispatchBitBlt(BitBltEvent* pEvent);
  // The A4 paper of a settings change for a large paper (the model header
  // may be missing: the print policy alone can ask for it).
  void LargePaperOnA4(const ModelDataRecord* pHeader, PrivateBlockHeader* pMain, const DEVMODEW* pdm);

  // life cycle, feature sets and modules
  void DispatchToFeatureSets(INT nEvent, ULONGLONG qwValue, LPVOID pArgument, bool bCountSides);
  void ReleaseModules();
  bool LoadModuleObject(LPCSTR pszStem, INT nNumber, bool bPdl);
  std::vector<HMODULE> m_modules;
  CPointerArray<CApiCommonFeatureSet*> m_featureSets;
  std::vector<INT> m_orderTable;
  std::unique_ptr<CObjBitmap> m_pPageSurfaceObj;
  std::unique_ptr<CPageBuffer> m_pPageBuffer;
  BYTE m_bCadTested = 0;
  BYTE m_bCad = 0;
  CJobDrawingObjects m_objects{this};
  INT m_nUpgradeAttempts = 0;
  DWORD m_dwKeepQueues = 0;
  DWORD m_dwQueueState = 0;
  DWORD m_dwPrintedSides = 0;

  CTaggedDataList m_taggedData;
  INT m_nPageNumber = 0;
  BYTE* m_pRecordBuffer = nullptr;  // owned (C heap)
  DWORD m_cbRecordCapacity = 0;
  DWORD m_cbRecordFill = 0;
  DWORD m_dwPendingType = 0;
  DWORD m_cbSkipRemainder = 0;
  DWORD m_dwStreamPhase = 0;
  // The start record: the spooler binding at its head, then the driver name.
  PrintJobStartRecord m_start{};
  PrinterHandleRef& m_handleRef = m_start.handleRef;
  WCHAR (&m_szDriverName)[kJobTextChars] = m_start.szDriverName;
  WCHAR m_szReserved128[128] = {};
  WCHAR m_szDriverPath[kJobTextChars] = {};
  WCHAR m_szDataFile[kJobTextChars] = {};
  WCHAR m_szConfigFile[kJobTextChars] = {};
  WCHAR m_szReserved260[kJobTextChars] = {};
  WCHAR m_szDocumentName[kJobTextChars] = {};
  BYTE m_outputBuffer[kJobOutputBufferSize] = {};
  DWORD m_cbOutput = 0;
  std::unique_ptr<BYTE[]> m_pJobInfo1;
  std::unique_ptr<BYTE[]> m_pJobInfo2;
  PageTransform m_transform{0, 1.0f, 0, 0, 0, 0, 0, 0};
  // The page-state record: the word GetPageState answers and, after it,
  // the sheets of the current booklet set.
  struct PageStateRecord {
    DWORD dwState;
    WORD wBookletSheets;
    WORD wReserved;
  };
  static_assert(sizeof(PageStateRecord) == 8 && offsetof(PageStateRecord, wBookletSheets) == 4);
  PageStateRecord m_pageState{0x13, 0, 0};
  std::vector<DWORD> m_blankPages;
  bool m_bCopiesByDriver = false;
  DWORD m_dwDocumentValue = 0;
  DWORD m_dwPlatform = 0;
  CObjBitmap* m_pPageSurface = nullptr;
  CApiObjBitmap* m_pOverrideSurface = nullptr;
  CApiPrinterData* m_pPrinterData = nullptr;
  CApiPDL* m_pPdl = nullptr;
  CApiRender* m_pRender = nullptr;
  DWORD m_dwFlags = kJobFlagCreated;
  std::vector<std::vector<BYTE>> m_queuedPassThrough;
  std::vector<std::unique_ptr<QueuedFontDownload>> m_queuedFontDownloads;
  PageOrderEntry* m_pPageList = nullptr;
  BYTE m_bDryReplay = 0;
  bool m_bSurfaceReset = false;
  BYTE m_bOutputSuppressed = 0;
  BYTE m_bUserFlag = 0;
  bool m_bEps = false;
  DWORD m_dwPagesPrinted = 0;
  DWORD m_dwColorPages = 0;
  DWORD m_dwMonoPages = 0;
  // output path
  BOOL WriteOut(const void* pData, DWORD cbData);
  // Keeps the cause of a lost write (the thread's last error, else
  // ERROR_CANTWRITE) unless an earlier one is kept; FALSE, the last error
  // left as it was.
  BOOL LoseOutput();
  // The first cause of lost output or a failed page; the render and PDL
  // workers read it (JobFault) while the job's thread may set it.
  std::atomic<DWORD> m_dwOutputError{0};
  HANDLE m_hEncodeFile = INVALID_HANDLE_VALUE;  // owned
  DWORD m_dwCaptureFlags = 0;
  std::vector<std::vector<BYTE>> m_captureList;
  HANDLE m_hCopyFile = INVALID_HANDLE_VALUE;  // not owned
  INT m_nBatchState = -1;  // -1 undecided, 1 collecting, 0 not collecting, 2 replaying
  HANDLE m_hBatchFile = INVALID_HANDLE_VALUE;  // owned
  std::function<void(PassThroughBlock*)> m_passThroughSink;
  bool m_bEncodeRefused = false;  // encoding on without a key: the job was cancelled
  std::unique_ptr<PrintPreviewPing> m_pPreviewPing;  // made by the first StartPreviewPing
};
