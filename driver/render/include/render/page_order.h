// The page order planner: which document page (or blank) goes into which
// output position of a buffered document.
//
// One planner per document: construct it with the page count, pdMain and
// the job, Plan once, take a copy of the table and delete the planner.
// Booklet imposition, covers, insert sheets, chapter starts and index tabs
// leave the order as the other rules made it.
#pragma once

#include <cstddef>
#include <vector>

#include "framework/print_job_api.h"
#include "platform/types.h"
#include "render/user_driver.h"

class CPrintJob;

// A job page table on the C heap (the caller frees it): the n entries, then
// the end entry that tells the modules reading the job's page list where it
// stops (kPageListEndPage, kPageListEndFlags). Null when n is 0 or memory
// runs out.
PageOrderEntry* NewPageTable(const PageOrderEntry* pEntries, size_t n);

class CPageOrder {
 public:
  // pMain is pdMain (cbMain bytes), borrowed and partly written.
  CPageOrder(DWORD dwPages, BYTE* pMain, DWORD cbMain, CPrintJob* pJob);
  virtual ~CPageOrder() = default;
  CPageOrder(const CPageOrder&) = delete;
  CPageOrder& operator=(const CPageOrder&) = delete;

  // Plans the order. Either the source-change flags (one per page) with the
  // page sources and no job, or the job (which enables the empty-page rules)
  // and no flags. Null without settings, when every page was left out, or
  // when memory runs out.
  const PageOrderEntry* Plan(DWORD* pdwEntries, bool* pbBookletWarning, BYTE* pSourceChanges, bool* pbFlagsChanged,
                             const INT* pSources, CPrintJob* pJob);
  // A copy of the table on the C heap (the caller frees it), followed by
  // the page list's end entry; null when the table is empty.
  PageOrderEntry* CopyTable() const;

 private:
  struct Node {
    DWORD dwPage;
    DWORD dwFlags;
  };
  void Append(DWORD dwPage, DWORD dwFlags = 0) { m_list.push_back(Node{dwPage, dwFlags}); }
  // Inserts a blank before list index i (0-based); i at the end appends.
  void InsertBlankAt(size_t i) { m_list.insert(m_list.begin() + static_cast<std::ptrdiff_t>(i), Node{0, 0}); }
  bool InsertBlankBeforePage(DWORD dwPage);
  void Pad(DWORD n);
  // Reverses the order of the groups of g entries; each group keeps its order.
  void ReverseGroups(size_t g);
  void SourceChangeRule();
  void PagesPerSheetRules(WORD wPps);
  void ManualDuplexOrder(WORD wPps);
  void DuplexAwareReversal();
  void BookletGroupReversal();
  bool IsEmptyPageKept(DWORD dwPage, DWORD dwPages);

  template <class T>
  T Main(size_t offset) const;

  DWORD m_dwPages;
  BYTE* m_pMain;
  DWORD m_cbMain;
  CPrintJob* m_pJob;
  // Settings and model values read once.
  DWORD m_dwSetupOptions = 0;
  BYTE m_bClass = 0;
  DWORD m_dwModel198 = 0;
  DWORD m_dwModel210 = 0;

  bool m_bReverse = false;
  bool m_bFaceUpReverse = false;
  bool m_bReverseDone = false;
  bool m_bDuplexReverseDone = false;
  bool m_bPpsDone = false;
  bool m_bSidesPlanned = false;
  bool m_bFlagsChanged = false;
  bool m_bSourcesGiven = false;
  BYTE* m_pSourceChanges = nullptr;
  const INT* m_pSources = nullptr;
  DWORD m_dwSingleEntrySheets = 0;
  std::vector<Node> m_list;
  std::vector<PageOrderEntry> m_table;
};
