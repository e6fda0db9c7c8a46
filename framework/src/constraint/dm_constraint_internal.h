// Readers shared by the source files of the DEVMODE constraint checker: bits,
// the model header, the setup record and model-data records whose index
// comes from pdMain, each index checked against its section.
#pragma once

#include <cstddef>
#include <cstring>

#include "framework/dm_constraint.h"
#include "framework/model_header_words.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"

namespace dmc {

namespace mh = model_header;

inline bool Bit(DWORD value, unsigned n) { return ((value >> n) & 1u) != 0; }

template <typename T>
void SetBit(T& value, unsigned n, bool on) {
  const T mask = static_cast<T>(T{1} << n);
  value = static_cast<T>(on ? (value | mask) : (value & ~mask));
}

// The printer's model header, setup record and the words read from them.
struct Env {
  CApiPrinterData* pd = nullptr;
  const ModelDataRecord* h = nullptr;
  PRINTER_SETUP* s = nullptr;
  ModelHeaderWords w{nullptr};

  explicit Env(CApiPrinterData* p)
      : pd(p), h(p ? p->GetModelHeader() : nullptr), s(p ? p->GetPrinterSetup() : nullptr), w(h) {}
  bool Ready() const { return h && s; }
  BYTE Pdl() const { return s ? s->bPdlId : 0; }
  bool S(unsigned n) const { return s && Bit(s->dwOptionFlags, n); }
  DWORD DeviceClass() const { return w.DeviceClass(); }
  DWORD Family() const { return w.Family(); }
  DWORD ModelKind() const { return w.ColourUiType(); }
  INT Count(WORD wSection) const { return pd ? pd->GetMDRecordCount(wSection) : 0; }
  // The record at an index taken from pdMain; none outside the section.
  const ModelDataRecord* Record(WORD wSection, DWORD dwIndex) const {
    const INT n = Count(wSection);
    if (n <= 0 || dwIndex >= static_cast<DWORD>(n)) return nullptr;
    return pd->GetMDRecord(wSection, static_cast<WORD>(dwIndex));
  }
};

// The fields of the cached records the rules read, where the rules expect
// them.
static_assert(offsetof(MDFinisherRecord, bBookletStitch) == 19);
static_assert(offsetof(MDFinisherRecord, bOffset) == 18);
static_assert(offsetof(MDFinisherRecord, bStaple) == 13);
static_assert(offsetof(MDFinisherRecord, wPunch) == 16);
static_assert(offsetof(MDMediaSizeRecord, bDuplex) == 45);
static_assert(offsetof(MDMediaSizeRecord, bStaple) == 44);
static_assert(offsetof(MDMediaSizeRecord, bZStaple) == 56);
static_assert(offsetof(MDMediaSizeRecord, wAttribute) == 22);
static_assert(offsetof(MDMediaSizeRecord, wPunch) == 46);
static_assert(offsetof(MDMediaSizeRecord, wStringId) == 12);
static_assert(offsetof(MDMediaSizeRecord, wValueId) == 16);
static_assert(offsetof(MDMediaSizeRecord, wZPunch) == 54);
static_assert(offsetof(MDMediaTypeRecord, bDuplex) == 17);
static_assert(offsetof(MDMediaTypeRecord, bPunch) == 18);
static_assert(offsetof(MDMediaTypeRecord, bStaple) == 16);
static_assert(offsetof(MDMediaTypeRecord, bZPunch) == 26);
static_assert(offsetof(MDMediaTypeRecord, wValueId) == 14);
static_assert(offsetof(MDOutputBinRecord, wDirection) == 18);
static_assert(offsetof(MDOutputBinRecord, wFinisher) == 16);
static_assert(offsetof(MDOutputBinRecord, wValueId) == 14);
static_assert(offsetof(MDPaperSourceRecord, bDuplex) == 44);
static_assert(offsetof(MDPaperSourceRecord, bStaple) == 45);
static_assert(offsetof(MDPaperSourceRecord, wValueId) == 14);

// A field of a cached record copy (empty: none, reads 0).
template <typename T>
T Rd(const std::vector<BYTE>& record, DWORD offset) {
  T value{};
  if (offset <= record.size() && sizeof(T) <= record.size() - offset)
    std::memcpy(&value, record.data() + offset, sizeof(T));
  return value;
}

// pdMain fields the rules share.
inline bool BookletOn(const PDMAIN& p) { return (p.Booklet.wFlags & 1u) != 0; }
inline bool DuplexOn(const PDMAIN& p) { return (p.Duplex.wFlags & 1u) != 0; }
inline bool ManualDuplexOn(const PDMAIN& p) { return (p.Duplex.wFlags & 2u) != 0; }
inline bool StapleOn(const PDMAIN& p) { return (p.Staple.wStaple & (1u << 9)) != 0; }
inline BYTE StaplePosition(const PDMAIN& p) { return static_cast<BYTE>(p.Staple.wStaple & 0xFFu); }
inline bool PunchOn(const PDMAIN& p) { return (p.Punch.wPunch & (1u << 15)) != 0; }
inline bool FeedEdgeOn(const PDMAIN& p) { return (p.wFeedingEdge & (1u << 9)) != 0; }
inline BYTE FeedEdgePosition(const PDMAIN& p) { return static_cast<BYTE>(p.wFeedingEdge & 0xFFu); }
inline bool SecondStapleMode(const PDMAIN& p) { return Bit(p.dwFold2, 2); }
inline bool PublishingOn(const PDMAIN& p) {
  return ((p.Cover.dwFlags | p.Insert.dwFlags | p.Interleave.dwFlags) & 1u) != 0;
}
inline void PublishingOff(PDMAIN& p) {
  p.Cover.dwFlags &= ~1u;
  p.Insert.dwFlags &= ~1u;
  p.Interleave.dwFlags &= ~1u;
}
inline bool Excluded(const PDMAIN& p) { return (p.dwSeparator & 1u) != 0; }
inline DWORD LeanPrintLevel(const PDMAIN& p) { return (p.dwFlags >> 20) & 0xFu; }
inline void SetLeanPrint(PDMAIN& p, DWORD level) { p.dwFlags = (p.dwFlags & ~(0xFu << 20)) | ((level & 0xFu) << 20); }

// The reverse-order conflict of the face-up delivery.
inline bool ReverseConflict(const Env& e, const PDMAIN& p) {
  if (Bit(p.dwFlags, 19)) return false;
  const bool b3 = Bit(p.dwFlags, 3);
  if (!Bit(p.dwFlags, 12)) return b3;
  if (e.w.Has(mh::kReversesNupDuplex)) return b3;
  return e.S(9) ? !b3 : b3;
}

// Device class 2 with family 94 or 95, or class 3 with one of the families
// whose punch refuses some media with the 1060 and 1136 finishers.
inline bool PunchRestricted(DWORD dwClass, DWORD dwFamily, bool bWith79) {
  if (dwClass == 2) return dwFamily == 94 || dwFamily == 95;
  if (dwClass != 3) return false;
  return dwFamily == 34 || dwFamily == 51 || dwFamily == 52 || (dwFamily >= 61 && dwFamily <= 65) ||
         (bWith79 && dwFamily == 79);
}

// A u32 of a block that holds it; false otherwise.
inline bool BlockDword(PrivateBlockHeader* pBlock, DWORD offset, DWORD* pValue) {
  if (!pBlock || pBlock->dwSize < offset + 4) return false;
  std::memcpy(pValue, reinterpret_cast<BYTE*>(pBlock) + offset, 4);
  return true;
}
inline void PutBlockDword(PrivateBlockHeader* pBlock, DWORD offset, DWORD value) {
  if (!pBlock || pBlock->dwSize < offset + 4) return;
  std::memcpy(reinterpret_cast<BYTE*>(pBlock) + offset, &value, 4);
}

}  // namespace dmc
