// The whole-document buffering decision shared by the print job, the DEVMODE
// constraint checker and the tab base.
#define ZV_DEBUG_PREFIX "Jt User  : "
#include "framework/buffering_decision.h"

#include "framework/debug.h"
#include "framework/model_header_words.h"
#include "framework/pdmain.h"
#include "framework/printer_setup.h"

namespace buffering {

namespace {
namespace mh = model_header;
inline bool Bit(DWORD value, unsigned n) { return ((value >> n) & 1u) != 0; }
}  // namespace

bool ModelNeedsBuffering(const ModelDataRecord* pHeader) {
  return (ReadMDField<DWORD>(pHeader, MD_HEADER_FLAGS_190) & ((1u << 17) | (1u << 18))) != 0;
}

// The tests run in a fixed order and the first match wins. A null argument or kMainTrayDelivery
// answers false before a feature is looked at, then each feature that needs the whole document
// answers true. Page order decides only when none of them is on.
bool CheckBufferingReq(const ModelDataRecord* pHeader, const PDMAIN* pMain, const PRINTER_SETUP* pSetup) {
  DebugPrint("CAPIMainControlSet::CheckBufferingReq(): \n");
  if (!pHeader || !pMain || !pSetup) return false;
  const ModelHeaderWords h(pHeader);
  const PDMAIN& p = *pMain;
  if (h.Has(mh::kMainTrayDelivery)) return false;
  const bool bCovers = (p.Cover.dwFlags & 1u) != 0;
  const bool bInserts = (p.Insert.dwFlags & 1u) != 0;
  const bool bTabs = p.TabPrintSettings.bTabInsert != 0;
  const bool bChapters = (p.ChapterInsert.dwFlags & 1u) != 0;
  // Both low bits must be set; 1 or 2 alone does not count.
  const bool bBacking = (p.Interleave.dwFlags & 3u) == 3u;
  const bool bManualDuplex = (p.Duplex.wFlags & 2u) != 0;
  if (bCovers || bInserts || bTabs || bChapters || bBacking || bManualDuplex) return true;
  if ((p.Booklet.wFlags & 1u) && h.Has(mh::kBookletLinkedDuplex)) return true;
  if (p.Nup.wPagesPerSheet >= 2) return true;
  if (Bit(p.dwFlags, 19)) return false;
  const bool bReverse = Bit(p.dwFlags, 3);
  // With bit 12 set the order test turns round: kReversesNupDuplex models buffer when bit 3 is
  // clear, others when option bit 9 equals bit 3, so 0 against 1 gives false.
  if (Bit(p.dwFlags, 12)) {
    if (h.Has(mh::kReversesNupDuplex)) return !bReverse;
    return Bit(pSetup->dwOptionFlags, 9) == bReverse;
  }
  return bReverse;
}

}  // namespace buffering
