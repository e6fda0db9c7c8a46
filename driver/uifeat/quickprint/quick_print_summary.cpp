// The Quick Print page's settings summary for the panel's settings list: a
// small tree under the page's title with one row (label and value) for each
// of the first five settings the page shows as tiles.
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/model_header.h"
#include "framework/printer_common_data.h"
#include "framework/ui/tree_list.h"
#include "platform/strings.h"
#include "quickprint/quick_print_tab.h"

namespace {

// Gives a mask with only bit n set, so Bit(9) is 0x200; n must stay within 0 to 31, as a wider
// shift is undefined.
inline DWORD Bit(int n) { return 1u << n; }

constexpr UINT kSummaryTitle = 5999;
constexpr int kSummaryRows = 5;

// The staple value strings by finishing-edge group (see StapleEdgeGroup).
UINT StapleEdgeValue(UINT value, int group, INT finisherClass) {
  // Swaps a staple string id for the one that fits the edge group and finisher class. Class 0,
  // group 0 and pairs not listed here give the value back unchanged.
  switch (group) {
    case 1:
      if (finisherClass == 3 && value == 6307) return 442;
      return value;
    case 2:
      if ((finisherClass == 1 || finisherClass == 2) && value == 6306) return 443;
      // Both tests look at the incoming value and return at once, so 6306 becomes 6307 and is not
      // carried on to 443.
      if (finisherClass == 3) {
        if (value == 6306) return 6307;
        if (value == 6307) return 443;
      }
      return value;
    case 3:
      if ((finisherClass == 1 || finisherClass == 2) && value == 6306) return 6307;
      return value;
    case 4:
      if (finisherClass != 0) {
        if (value == 6306) return 442;
        if (value == 6307) return 443;
      }
      return value;
    default:
      return value;
  }
}

}  // namespace

int CControlSetQuickPrint::StapleEdgeGroup(WORD wFeedEdge) {
  // Splits the word into its low byte and three two-bit fields from bits 10, 12 and 14. For
  // example, 0x0401 gives h = 1 and a = 1, which matches the row {1, 1, -1, -1, 2} and so group 2.
  // Bit 9 is not looked at here; SummaryValue tests it before calling.
  const int h = wFeedEdge & 0xFF, a = (wFeedEdge >> 10) & 3, b = (wFeedEdge >> 12) & 3, t = (wFeedEdge >> 14) & 3;
  struct Case {
    int h, a, b, t, group;  // -1: any
  };
  static const Case kCases[] = {
      {0, 1, -1, -1, 1}, {2, 2, -1, -1, 1}, {4, 1, 0, -1, 1},  {4, 2, -1, 2, 1},
      {1, 1, -1, -1, 2}, {3, 2, -1, -1, 2}, {4, 1, 1, -1, 2},  {4, 2, -1, 3, 2},
      {0, 2, -1, -1, 3}, {2, 1, -1, -1, 3}, {4, 2, -1, 0, 3},  {4, 1, 2, -1, 3},
      {1, 2, -1, -1, 4}, {3, 1, -1, -1, 4}, {4, 2, -1, 1, 4},  {4, 1, 3, -1, 4},
  };
  // No two rows match the same input, so their order does not matter. Group 0 is left for h above
  // 4 and for a equal to 0 or 3.
  for (const Case& c : kCases)
    if (c.h == h && c.a == a && (c.b < 0 || c.b == b) && (c.t < 0 || c.t == t)) return c.group;
  return 0;
}

// Maps a setting to the id of its value string, or 0 when it has none. The settings pointers are
// used without a check, so GetSettingNodes tests them first. The quality case can also write to
// the settings.
UINT CControlSetQuickPrint::SummaryValue(int nSetting) {
  const PDMAIN* m = m_pdMain;
  const PRINTER_SETUP* s = m_pPrinterSetup;
  const ModelHeader header(m_pModelHeader);
  switch (nSetting) {
    case kQpOrientation:
      return m_pDevMode->dmOrientation == 2 ? 6112 : 6111;
    case kQpQuality: {
      const WORD mode = m->Color.wColorMode & 7;
      const bool bLock = (s->sAdminFlags.dwFlags & Bit(7)) != 0;
      if (mode == 0 && !bLock) return 148;
      // Mode 0 gets inside only when it is locked and released. An unreleased mode 2 falls through
      // even without the lock, and the write below then leaves it as it was.
      if ((mode != 2 && !bLock) || m->bColorLockReleased) {
        if (mode == 0) return 148;
        if (mode == 4) return header.Has(model_header::kAutoColorAndGrays) ? 9049 : 148;
        return 6427;
      }
      // A locked colour setting without release is black and white.
      m_pdMain->Color.wColorMode = static_cast<WORD>((m->Color.wColorMode & ~7u) | 2);
      return 6427;
    }
    case kQpCollate: {
      const bool bCollate = (m->dwFlags & Bit(7)) != 0, bReverse = (m->dwFlags & Bit(3)) != 0;
      if (bCollate) return bReverse ? 8562 : 561;
      return bReverse ? 8563 : 562;
    }
    case kQpDuplex: {
      if (!(m->Duplex.wFlags & Bit(0))) return 562;
      // Only the low 14 bits count, so 0x4002 is read as mode 2 and gives 201.
      const WORD mode = m->Duplex.wDuplex & 0x3FFF;
      // Another mode than the two edges prints one-sided.
      return mode == 3 ? 200 : mode == 2 ? 201 : 562;
    }
    case kQpLeanPrint: {
      // The level sits in bits 20 to 23: flags of 0x00300000 mean level 3.
      const DWORD level = (m->dwFlags >> 20) & 0xF;
      if (level == 0) return 562;
      if (header.LeanPrintLevels() != 0) {
        switch (level) {
          case 1: return 6488;
          case 2: return 6489;
          case 3: return (m_wLanguage & 0xFF) == 17 ? 6497 : 6457;
          case 4: return 6495;
          case 5: return 6496;
          // Levels 6 to 15 end here; the 0 makes GetSettingNodes print the number, so level 7
          // shows as "7".
          default: return 0;  // the level itself
        }
      }
      return level == 2 ? 1502 : level == 3 ? 1503 : 561;
    }
    case kQpStaple: {
      if (!(m->Staple.wStaple & Bit(9))) return 562;
      static const UINT kKinds[8] = {562, 459, 6306, 6308, 6307, 6309, 6310, 6311};
      const UINT kind = m->Staple.wStaple & 0xFF;
      // The bound keeps a kind of 8 or more from reading past the table; it gets the same string
      // as kind 0.
      UINT value = kind < 8 ? kKinds[kind] : 562;
      if (header.HasFeedingEdge() && (m->wFeedingEdge & Bit(9))) {
        // Stays 0 if the printer data or its option table can't be had, and StapleEdgeValue then
        // changes nothing.
        INT nFinisherClass = 0;
        if (CPrinterCommonData* pCommon = GetPrinterCommonData()) {
          CommonOptionEntry* pOptions = nullptr;
          INT nOptions = 0;
          if (pCommon->GetDeviceOptionTable(&pOptions, &nOptions) && pOptions)
            nFinisherClass = pCommon->GetFinisherClass(pOptions, nOptions);
        }
        value = StapleEdgeValue(value, StapleEdgeGroup(m->wFeedingEdge), nFinisherClass);
      }
      return value;
    }
    case kQpPunch: {
      if (!(m->Punch.wPunch & Bit(15))) return 562;
      const UINT kind = m->Punch.wPunch & 0x3FFF;
      // The finisher type decides how the kind is read: kind 9 gives 461 on type 2 but 460 on type
      // 3, while types 1 and 4 ignore it.
      switch (s->wFinisherType) {
        case 1: return 460;
        case 2: return kind == 0 ? 600 : (kind == 3 || (kind >= 8 && kind <= 10)) ? 461 : 460;
        case 3: return (kind == 4 || (kind >= 11 && kind <= 13)) ? 462 : 460;
        case 4: return 462;
        default: return 562;
      }
    }
    default:
      return 0;
  }
}

// Rebuilds the tree on each call and returns the one held in m_pSettingsTree, so nodes from an
// earlier call must not be kept. A null result means there is nothing to show or a step failed.
CTreeList* CControlSetQuickPrint::GetSettingNodes() {
  // 1.
  if (m_pSettingsRoot) m_pSettingsRoot->pNext = nullptr;
  if (m_pSettingsTree) {
    m_pSettingsTree->RemoveAll();
    // The old root went with the tree's nodes, and the early returns below must not leave a
    // pointer to it.
    m_pSettingsRoot = nullptr;
  } else {
    m_pSettingsTree = new (std::nothrow) CTreeList();
    if (!m_pSettingsTree) return nullptr;
  }
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return nullptr;
  FetchSettings(pd);
  if (!m_pdMain || !m_pDevMode || !m_pPrinterSetup) return nullptr;
  // The page's language (and template), as the page chooses it.
  if (!m_nTemplate) ChooseTemplate();
  // 2. The tiles are built (without windows) so that the page knows what
  // it shows.
  if (m_items.Items().empty() && !m_bInitialized) {
    if (!GetPrinterCommonData()) return nullptr;
    const ModelHeader h(m_pModelHeader);
    // A colour device counts as selectable unless it honours the lock option and bit 10 of the
    // option flags is set.
    m_bColorSelectable =
        h.IsColorDevice() && !(h.HonoursColourLockOption() && (m_pPrinterSetup->dwOptionFlags & Bit(10))) ? 1 : 0;
    PrepareTrays();
  }
  BuildTiles(false);
  if (m_items.Items().empty()) return nullptr;
  // 3. The first five settings shown.
  BYTE shown[kSlots] = {};
  m_items.GetShownItems(shown, sizeof(shown));
  int nKept = 0;
  for (int i = 0; i < kTiles; ++i) {
    if (!shown[i]) continue;
    // Counts in index order and clears what comes after the fifth: with six settings shown, the
    // sixth is dropped. A row skipped further down is not replaced by a later setting, so the
    // summary can have fewer than five.
    if (nKept < kSummaryRows) ++nKept; else shown[i] = 0;
  }
  if (nKept == 0) return nullptr;
  // 4.
  WCHAR szName[260], szValue[260];
  auto load = [&](UINT id, WCHAR* p) {
    // Empties the buffer first, so a lookup that writes nothing leaves an empty text and not the
    // previous row's.
    p[0] = 0;
    pd->GetString(id, p, 260, nullptr, 0);
  };
  load(kSummaryTitle, szName);
  m_pSettingsRoot = m_pSettingsTree->Insert(nullptr, szName, u"", kTreeNodeExpanded, 0);
  if (!m_pSettingsRoot) return nullptr;
  const ModelHeader header(m_pModelHeader);
  for (int i = 0; i < kTiles; ++i) {
    if (!shown[i]) continue;
    UINT label = 0;
    // A continue in this switch moves the outer loop on, so a setting the model lacks gets no row
    // at all.
    switch (i) {
      case kQpOrientation: label = 6110; break;
      case kQpQuality:
        if (!m_pModelHeader || !header.IsColorDevice()) continue;
        label = 8426;
        break;
      case kQpCollate: label = 6122; break;
      case kQpDuplex: label = 8482; break;
      case kQpNup: label = (m_wLanguage & 0xFF) == 17 ? 6210 : 6211; break;
      case kQpLeanPrint:
        if (header.Has(model_header::kLeanPrintUnavailable)) continue;
        label = 21;
        break;
      case kQpStaple:
        if (!header.Has(model_header::kStapler)) continue;
        label = 455;
        break;
      case kQpPunch:
        if (!header.Has(model_header::kPunchUnit)) continue;
        label = 2813;
        break;
      default: continue;
    }
    load(label, szName);
    auto number = [&](unsigned long n) {
      const std::u16string text = zv::Utf8ToUtf16(std::to_string(n));
      // copy adds no terminator, so at most 259 characters are taken to leave room for the zero.
      const size_t len = text.copy(szValue, 259);
      szValue[len] = 0;
    };
    // Has to be handled before SummaryValue, which returns 0 for this setting and would make the
    // last branch print the LeanPrint level.
    if (i == kQpNup) {
      const WORD n = m_pdMain->Nup.wPagesPerSheet;
      // Both 0 and 1 pages per sheet show string 562; 4 shows as "4".
      if (n <= 1) load(562, szValue); else number(n);
    } else if (const UINT value = SummaryValue(i)) {
      load(value, szValue);
    } else {
      // A LeanPrint level without a string of its own: the level itself.
      number((m_pdMain->dwFlags >> 20) & 0xF);
    }
    m_pSettingsTree->Insert(m_pSettingsRoot, szName, szValue, kTreeNodeSetting, 1);
  }
  // 5.
  return m_pSettingsTree;
}
