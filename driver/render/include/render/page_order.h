// The page order planner: which document page (or blank) goes into which
// output position of a buffered document.
//
// One planner per document: construct it with the page count, pdMain and
// the job, Plan once, take a copy of the table and delete the planner.
// Besides reverse output, pages per sheet, duplex and manual duplex it lays
// out booklets (page_order_booklet.cpp), covers and insert sheets
// (page_order_covers.cpp), chapter starts and index-tab sheets
// (page_order_tabs.cpp).
#pragma once

#include <cstddef>
#include <vector>

#include "framework/model_header_words.h"
#include "framework/print_job_api.h"
#include "platform/types.h"
#include "render/user_driver.h"

class CPrintJob;
struct PDMAIN;

// A job page table on the C heap (the caller frees it): the n entries, then
// the end entry that tells the modules reading the job's page list where it
// stops (kPageListEndPage, kPageListEndFlags). Null when n is 0 or memory
// runs out.
PageOrderEntry* NewPageTable(const PageOrderEntry* pEntries, size_t n);

// What the planner reads of the printer: the setup record's option bits and
// PDL class, the model header and the chosen output bin's record (borrowed).
struct PageOrderDevice {
  DWORD dwSetupOptions = 0;
  BYTE bPdlClass = 0;
  const ModelDataRecord* pModelHeader = nullptr;
  const ModelDataRecord* pOutputBin = nullptr;
};

// One index-tab record as the planner reads it from the main feature set's
// tab list.
struct PageOrderTab {
  SHORT sType = 0;  // 1 (and any other value) blank tab before the page, 2 page on the tab, 3, 4
  WORD wPage = 0;   // the document page the tab belongs to
  BYTE bPrint = 0;  // non-zero: the tab is printed
};

// The stored tab record: 1672 bytes, of which the planner reads three fields.
inline constexpr DWORD kTabRecordSize = 1672;
inline constexpr DWORD kTabRecordTypeOffset = 1566;
inline constexpr DWORD kTabRecordPageOffset = 1570;
inline constexpr DWORD kTabRecordPrintOffset = 1670;
inline constexpr size_t kMaxTabRecords = 50;
inline constexpr size_t kMaxInsertPages = 50;
inline constexpr size_t kMaxChapterPages = 100;

class CPageOrder {
 public:
  // pMain is pdMain (cbMain bytes), borrowed and partly written. The
  // printer's facts come from the job's printer data when there is one.
  CPageOrder(DWORD dwPages, BYTE* pMain, DWORD cbMain, CPrintJob* pJob);
  virtual ~CPageOrder();
  CPageOrder(const CPageOrder&) = delete;
  CPageOrder& operator=(const CPageOrder&) = delete;

  // Replaces the printer's facts (a planner without printer data).
  void SetDevice(const PageOrderDevice& device);

  // Plans the order. Either the source-change flags (one per page) with the
  // page sources and no job, or the job (which enables the empty-page rules)
  // and no flags. Null without settings, when every page was left out, or
  // when memory runs out.
  const PageOrderEntry* Plan(DWORD* pdwEntries, bool* pbBookletWarning, BYTE* pSourceChanges, bool* pbFlagsChanged,
                             const INT* pSources, CPrintJob* pJob);
  // A copy of the table on the C heap (the caller frees it), followed by
  // the page list's end entry; null when the table is empty.
  PageOrderEntry* CopyTable() const;

  // The tab list of the job's main feature set (the first set answering
  // kind 0): at most 50 records, never empty (an all-zero record when the
  // set has none); the set's block is freed.
  static std::vector<PageOrderTab> GetTabRecords(CPrintJob* pJob);

  // Read after Plan: single-sided special sheets and cover sheets placed.
  DWORD SingleEntrySheets() const { return m_dwSingle; }
  LONG CoverSheets() const { return m_nCoverSheets; }
  // Empty pages kept only as anchors of insert or tab sheets, which left
  // the order again at its end.
  const std::vector<WORD>& AnchorPages() const { return m_keptEmpty; }

 private:
  struct Node {
    DWORD dwPage;
    DWORD dwFlags;
  };
  static constexpr size_t kNone = static_cast<size_t>(-1);

  // ---- the node list (positions are 1-based, indexes 0-based) -------------
  size_t Entries() const { return m_list.size(); }
  // Inserts a node at index i (at most the entry count); walks keep their
  // place (see Cursor).
  bool InsertAt(size_t i, Node node);
  bool EraseAt(size_t i);
  bool InsertBlankAfter(size_t k, bool bCover, bool bInsert, bool bCoverFace);
  bool InsertBlankBefore(size_t k, bool bCover, bool bInsert, bool bCoverFace);
  void MarkCover(size_t k);
  void MarkCoverTwoSided(size_t k);
  bool IsBlankAt(size_t k) const;
  bool IsBlankAfter(size_t k) const;
  bool RemovePosition(size_t k);
  // The index of the first node of a page (never a blank), or kNone.
  size_t FindPage(DWORD dwPage) const;
  bool InsertBeforePage(DWORD dwPage, Node node);
  bool InsertAfterPage(DWORD dwPage, Node node);
  void AppendNode(Node node) { InsertAt(m_list.size(), node); }
  void MarkPage(DWORD dwPage, bool bSingleSided);
  // A walk's place in the list: moved by every insertion and removal in
  // front of it while registered.
  class Cursor {
   public:
    Cursor(CPageOrder& order, size_t i) : m_order(order), i(i) { m_order.m_cursors.push_back(this); }
    ~Cursor() { m_order.m_cursors.pop_back(); }
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

   private:
    CPageOrder& m_order;

   public:
    size_t i;
  };
  // Every walk stops after this many steps: each step visits or places an
  // entry, and no rule places more than a few entries per entry it visits.
  size_t WalkBudget() const { return 8 * m_list.size() + 64; }

  // ---- orders of the main pass (page_order.cpp) ---------------------------
  void Pad(DWORD n);
  void ReverseGroups(size_t g);
  void SourceChangeRule();
  void PagesPerSheetRules(WORD wPps);
  void ManualDuplexOrder(WORD wPps);
  void DuplexAwareReversal();
  void BookletGroupReversal();
  bool SourceChangeAt(size_t i) const;
  void ClearSourceChange(size_t i);
  bool InBlankPages(DWORD dwPage) const;
  // The pages of the list's nodes in list order, blanks left out.
  std::vector<DWORD> KeptPages() const;

  // ---- covers and insert sheets (page_order_covers.cpp) -------------------
  bool IsValidSpecialPage(DWORD dwPage) const;
  size_t CollectInsertPages();
  void SetInsertDuplex();
  void PlanInserts();
  void PlanCovers();
  void DeriveCoverTwoSided();
  void PlanCoversSimplex();
  void PlanCoversDuplex();
  void PlanFrontCoverDuplex(bool bFrontOnly);
  void PlanBackCoverDuplex();
  void ClearBackCoverSourceFlags();
  DWORD EmptyPagesBefore(size_t iInsert) const;

  // ---- booklets (page_order_booklet.cpp) ----------------------------------
  struct Subsets {
    DWORD dwSubsets, dwPerSubset, dwLast;
  };
  struct BookletBlanks {
    DWORD dwBlanks, dwInnerSheets;
    bool bSingle;
  };
  DWORD CoverFacePages() const;
  DWORD ComputeBookletSize();
  BookletBlanks CountBookletBlanks(DWORD dwCoverPages) const;
  static Subsets SplitSubsets(DWORD dwSheets, DWORD dwLimit);
  static Subsets SplitSubsetsFixed(DWORD dwSheets, DWORD dwSize);
  void ImposeSubset(std::vector<DWORD>& positions, DWORD dwFirst, DWORD dwLast, DWORD dwBinding, size_t start);
  void ImposeWithCovers(std::vector<DWORD>& positions, DWORD dwBinding);
  static void ImposeInner(std::vector<DWORD>& positions, const std::vector<DWORD>& pages, DWORD dwBinding,
                          size_t start);
  void ImposeBooklet(std::vector<DWORD>& positions);
  void ReverseSheets(std::vector<DWORD>& positions, size_t start, size_t sheets) const;
  void ReverseSides(std::vector<DWORD>& positions, size_t start, size_t sheets) const;
  void PlanBooklet();

  // ---- chapters and index tabs (page_order_tabs.cpp) ----------------------
  void CollectChapterPages();
  void PlanChapters();
  void MarkChapterPages();
  void RemoveChapterPage(DWORD dwPage);
  bool IsChapterPage(DWORD dwPage) const;
  void PlanChaptersNup();
  size_t ChapterPairStep(size_t p);
  size_t ChapterStep(size_t p);
  void AlignChapterSheets();
  const std::vector<PageOrderTab>& TabRecords();
  // The first printed tab record of a page, or null.
  const PageOrderTab* PrintedTabOf(DWORD dwPage);
  void PlanTabs(bool bDuplex);
  size_t EntryBeforeTabPage(DWORD dwPage, size_t from) const;
  bool IsEntryBeforeTabPage(size_t i, DWORD dwPage) const;
  void TabRule1(DWORD dwPage, bool bDuplex);
  void TabRule2(DWORD dwPage, bool bDuplex);
  void TabRule3(DWORD dwPage);
  void TabRule4(DWORD dwPage);
  void PlanTabsDuplex();

  // ---- settings -----------------------------------------------------------
  PDMAIN& Pd() const { return *m_pd; }
  bool Duplex() const;
  bool CoversOn() const;
  bool FrontOnly() const;
  bool FrontAndBack() const;
  DWORD CoverPrinting() const;
  bool NeedSecondFace() const;
  bool InsertsOn() const;
  bool TabsOn() const;
  bool ChaptersOn() const;
  WORD PagesPerSheetValue() const;
  bool BookletOn() const;
  bool BookletByDevice() const;
  bool BookletMakerBin() const;

  DWORD m_dwPages;
  DWORD m_dwDocumentPages;  // the count given (source-change flags and page sources have that many)
  BYTE* m_pMain;
  DWORD m_cbMain;
  PDMAIN* m_pd = nullptr;
  std::vector<BYTE> m_shortMain;  // pdMain of an older, shorter size, written back after Plan
  CPrintJob* m_pJob;
  CPrintJob* m_pPlanJob = nullptr;  // the job Plan was given (empty-page rules)
  PageOrderDevice m_device;
  ModelHeaderWords m_model{nullptr};

  bool m_bReverse = false;
  bool m_bFaceUpReverse = false;
  bool m_bReverseDone = false;
  bool m_bDuplexReverseDone = false;
  bool m_bPpsDone = false;
  bool m_bCoversDone = false;
  bool m_bSidesPlanned = false;
  bool m_bFlagsChanged = false;
  bool m_bSourcesGiven = false;
  bool m_bBookletWarning = false;
  bool m_bRemoveEmpty = false;
  BYTE* m_pSourceChanges = nullptr;
  const INT* m_pSources = nullptr;
  DWORD m_dwSingle = 0;     // single-entry sheets
  LONG m_nCoverSheets = 0;  // single-entry cover sheets
  WORD m_wMode = 0;
  WORD m_wInsertMode = 0;
  LONG m_nBookletSheets = 0;
  DWORD m_dwTableLength = 0;
  DWORD m_dwSkipped = 0;
  std::vector<WORD> m_keptEmpty;
  std::vector<WORD> m_insertPages;
  bool m_bInsertsCollected = false;
  std::vector<WORD> m_chapterPages;
  bool m_bChaptersCollected = false;
  std::vector<PageOrderTab> m_tabs;
  bool m_bTabsRead = false;
  std::vector<Node> m_list;
  std::vector<Cursor*> m_cursors;
  std::vector<PageOrderEntry> m_table;
};
