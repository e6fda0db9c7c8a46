// The user driver: the document side of the rendering core.
//
// The PDEV (CPrinter) makes one CUserDriver the first time it needs it and
// keeps it until the PDEV ends. The user driver starts one CPrintJob per
// document, keeps every job it started in its job list (newest last) and one
// UserJobData record per job. Every later call names the job it is about; a
// job that is not in the job list is unknown and the call fails.
//
// The capture stream enters here: CPrinter's record writer lends each full
// or flushed block of JtHd records to DrvSplWritePrinter, which walks the
// records, joins records that continue from one block into the next (the
// partial-record state lives in the job) and calls one handler per record
// type.
//
// Source files: user_driver.cpp (object, job list), user_driver_intake.cpp
// (the record walk and the pass-through, font-download and tagged-data
// handlers), user_driver_objects.cpp (object-setup records),
// user_driver_drawing.cpp (drawing records), user_driver_buffering.cpp
// (the buffering decision and file), user_driver_replay.cpp (page table,
// replay, distribution, the replay interface), user_driver_text.cpp (text
// conversions).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "framework/modeldata/pointer_array.h"
#include "framework/printer_setup.h"
#include "framework/user_driver_api.h"
#include "platform/devmode.h"
#include "platform/types.h"

class CPrintJob;
class CApiPrinterData;
class CApiPolicyMgr;
class CApiSecurityPkg;
class CObjBitmap;
class CObjPath;
class CObjPen;
struct StretchBltEvent;
struct ModelDataRecord;

// One output position of a job's page table: the page number in the
// buffering file (0 for an inserted empty page) and its flags.
struct PageOrderEntry {
  DWORD dwPage;
  DWORD dwFlags;
};
static_assert(sizeof(PageOrderEntry) == 8);

inline constexpr DWORD kCustomBlockSize = 1024;

// The per-page paper record collected while buffering.
struct UserPageRecord {
  WORD wPaperSource;
  WORD wPaperSize;
};

// Page-table entry flags.
inline constexpr DWORD kEntryInsert = 0x1;
inline constexpr DWORD kEntryCover = 0x4;
inline constexpr DWORD kEntryCoverTwoSided = 0x8;
inline constexpr DWORD kEntryLastSheet = 0x10;
inline constexpr DWORD kEntrySecondPass = 0x20;
inline constexpr DWORD kEntryBlankDone = 0x40;
inline constexpr DWORD kEntryStarted = 0x80;
inline constexpr DWORD kEntryLastPage = 0x100;
inline constexpr DWORD kEntryLastOfPass = 0x200;
inline constexpr DWORD kEntryFrontCoverFace = 0x400;
inline constexpr DWORD kEntrySingleSided = 0x800;
inline constexpr DWORD kEntryTransparency = 0x1000;
inline constexpr DWORD kEntryTab = 0x2000;      // an index-tab sheet
inline constexpr DWORD kEntryChapter = 0x4000;  // a chapter start

// Bits of the job's page-state word that the document side uses.
inline constexpr DWORD kPageStateOrderPass = 0x4;
inline constexpr DWORD kPageStateEndOfDocument = 0x100;
inline constexpr DWORD kPageStatePreviewAsked = 0x200;
inline constexpr DWORD kPageStateOddDuplexPage = 0x400;
inline constexpr DWORD kPageStateBackSideEmpty = 0x800;

// The buffering file: one command record, followed by its data.
#pragma pack(push, 1)
struct BufferCommandRecord {
  WORD wCommand;
  BYTE reserved[6];
  ULONGLONG qwJobIdentity;  // the job that stored it
  DWORD cbData;             // bytes that follow
  DWORD dwReserved;
};
static_assert(sizeof(BufferCommandRecord) == 24);
static_assert(offsetof(BufferCommandRecord, qwJobIdentity) == 8);
static_assert(offsetof(BufferCommandRecord, cbData) == 16);

// The buffering file: the header in front of every page. File offsets are
// two 32-bit words, low word first.
struct BufferPageHeader {
  DWORD dwPage;  // 0 for the first header
  DWORD dwNextLow;
  DWORD dwNextHigh;
  DWORD dwEndLow;  // just past the page's end-of-page command
  DWORD dwEndHigh;
  DWORD dwGapLow;  // where the commands before the page begin
  DWORD dwGapHigh;
  DWORD dwFlags;  // bit 0: commands lie between the gap start and the header
};
static_assert(sizeof(BufferPageHeader) == 32);
static_assert(offsetof(BufferPageHeader, dwNextLow) == 4);
static_assert(offsetof(BufferPageHeader, dwEndLow) == 12);
static_assert(offsetof(BufferPageHeader, dwGapLow) == 20);
static_assert(offsetof(BufferPageHeader, dwFlags) == 28);
#pragma pack(pop)

inline constexpr WORD kBufferEndPage = 3;
inline constexpr WORD kBufferStartPage = 5;
inline constexpr WORD kBufferData = 6;
inline constexpr WORD kBufferStartDoc = 7;

struct HeaderIndexEntry {
  LONGLONG llPosition;
  BYTE bHasGap;
};

// The user driver's record of one job. Made zero-filled at start of
// document; freed at end of document, abort and DiscardJob.
struct UserJobData {
  CPrintJob* pJob = nullptr;  // the key of every lookup
  BYTE bBuffering = 0;        // the document goes to the buffering file
  HANDLE hBufferFile = nullptr;
  DWORD dwBufferedPages = 0;
  DWORD dwPageHeaderLow = 0;
  LONG* plPageHeaderHigh = nullptr;  // owned
  BYTE bBufferingDecided = 0;
  PageOrderEntry* pPageTable = nullptr;  // owned (C heap)
  BYTE bPageTableBuilt = 0;
  BYTE bBufferingChosen = 0;
  INT nReplayPage = 0;
  BYTE bContentBit = 0;
  BYTE bEmptyPagePending = 0;
  BYTE bFailed = 0;
  BYTE bAborted = 0;
  BYTE bEndSeen = 0;
  BYTE bProofConfirmed = 0;
  INT nPasses = 0;
  WORD wModelWord = 0;
  DWORD dwEntryCount = 0;
  BYTE bLastPass = 0;
  // One per buffered page plus the settings of the next page; padding
  // entries share the record they copy.
  std::vector<std::shared_ptr<UserPageRecord>> pageRecords;
  // Where the header of page k lies (entry k) and whether commands lie
  // before it, kept while writing so that replay finds pages directly.
  std::vector<HeaderIndexEntry> headerIndex;
  BYTE* pSourceChangeMarks = nullptr;  // owned (C heap)
  INT nCurrentPage = 0;
  INT nPageIndex = 0;
  BYTE bBookletDropped = 0;
  BYTE bStartDocHandled = 0;
  BYTE bCapturing = 0;
  HANDLE hCaptureFile = nullptr;
  DWORD dwSingleSheetLimit = 0;
  INT nDeviceCopies = 0;
  DWORD dwCarbonCopyIndex = 0;
  // The document's custom-settings block (kCustomBlockSize bytes once made;
  // empty when none), kept until the job ends.
  std::vector<BYTE> customBlock;
  // The first page's print-management restrictions or directory policy
  // were applied.
  BYTE bFirstPagePolicies = 0;

  UserJobData() = default;
  ~UserJobData();
  UserJobData(const UserJobData&) = delete;
  UserJobData& operator=(const UserJobData&) = delete;
};

class CUserDriver : public CApiUserDriver {
 public:
  CUserDriver();
  virtual ~CUserDriver();
  CUserDriver(const CUserDriver&) = delete;
  CUserDriver& operator=(const CUserDriver&) = delete;

  // ---- replay interface (the print preview) ----
  // Jobs that are not the user driver's are not replayed (nothing, -1, 0).
  void ReplayPage(DWORD dwIndex, CApiPrintJob* pJob) override;
  void ReplayPosterSheet(DWORD dwSheet, CApiPrintJob* pJob) override;
  INT BuildSheetList(CApiPrintJob* pJob, SheetList* pSheets, BYTE* pbLastPage) override;
  INT ReleaseSheetList(SheetList* pSheets) override;
  DWORD GetPageCount(CApiPrintJob* pJob) override;
  BYTE IsBookletDropped(CApiPrintJob* pJob) override;
  // The user driver's job behind the interface pointer, or null.
  CPrintJob* OwnJob(const CApiPrintJob* pJob) const;

  // ---- buffering ----
  // Whether the document is buffered; *pbPageWork (optional) tells whether
  // its pages need work beyond repeating them for copies.
  bool IsBufferingRequired(CPrintJob* pJob, bool* pbPageWork);
  bool DeviceCollates(CPrintJob* pJob);
  static bool ModelHasJobStorage(const ModelDataRecord* pModel);
  HANDLE CreateBufferingFile();
  void OnBufferingError(CPrintJob* pJob, DWORD dwError);
  bool SendBufferData(CPrintJob* pJob, const BufferCommandRecord& command);
  void ReplayGapBeforePage(CPrintJob* pJob, DWORD dwPage, LONGLONG llStart);
  static bool IsBeforePageEnd(LONGLONG llPosition, const BufferPageHeader& header);
  bool ReplayAllBufferedPages(CPrintJob* pJob);
  // Replays one document page: the commands before it and its own; false
  // when it is not found, a read fails or the job is gone.
  bool ReplayBufferedPage(CPrintJob* pJob, UserJobData* pData, DWORD dwPage);
  // Writes the first page header of a fresh buffering file.
  bool WriteFirstPageHeader(CPrintJob* pJob);
  // Closes the current page header (end of document and the switch to
  // capture); false when it cannot be read or written.
  bool CloseCurrentPageHeader(CPrintJob* pJob, bool* pbWriteFailed);
  void AddPageMedia(UserJobData* pData, const DEVMODEW* pDevMode);
  void GetPageSources(UserJobData* pData, INT* pSources);
  void FillPageSources(UserJobData* pData, bool bFromFirst);
  static bool MarkSourceChanges(BYTE* pMarks, UserJobData* pData);
  static bool MarkSizeChanges(BYTE* pMarks, UserJobData* pData);
  void ShowBufferingErrorPopup(CPrintJob* pJob, UINT uCaption, UINT uStyle, UINT uSecond, UINT uFirst);

  // ---- replay and distribution ----
  bool PreparePageOrder(CPrintJob* pJob);
  bool ReplayBufferedDocument(CPrintJob* pJob);
  bool ReplayPosterDocument(CPrintJob* pJob);
  bool DistributeBufferedData(CPrintJob* pJob);
  bool DistributeCapturedPrinterData(HANDLE hFile, CPrintJob* pJob, BYTE* pBuffer, DWORD cbBuffer);
  DWORD PopupPaperSizeChange(CPrintJob* pJob);
  DWORD PopupRemainingCopiesQuestion(CPrintJob* pJob);
  bool IsRemainingCopiesQuestionNeeded(CPrintJob* pJob);
  DWORD PopupBookletWarning(CPrintJob* pJob);
  void PopupMDInstruction(CApiPrinterData* pPd);
  // Hands a popup to the popup manager of the printer and waits for its
  // answer, which replaces *pdwStyle. TRUE when it was delivered (*pdwStyle
  // unchanged when no answer came within the wait); FALSE when the popup
  // manager could not be reached or its answer was not exactly 4 bytes.
  // The platform settings "PopupRetryMilliseconds" (500) and
  // "PopupWaitMilliseconds" (0.003472 day) are the pause between attempts
  // and the wait for the answer.
  BOOL SendModelessPopupMsgToVQPopupManager(CApiPrinterData* pPd, DWORD dwReserved, DWORD* pdwStyle, LPCWSTR pszText,
                                            LPCWSTR pszCaption);
  // The carbon-copy preparation of a set (copies, source and media type of
  // its entry) into the DEVMODE and its pdMain for the set now replayed;
  // true when an entry was applied.
  bool SetupCarbonCopyPass(CPrintJob* pJob, DEVMODEW* pDevMode, LPCWSTR pszDocName);
  DWORD GetCarbonCopyIndex() const { return m_dwCarbonCopyIndex; }
  void SetCarbonCopyIndex(DWORD dwSet) { m_dwCarbonCopyIndex = dwSet; }

  // ---- jobs ----
  // Starts a job for the document: null when it cannot be made.
  CPrintJob* DrvSplStartDoc(HANDLE hPrinter, DWORD dwJobId, PRINTER_SETUP* pSetup);
  // Adds a job made elsewhere (with a fresh UserJobData) to the lists; false
  // when it is null, already listed or memory runs out.
  bool RegisterJob(CPrintJob* pJob);
  // Frees the job's UserJobData and, when the job is listed, removes and
  // deletes it. Nothing for a null or unknown job.
  void DiscardJob(CPrintJob* pJob);
  // Takes the job and its record over from the old user driver (PDEV
  // reset); false when either is null.
  bool TakeOverJob(CPrintJob* pJob, CUserDriver* pOld);
  bool IsOwnJob(const CPrintJob* pJob) const;
  UserJobData* FindJobData(const CPrintJob* pJob);
  // The newest job, or null.
  CPrintJob* GetCurrentJob() const { return m_jobs.empty() ? nullptr : m_jobs.back(); }
  const std::vector<CPrintJob*>& GetJobs() const { return m_jobs; }

  // ---- record intake ----
  // Takes a block of records for the job: stored in the buffering file and
  // walked for its start-of-document record while the document is
  // buffered, else walked and replayed at once. False for a job that is not
  // the user driver's or has no UserJobData, and when the walk fails.
  bool DrvSplWritePrinter(CPrintJob* pJob, const void* pBlock, DWORD cbBlock, DWORD* pcbWritten);
  // Walks the records of a block (only the start-of-document record with
  // bStartOnly). Sets *pcbWritten to cbBlock. True when the whole block was
  // walked; false on a bad header or a record that consumed nothing.
  bool ProcessRecords(CPrintJob* pJob, const BYTE* pBlock, DWORD cbBlock, DWORD* pcbWritten, bool bStartOnly);
  bool ProcessStartRecords(CPrintJob* pJob, const BYTE* pBlock, DWORD cbBlock, DWORD* pcbWritten);
  // The complete record at pData: in place when it lies whole in the
  // cbAvail bytes, the job's hold buffer when its last part has just been
  // copied there, null when more bytes are needed (*pcbConsumed tells how
  // many were taken) or the hold buffer cannot be had (*pcbConsumed 0).
  const BYTE* ManageBuffer(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail, DWORD* pcbConsumed, DWORD dwType);

  // Record handlers: (job, data at the position, bytes from there to the
  // block end) -> bytes consumed; 0 means the record could not be processed.
  DWORD DataStartDoc(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail);
  DWORD DataSetupBitmapHeader(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail);
  DWORD DataSetupBitmapBits(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail);
  DWORD DataSetupFont(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail);
  DWORD DataSetupRegion(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail);
  DWORD DataSetupBrush(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail);
  DWORD DataSetupPalette(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail);
  DWORD DataPassThrough(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail);
  DWORD DataDownloadFont(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail);
  DWORD DataSetupTaggedData(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail);
  DWORD DataSetupGlyph(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail);
  DWORD DataSetupTTFont(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail);
  DWORD DataSetupTTChar(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail);
  DWORD DataTextOut(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail);
  DWORD DataStretchBlt(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail);
  DWORD DataBitBlt(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail);
  DWORD DataLineTo(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail);
  DWORD DataFillPath(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail);
  DWORD DataStrokePath(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail);
  DWORD DataStrokeAndFillPath(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail);
  DWORD DataPaint(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail);
  DWORD DataStretchBltRop(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail);

  // Stores a command of the buffering file (6: a block of records).
  bool WriteBufferCommand(CPrintJob* pJob, DWORD dwCommand, const void* pData, DWORD cbData);

  // ---- pages, end of document, abort ----
  bool DrvSplStartPage(CPrintJob* pJob);
  bool DrvSplEndPage(CPrintJob* pJob);
  // True when the document was produced; false leaves the last error
  // ERROR_PRINT_CANCELLED. The job is gone after the call either way.
  bool DrvSplEndDoc(CPrintJob* pJob);
  void DrvSplAbort(CPrintJob* pJob);
  // 1 when the document name contains "microsoft word" (any case).
  DWORD DrvGetGlyphMode(CPrintJob* pJob);
  // Frees what a record owns and closes its files; the record stays.
  void FreeJobDataResources(UserJobData* pData);
  // The setup record of the newest job, or null.
  PRINTER_SETUP* GetNewestJobSetup();
  static bool IsVistaOrLater();

  // ---- print-management restrictions (user_driver_policy.cpp) ----
  // Loads the policy module, logs the user on and applies the user's
  // restrictions to pdMain and the current DEVMODE; changes nothing when the
  // module, its object or pdMain is missing or the policy manager is off.
  void GetRestrictions(CApiPrinterData* pPd);
  // "HKEY_CURRENT_USER\SOFTWARE\Morvade Quel\<printer>\PolicyManager" into
  // pszPath (cut to cchPath characters: false). A rendering connection's
  // client-friendly name replaces the printer-data object's printer name.
  bool GetPolicyManagerRegPath(CApiPrinterData* pPd, LPWSTR pszPath, DWORD cchPath);
  // Applies the per-user snapshot "JobRelayCachedInfo"; false, pdMain
  // untouched, when there is none or it cannot be used.
  bool GetCachedInfo(CApiPrinterData* pPd);
  void ApplyActiveDirectoryPolicy(CApiPrinterData* pPd);
  // The first page's choice: restrictions from the policy module or the
  // snapshot ("DoNotUseCachedInfo"), or the directory policy.
  void ApplyFirstPagePolicies(CPrintJob* pJob);

  // ---- colour adjustment at print time ----
  // Whether the colour list applies to the newest job's document; loads it.
  bool IsColorAdjustActive();
  // Moves rgb (red, green, blue) towards the target of the first matching
  // entry of the loaded list; 1 when it matched.
  DWORD AdjustColor(BYTE* pRgb);
  // count {red, green, blue, flags} entries into {blue, green, red, 0}
  // entries, adjusted while the process-wide switch is on.
  void AdjustPaletteColors(void* pDest, const void* pSrc, DWORD dwCount);
  bool IsThisClient(LPCWSTR pszPrinterName);
  DWORD GetClientPrinterData(HANDLE hPrinter, LPCWSTR pszValueName, LPDWORD pdwType, LPBYTE pBuffer, DWORD cbBuffer,
                             LPDWORD pcbNeeded, LPCWSTR pszPrinterName);
  LONG ReadUserPrinterValue(LPCWSTR pszValueName, LPBYTE pBuffer, LPDWORD pcbBuffer, LPCWSTR pszPrinterName);
  const BYTE* GetColorList() const { return m_pColorList; }
  // The process-wide switch of the palette conversion (the last start of
  // document of any user driver sets it).
  static bool s_bColorAdjust;

  // ---- text conversions ----
  // Narrow to wide in the conversion code page (or byte by byte when it is
  // 0 and bForce is clear); at most cchOut characters with the terminator.
  LPWSTR CopyString(LPWSTR pszOut, size_t cchOut, LPCSTR pszIn, bool bForce);
  // Wide to narrow into pszOut of kCopyStringBytes bytes.
  static constexpr size_t kCopyStringBytes = 16384;
  LPSTR CopyString(LPSTR pszOut, LPCWSTR pszIn, bool bForce);
  UINT GetConversionCodePage() const { return m_uCodePage; }
  void SetConversionCodePage(UINT uCodePage) { m_uCodePage = uCodePage; }

  // Called with the type and length of each record that was consumed but
  // dropped because a count, offset or size in it does not fit its length
  // (an observer for tools and tests; empty by default).
  std::function<void(BYTE bType, DWORD cbRecord)> m_onDroppedRecord;
  // Called with the page number of every page-table position a buffered
  // document's replay produces (0 for an empty position), in order (an
  // observer for tools and tests; empty by default).
  std::function<void(DWORD dwPage)> m_onReplayPosition;

  // A BitBlt under a scaling page transform, drawn on the page, as a
  // StretchBlt of the unscaled source into the scaled destination.
  DWORD BitBltToStretchBlt(CPrintJob* pJob, const BYTE* pRecord);
  // Cuts the source rectangle of a StretchBlt out of its bitmap into a new
  // bitmap (the caller deletes it); null without a render module's help.
  CObjBitmap* CropStretchSource(CPrintJob* pJob, StretchBltEvent* pEvent);

 private:
  // Logs a record that is consumed without effect and tells the observer.
  void DropRecord(const char* pszHandler, const BYTE* pRecord, const char* pszWhy);
  // The whole record for a handler (ManageBuffer), or null: while it is
  // incomplete, during a dry replay when bDry says the handler then does
  // nothing, and when it is shorter than cbFixed (dropped).
  const BYTE* WholeRecord(const char* pszHandler, CPrintJob* pJob, const BYTE* pData, DWORD cbAvail, DWORD* pcbUsed,
                          BYTE bType, DWORD cbFixed, bool bDry);
  // The replay of the two StretchBlt records (the one with a raster
  // operation carries a brush and a ROP).
  DWORD ReplayStretchBlt(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail, BYTE bType);
  // The replay of the three path records.
  DWORD ReplayPath(CPrintJob* pJob, const BYTE* pData, DWORD cbAvail, BYTE bType);
  // The skip of a record of unknown type (also across blocks).
  DWORD SkipUnknown(CPrintJob* pJob, DWORD dwType, const BYTE* pData, DWORD cbAvail);
  DWORD Dispatch(DWORD dwType, CPrintJob* pJob, const BYTE* pData, DWORD cbAvail);
  // The page-limit policy: true when the block is to be dropped.
  bool PageLimitReached(CPrintJob* pJob);
  // Start of document: the queued print-time entries (false when memory
  // runs out) and the login hand-over.
  bool HandOverQueuedEntries(CPrintJob* pJob, PRINTER_SETUP* pSetup, const ModelDataRecord* pModel, bool bNonNative);
  void HandOverLogin(CApiPrinterData* pPd, PRINTER_SETUP* pSetup, const ModelDataRecord* pModel,
                     const std::u16string& user, const std::u16string& password);
  DWORD OnPDFSaveToFile(CPrintJob* pJob);
  // The restriction steps after a successful login.
  void ReadRestrictions(CApiPrinterData* pPd, CApiPolicyMgr* pPolicy);
  // The end of a registered job with its record: unlisted, freed, its
  // batch copies sent, deleted. The cause of the job's first lost write
  // (OutputError), 0 when all of it went out.
  DWORD FinishJob(CPrintJob* pJob, UserJobData* pData);
  // The job is still listed and still has this record.
  bool JobAlive(CPrintJob* pJob, const UserJobData* pData);
  // Replays command records from the current position while it is before
  // llEnd (or the page end of *pHeader); false when a read or a command
  // fails or the job is gone.
  bool ReplayCommandsUntil(CPrintJob* pJob, UserJobData* pData, LONGLONG llEnd);
  // Walks the header chain from llStart to the header of the page;
  // *pllAfter is the position just past it. False when it is not found.
  bool FindPageHeader(UserJobData* pData, DWORD dwPage, LONGLONG llStart, BufferPageHeader* pHeader,
                      LONGLONG* pllAfter);
  bool ReplayStartCommands(CPrintJob* pJob, UserJobData* pData);
  // Steps 7 to 9 of the replay: table, then every entry.
  bool ReplayTable(CPrintJob* pJob, UserJobData* pData, bool bSpreadsheet, bool bAlwaysInstruct);
  void SpreadsheetStep(CPrintJob* pJob, UserJobData* pData);
  // Builds the page table once (step 7 of the replay); false when the
  // replay is to stop.
  bool EnsurePageTable(CPrintJob* pJob, UserJobData* pData, bool bSpreadsheet);
  // One replay of a poster page with the tile selected: the commands before
  // the page, then the page's own.
  bool ReplayPosterPage(CPrintJob* pJob, UserJobData* pData, DWORD dwPage, DWORD dwTile, bool bOverview,
                        WORD wOverviewPps);
  // How a question reaches the user.
  enum class PopupRoute { kManagerFromVista, kManagerOnNt, kBoxUnlessNtFromVista };
  // Shows the lines (string ids joined by line feeds) under the caption
  // and gives the answer; 0 when the question was not delivered.
  DWORD AskUser(CPrintJob* pJob, std::initializer_list<UINT> lines, UINT uCaption, DWORD dwStyle, PopupRoute route);
  // End of document of a buffered document; false when the job is gone or
  // is to be discarded (*pbDiscard).
  // *pbCaptured: the output was captured and its document has ended.
  bool EndBufferedDocument(CPrintJob* pJob, UserJobData* pData, bool* pbCaptured);
  void StartNextJobDocument(CPrintJob* pJob, bool bFlushSheet);
  // Start of document: the copies of a document buffering was chosen for.
  void ApplyBufferedCopies(CPrintJob* pJob, UserJobData* pData, SHORT sCopies);
  // Start of document: the buffering decision, the buffering or capture
  // file and the stored start-of-document command; false when a file could
  // not be made or written.
  bool DecideBuffering(CPrintJob* pJob, UserJobData* pData, SHORT sCopies, const std::vector<BYTE>& record);
  // End of page: true, with the last error ERROR_PRINT_CANCELLED, when the
  // job's security package has cancelled its output.
  bool SecurityPackageStops();
  // True, with the cause as the last error, once a write of the job's
  // output was lost.
  static bool OutputLost(CPrintJob* pJob, const char* pszWhere);

  INT m_nClientState = -1;
  BYTE* m_pColorListBuffer = nullptr;  // owned (C heap)
  const BYTE* m_pColorList = nullptr;
  UINT m_uCodePage = 0;
  std::vector<CPrintJob*> m_jobs;
  std::vector<UserJobData*> m_jobData;
  // The job's security package (kind 9), asked at every end of page whether
  // the job's output is cancelled; null when the job has none.
  CApiSecurityPkg* m_pSecurityPackage = nullptr;
  DWORD m_dwCarbonCopyIndex = 0;
  DWORD m_dwDuplexPageSum = 1;
  DWORD m_dwLastJobSize = 0;
  // Reused by the replay of records that are not page-buffered, so a
  // drawing call allocates nothing once they have grown.
  std::unique_ptr<CObjPath> m_pFillPath;
  std::unique_ptr<CObjPath> m_pStrokePath;
  std::unique_ptr<CObjPen> m_pStrokePen;
  std::vector<POINT> m_scratchPoints;
  std::vector<RECT> m_scratchRects;
  std::vector<BYTE> m_scratchBytes;
};

// Narrow text for job tickets: the wide text in the code page (0: the ANSI
// code page) into pszOut of kConvertToMultiByteBytes bytes, terminated.
inline constexpr size_t kConvertToMultiByteBytes = 4093;
LPSTR ConvertToMultiByte(LPSTR pszOut, LPCWSTR pszIn, UINT uCodePage);
