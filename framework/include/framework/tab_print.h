// The index-tab renderer: the tab entries of a document (block 60004 of the
// DEVMODE), a copy of pdMain's index-tab settings, and the drawing of the tab
// of a tab sheet at print time. The main feature set makes one per page of an
// index-tab document; the page-order planner reads the entries through it.
//
// This build keeps no tab entries and draws no tab: the renderer reads an
// empty list, and its page hook draws nothing.
#pragma once

#include "framework/feature_set_api.h"
#include "platform/types.h"

class CApiPDL;
class CApiPrinterData;
class CApiPrintJob;

inline constexpr DWORD kFeatureSetKindTabPrint = 11;
// pdMain's index-tab settings: 168 bytes from +2296.
inline constexpr size_t kTabSettingsOffset = 2296;
inline constexpr size_t kTabSettingsSize = 168;
// The print history: one slot per tab entry.
inline constexpr int kTabHistorySlots = 50;

// Event types of the page hook.
inline constexpr INT kTabEventStartPage = 1;
inline constexpr INT kTabEventEndPage = 2;

class CApiTabPrint : public CApiCommonFeatureSet {
 public:
  bool IsKind(DWORD dwKind) override { return dwKind == kFeatureSetKindTabPrint; }
  // The page hook: nPdlClass the setup's PDL class byte, nEvent start or end
  // of page, prcPage the page rectangle (copied), pPageInfo the page's 64-bit
  // information or null, nPage the last page number the caller saw.
  virtual bool OnPdlEvent(INT nPdlClass, CApiPDL* pPdl, CApiPrintJob* pJob, INT nEvent, const RECT* prcPage,
                          INT nScale, const ULONGLONG* pPageInfo, INT nPage) = 0;
  // Attaches the caller's print history (two 50-slot arrays and their counts),
  // which outlives the renderer.
  virtual CApiTabPrint* SetHistory(INT* pHistoryA, INT* pnCountA, INT* pHistoryB, INT* pnCountB) = 0;

 protected:
  CApiTabPrint() = default;
};

class CTabPrint final : public CApiTabPrint {
 public:
  CTabPrint() = default;
  ~CTabPrint() override = default;

  // A renderer with pdMain's settings and the printer data's tab list; null
  // when it cannot be made.
  static CTabPrint* CTabPrintFromData(LPCVOID pMainPrivateData, CApiPrinterData* pPrinterData);

  void SetPrintJob(CApiPrintJob* /*pJob*/) override {}
  void SetIndex(INT /*nIndex*/) override {}
  INT GetIndex() override { return 0; }
  // The job sends this object no events.
  const LONG* GetEventTable() override { return nullptr; }
  bool IsKind(DWORD /*dwKind*/) override { return false; }

  // Draws nothing; true.
  bool OnPdlEvent(INT nPdlClass, CApiPDL* pPdl, CApiPrintJob* pJob, INT nEvent, const RECT* prcPage, INT nScale,
                  const ULONGLONG* pPageInfo, INT nPage) override;
  CApiTabPrint* SetHistory(INT* pHistoryA, INT* pnCountA, INT* pHistoryB, INT* pnCountB) override;

  // Copies pdMain's index-tab settings; false (and no settings) without a
  // block.
  bool LoadSettings(LPCVOID pMainPrivateData);
  // Reads the tab list of the printer data's DEVMODE: always empty here. 1.
  INT LoadTabList(CApiPrinterData* pPrinterData);
  // The inflated tab entries for the caller to free (delete[]), and their
  // size: none here (null and 0).
  void ReadTabData(CApiPrinterData* pPrinterData, BYTE** ppData, DWORD* pcbData);
  INT GetTabCount() const { return 0; }

  const BYTE* Settings() const { return m_bHasSettings ? m_settings : nullptr; }
  INT* HistoryA() const { return m_pHistoryA; }
  INT* CountA() const { return m_pnCountA; }
  INT* HistoryB() const { return m_pHistoryB; }
  INT* CountB() const { return m_pnCountB; }

 private:
  BYTE m_settings[kTabSettingsSize] = {};
  bool m_bHasSettings = false;
  INT* m_pHistoryA = nullptr;
  INT* m_pnCountA = nullptr;
  INT* m_pHistoryB = nullptr;
  INT* m_pnCountB = nullptr;
};
