// Shared readers of the tab rules: bits of pdMain, the setup record and the
// model header, and the model records that pdMain indexes, each index checked
// against its table.
#pragma once

#include "framework/dm_constraint.h"
#include "framework/model_header_words.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "uifeat/tab_rules.h"

namespace tabrules::detail {

inline bool Bit(DWORD value, unsigned n) { return ((value >> n) & 1u) != 0; }

template <typename T>
T SetBit(T value, unsigned n, bool on) {
  const T mask = static_cast<T>(T{1} << n);
  return static_cast<T>(on ? (value | mask) : (value & ~mask));
}

// pdMain fields the rules share.
inline bool BookletOn(const PDMAIN& p) { return (p.Booklet.wFlags & 1u) != 0; }
inline bool DuplexOn(const PDMAIN& p) { return (p.Duplex.wFlags & 1u) != 0; }
inline bool ManualDuplexOn(const PDMAIN& p) { return (p.Duplex.wFlags & 2u) != 0; }
inline bool CoversOn(const PDMAIN& p) { return (p.Cover.dwFlags & 1u) != 0; }
inline bool InsertsOn(const PDMAIN& p) { return (p.Insert.dwFlags & 1u) != 0; }
inline bool BackingSheetsOn(const PDMAIN& p) { return (p.Interleave.dwFlags & 1u) != 0; }
inline bool TabInsertOn(const PDMAIN& p) { return p.TabPrintSettings.bTabInsert != 0; }
inline bool SeparatorsOn(const PDMAIN& p) { return (p.dwSeparator & 1u) != 0; }
inline bool StapleOn(const PDMAIN& p) { return (p.Staple.wStaple & (1u << 9)) != 0; }
inline BYTE StaplePosition(const PDMAIN& p) { return static_cast<BYTE>(p.Staple.wStaple & 0xFFu); }
inline bool PunchOn(const PDMAIN& p) { return (p.Punch.wPunch & (1u << 15)) != 0; }
inline bool FeedEdgeOn(const PDMAIN& p) { return (p.wFeedingEdge & (1u << 9)) != 0; }
inline BYTE FeedEdgePosition(const PDMAIN& p) { return static_cast<BYTE>(p.wFeedingEdge & 0xFFu); }
inline DWORD LeanPrintLevel(const PDMAIN& p) { return (p.dwFlags >> 20) & 0xFu; }

// Covers, inserts or backing sheets (transparency interleave) on.
inline bool PublishingOn(const PDMAIN& p) { return CoversOn(p) || InsertsOn(p) || BackingSheetsOn(p); }

// What every rule reads: the records of the printer-data object.
struct Model {
  CApiPrinterData* pd = nullptr;
  const ModelDataRecord* pHeader = nullptr;
  PRINTER_SETUP* pSetup = nullptr;
  ModelHeaderWords words{nullptr};

  explicit Model(CApiPrinterData* p)
      : pd(p),
        pHeader(p ? p->GetModelHeader() : nullptr),
        pSetup(p ? p->GetPrinterSetup() : nullptr),
        words(pHeader) {}
  bool Ready() const { return pHeader && pSetup; }
  BYTE PdlClass() const { return pSetup ? pSetup->bPdlId : 0; }
  bool SetupBit(unsigned n) const { return pSetup && Bit(pSetup->dwOptionFlags, n); }

  // The record at an index taken from pdMain, or none when the index lies
  // outside the model's table.
  const ModelDataRecord* Record(WORD wSection, DWORD dwIndex) const {
    if (!pd) return nullptr;
    const INT nCount = pd->GetMDRecordCount(wSection);
    if (nCount <= 0 || dwIndex >= static_cast<DWORD>(nCount)) return nullptr;
    return pd->GetMDRecord(wSection, static_cast<WORD>(dwIndex));
  }
  INT Count(WORD wSection) const { return pd ? pd->GetMDRecordCount(wSection) : 0; }
  const ModelDataRecord* PaperSize(const PDMAIN& p) const { return Record(MD_SECTION_MEDIA_SIZE, p.Paper.wDestPaperSizeIdx); }
  const ModelDataRecord* PaperSource(const PDMAIN& p) const { return Record(MD_SECTION_PAPER_SOURCE, p.Paper.wSourceIdx); }
  const ModelDataRecord* MediaType(const PDMAIN& p) const { return Record(MD_SECTION_MEDIA_TYPE, p.Paper.wMediaTypeIdx); }
  const ModelDataRecord* OutputBin(const PDMAIN& p) const { return Record(MD_SECTION_OUTPUT_BIN, p.wOutputBin); }
  // The finisher (output unit) of a bin record; none for unit index 0.
  const ModelDataRecord* UnitOf(const ModelDataRecord* pBin) const {
    if (!pBin) return nullptr;
    const WORD wUnit = ReadMDField<WORD>(pBin, 16);
    return wUnit ? Record(MD_SECTION_FINISHER, wUnit) : nullptr;
  }
};

// The section-19 record of a PDL class, through the common data's lookup
// (a temporary one when the caller has none).
const ModelDataRecord* PdlQuality(const TabRuleData& data, WORD wPdl);

// The reverse-order conflict of the face-up delivery.
bool ReverseOrderConflict(const Model& m, const PDMAIN& p);

// The DEVMODE whose pdMain is data.pMain, for the rules the tabs share with
// the DEVMODE constraint checker; null when pMain is not that block.
inline DEVMODEW* CheckerDevMode(const TabRuleData& data, CDMConstraint& checker) {
  if (!data.pPrinterData || !data.pMain) return nullptr;
  DEVMODEW* pDevMode = data.pDevMode ? data.pDevMode : data.pPrinterData->GetDevModeW();
  return pDevMode && reinterpret_cast<PDMAIN*>(checker.FindMain(pDevMode)) == data.pMain ? pDevMode : nullptr;
}

}  // namespace tabrules::detail
