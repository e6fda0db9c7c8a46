// The Imaging tab's branch of the settings summary: trapping and gloss,
// LeanPrint, and the colour group (colour mode, reproduction, the colour
// adjustment with its values, the CMYK mode and the image options), rebuilt
// from pdMain, the setup record and the model header at every call.
#include <cstdio>
#include <new>
#include <string>

#include "framework/model_header.h"
#include "framework/printer_data_api.h"
#include "imaging/imaging_bits.h"
#include "imaging/imaging_tab.h"
#include "platform/strings.h"

using namespace imaging;
using namespace imaging::bits;

namespace {

// String numbers shared by the rows that show a plain on or off.
constexpr UINT kOn = 561;
constexpr UINT kOff = 562;

// Levels 1 to 4 have texts of their own; 0 and values above 4 share 6455.
UINT TrappingText(WORD wLevel) {
  switch (wLevel) {
    case 1: return 6456;
    case 2: return 6457;
    case 3: return 6458;
    case 4: return 6459;
    default: return 6455;
  }
}

}  // namespace

// The zeroed buffer gives an empty text if the load writes nothing.
std::u16string CControlSetImagingv2::SummaryText(UINT nStringId) {
  WCHAR text[TreeListNode::kTextChars] = {};
  LoadTabString(nStringId, text, TreeListNode::kTextChars);
  return text;
}

// A null parent gives null back, so when a group could not be inserted its rows are dropped and
// the caller need not stop.
TreeListNode* CControlSetImagingv2::AddSummaryRow(TreeListNode* pParent, UINT nTitle, const std::u16string& value,
                                                  INT nState, INT nLevel) {
  if (!pParent || !m_pSettingsTree) return nullptr;
  return m_pSettingsTree->Insert(pParent, SummaryText(nTitle).c_str(), value.c_str(), nState, nLevel);
}

// Builds the whole branch anew and returns the tree, which the page keeps owning. Node pointers
// from an earlier call are no longer valid after this one. Null means that data or memory was
// missing.
CTreeList* CControlSetImagingv2::GetSettingNodes() {
  // Cuts the old root from whatever was linked behind it, before the early returns and before the
  // tree is emptied.
  if (m_pSettingsRoot) m_pSettingsRoot->pNext = nullptr;
  if (!GetUIManager()) return nullptr;
  if (!m_pPrinterData) m_pPrinterData = GetPrinterData();
  if (!m_pPrinterData) return nullptr;
  // The device mode and pdMain are fetched at each call; the setup record and the model header
  // only while their pointers are still null.
  m_pDevMode = m_pPrinterData->GetDevModeW();
  PrivateBlockHeader* pBlock = m_pPrinterData->GetMainPrivateData();
  // The size is checked before the cast, since a shorter block would be read past its end; it
  // counts as missing and ends the build below.
  m_pdMain = (pBlock && pBlock->dwSize >= sizeof(PDMAIN)) ? reinterpret_cast<PDMAIN*>(pBlock) : nullptr;
  if (!m_pPrinterSetup) m_pPrinterSetup = m_pPrinterData->GetPrinterSetup();
  if (!m_pModelHeader) m_pModelHeader = m_pPrinterData->GetModelHeader();
  if (!m_pDevMode || !m_pdMain || !m_pPrinterSetup) return nullptr;
  if (m_pSettingsTree) {
    m_pSettingsTree->RemoveAll();
    // The root went with the other nodes, so the pointer must not outlive RemoveAll.
    m_pSettingsRoot = nullptr;
  } else {
    m_pSettingsTree.reset(new (std::nothrow) CTreeList());
    if (!m_pSettingsTree) return nullptr;
  }
  PDMAIN& m = *m_pdMain;
  const BYTE pdl = PdlClass();
  const DWORD locks = m_pPrinterSetup->sAdminFlags.dwFlags;
  const ModelHeader hdr = Header();
  // The summary can be asked for before the page is initialized, so the capability is worked out
  // here. A colour device with the lock option and option flags of 0x400 (bit 10) counts as
  // monochrome.
  if (!m_bInitialized)
    m_bColorCapable = HeaderHas(model_header::kColorDevice) &&
                      !(HeaderHas(model_header::kColourLockOption) && (m_pPrinterSetup->dwOptionFlags & (1u << 10)));
  // 1. The root.
  m_pSettingsRoot = m_pSettingsTree->Insert(nullptr, SummaryText(kTabId).c_str(), u"", kTreeNodeExpanded, 0);
  if (!m_pSettingsRoot) return nullptr;
  TreeListNode* pRoot = m_pSettingsRoot;
  // 2. Print quality: trapping and gloss.
  if (HeaderHas(model_header::kColorTrapping)) {
    if (TreeListNode* pGroup = AddSummaryRow(pRoot, 6401, u"", kTreeNodeExpanded, 1)) {
      if (pdl == 11 || pdl == 0 || pdl == 7 || pdl == 3)
        AddSummaryRow(pGroup, 6424, SummaryText(TrappingText(m.Trapping.wLevel)), kTreeNodeSetting, 2);
      if (!HeaderHas(model_header::kNoGloss) && m_bColorCapable && hdr.ImagingModelClass() != 7)
        AddSummaryRow(pGroup, 6417, SummaryText((m.Color.wFlags & (1u << 5)) ? kOn : kOff), kTreeNodeSetting, 2);
    }
  }
  // 3. LeanPrint.
  if (!HeaderHas(model_header::kQualityRecordLift)) {
    const BYTE level = GetLeanPrintLevel(m);
    std::u16string value;
    if (level == 0) {
      value = SummaryText(kOff);
    } else if (hdr.LeanPrintLevels() != 0) {
      static const UINT kLevels[] = {6488, 6489, 6457, 6495, 6496};
      // Level 1 is element 0, so level 3 gives 6457, or 6497 when the primary language is 17,
      // Japanese in Windows. A level above 5 is shown as its number.
      if (level <= 5)
        value = SummaryText(level == 3 && LOBYTE(m_wLanguage) == 17 ? 6497u : kLevels[level - 1]);
      else
        value = zv::Utf8ToUtf16(std::to_string(level));
    } else {
      // Without level texts in the header only 2 and 3 have their own; any other level reads as
      // on.
      value = SummaryText(level == 2 ? 1502u : level == 3 ? 1503u : kOn);
    }
    AddSummaryRow(pRoot, 21, value, kTreeNodeSetting, 1);
  }
  // 4. The colour group.
  TreeListNode* pColour = AddSummaryRow(pRoot, m_bColorCapable ? 6410 : 6420, u"", kTreeNodeExpanded, 1);
  // The rows inserted so far are still returned.
  if (!pColour) return m_pSettingsTree.get();
  if (m_bColorCapable) {
    // Read before the lock is applied. The rows further down read wColorMode again and so see the
    // mode that the lock forces.
    const WORD mode = static_cast<WORD>(m.Color.wColorMode & 7u);
    UINT modeText = 6427;
    // This branch writes to pdMain: with the lock set and not released, building the summary turns
    // full colour into black and white. The text stays at its preset 6427.
    if (mode == kBlackAndWhite || ((locks & kLockBlackAndWhite) && !m.bColorLockReleased)) {
      // The summary keeps the black-and-white lock.
      m.Color.wColorMode = static_cast<WORD>((m.Color.wColorMode & ~7u) | kBlackAndWhite);
    } else if (mode == kFullColor) {
      modeText = 148;
    } else if (mode == kAutoColor) {
      modeText = HeaderHas(model_header::kAutoColorAndGrays) ? 9049 : 148;
    } else if (mode == kDualColor) {
      // Reached with the lock bit set only when the lock has been released; dual colour then still
      // reads like black and white.
      modeText = (locks & kLockBlackAndWhite) ? 6427 : 9137;
    }
    AddSummaryRow(pColour, 8426, SummaryText(modeText), kTreeNodeSetting, 2);
    AddSummaryRow(pColour, 6422, ReproductionSummary(), kTreeNodeSetting, 2);
  }
  // 5. The colour adjustment.
  if (hdr.ImagingModelClass() != 1) AddAdjustmentRows(pColour);
  // 6. The CMYK processing mode.
  if (HeaderHas(model_header::kCmykProcessing)) {
    // The top two bits: 0x4000 gives 1 and text 6484, 0x8000 gives 2 and 6485, while 0 and 3 share
    // 1180.
    const WORD cmyk = (m.Graphics.wFlags >> 14) & 3u;
    std::u16string value = SummaryText(cmyk == 1 ? 6484u : cmyk == 2 ? 6485u : 1180u);
    if (pdl != 3 || TpdlOverprintInForce()) value = u"  ";
    AddSummaryRow(pColour, 6483, value, kTreeNodeSetting, 2);
  }
  // 7, 8. Print text as black and image option 2.
  AddSummaryRow(pColour, 6415, SummaryText((m.Graphics.wFlags & 1u) ? kOn : kOff), kTreeNodeSetting, 2);
  // On a colour device the stored bit counts only in black and white: with bit 10 set in auto
  // colour the row still reads off.
  const bool bOption2Off = (HeaderHas(model_header::kColorDevice) && (m.Color.wColorMode & 7u) != kBlackAndWhite) ||
                           !(m.Graphics.wFlags & (1u << 10));
  AddSummaryRow(pColour, 6416, SummaryText(bOption2Off ? kOff : kOn), kTreeNodeSetting, 2);
  // 9. Print grays.
  if (m_bColorCapable && HeaderHas(model_header::kAutoColorAndGrays)) {
    // Black and white and table 14 both overrule the stored bit.
    const bool bOn = (m.Color.wColorMode & 7u) != kBlackAndWhite && m.wColorTableId != 14 && (m.dwFlags & (1u << 30));
    AddSummaryRow(pColour, 6405, SummaryText(bOn ? kOn : kOff), kTreeNodeSetting, 2);
  }
  // 10. Overprint.
  if (HeaderHas(model_header::kColorTunerOverprint) && HeaderHas(model_header::kColorDevice) && pdl != 11) {
    const bool bOn = (m.Color.wColorMode & 7u) != kBlackAndWhite && pdl == 3 && m.wOverPrint;
    AddSummaryRow(pColour, 8985, SummaryText(bOn ? kOn : kOff), kTreeNodeSetting, 2);
  }
  // 11. The colours of dual colour.
  if (HeaderHas(model_header::kDualColor)) {
    const bool bDual = (m.Color.wColorMode & 7u) == kDualColor;
    const INT pos = bDual ? DualColorPlanePosition(m.dwDualColor) : -1;
    // Position 2 gives 9132; -1, set for every other mode, reads as off.
    AddSummaryRow(pColour, 9136, SummaryText(pos >= 0 ? 9130u + static_cast<UINT>(pos) : kOff), kTreeNodeSetting, 2);
  }
  // 12. Super resolution.
  if (HeaderHas(model_header::kSuperResolution))
    AddSummaryRow(pColour, 9157, SummaryText(m.wSuperResolution ? kOn : kOff), kTreeNodeSetting, 2);
  return m_pSettingsTree.get();
}

// Gives the text of the reproduction table. It uses pdMain unchecked, so it may run only after
// GetSettingNodes has found it.
std::u16string CControlSetImagingv2::ReproductionSummary() {
  const PDMAIN& m = *m_pdMain;
  // With bit 0 clear the table number is not looked at.
  if (!(m.Color.dwColorCorrection & 1u)) return SummaryText(6470);
  const bool bFixed = HeaderHas(model_header::kSecurityColorTable);
  switch (m.wColorTableId) {
    case 0: return SummaryText(bFixed ? 1180 : 1160);
    case 1: return SummaryText(bFixed ? 1181 : 1161);
    case 2: return u" ";
    case 3: return SummaryText(bFixed ? 1183 : 1163);
    case 10: return SummaryText(bFixed ? 1184 : 1164);
    case 11: return SummaryText(bFixed ? 1185 : 1165);
    case 12: return SummaryText(bFixed ? 1180 : 1166);
    case 13: return bFixed && Header().CustomColorTables() ? SummaryText(6471) : u" ";
    case 14: {
      DWORD v = 0, cb = sizeof(v);
      // The value counts only if it was read, has exactly the size of a DWORD and is not 0;
      // anything else leaves the row blank.
      const bool bPantone = m_pPrinterData && m_pPrinterData->GetPrinterRegData("PantoneSupport", &v, &cb) &&
                            cb == sizeof(v) && v;
      return bPantone && PdlClass() == 3 ? SummaryText(6472) : u" ";
    }
    case 15: return bFixed && m.bRedStamp ? SummaryText(1192) : u" ";
    // A table without a case of its own, such as 21 or 100, reads like table 0.
    default: return SummaryText(bFixed ? 1180 : 1160);
  }
}

// Adds the adjustment group with its grey rows and, on a colour page, the HLS and RGB groups. Like
// ReproductionSummary it needs pdMain to be set.
void CControlSetImagingv2::AddAdjustmentRows(TreeListNode* pColour) {
  const PDMAIN& m = *m_pdMain;
  const bool bMono = IsMonochromeState(false);
  auto number = [](LONG v) { return zv::Utf8ToUtf16(std::to_string(v)); };
  auto twoDecimals = [](FLOAT f) {
    char buf[64];
    const int n = std::snprintf(buf, sizeof(buf), "%.2f", static_cast<double>(f));
    return n > 0 && n < static_cast<int>(sizeof(buf)) ? zv::Utf8ToUtf16(buf) : std::u16string(u"-");
  };
  UINT value = 300;
  if (bMono) value = (m.sMonoBrightness || m.sMonoContrast) ? 398 : 300;
  else if (m.ColorAdj.nCustomId >= 1 && m.ColorAdj.nCustomId <= 3) value = 6459 + static_cast<UINT>(m.ColorAdj.nCustomId);
  TreeListNode* pGroup = AddSummaryRow(pColour, 6423, SummaryText(value), kTreeNodeExpanded, 2);
  if (!pGroup) return;
  // The grey rows apply in the monochrome state, the colour-list rows in
  // the colour state; the others are greyed.
  auto grey = [](TreeListNode* p, bool bGreyed) {
    // A greyed row keeps its value in view; a row that was not inserted is passed on as null.
    if (p) p->bGreyed = bGreyed ? 1 : 0;
    return p;
  };
  grey(AddSummaryRow(pGroup, 6432, number(m.sMonoBrightness), kTreeNodeSetting, 3), !bMono);
  grey(AddSummaryRow(pGroup, 6433, number(m.sMonoContrast), kTreeNodeSetting, 3), !bMono);
  if (!m_bColorCapable) return;
  const bool bEntry = m.ColorAdj.nCustomId != 0;
  // Without a chosen list entry the rows show 0.00, whatever values pdMain still holds.
  auto value2 = [&](FLOAT f) { return twoDecimals(bEntry ? f : 0.0f); };
  // The low two bits name the adjustment in use: 3 turns this group on and 1 the RGB group, so
  // both never read on together.
  TreeListNode* pHls = grey(AddSummaryRow(pGroup, 544, SummaryText((m.ColorAdj.dwMode & 3u) == 3 && bEntry ? kOn : kOff),
                                          kTreeNodeCollapsed, 3),
                            bMono);
  if (pHls) {
    std::u16string hue = u"0";
    if (bEntry) {
      // Bits 2 to 4 pick the hue. A mode of 0x0F gives 3, so the title is 1874 and the value is
      // the third shift; 0 shows the overall hue and 7 leaves the text empty.
      const DWORD k = (m.ColorAdj.dwMode >> 2) & 7u;
      static const UINT kTitles[] = {552, 1872, 1873, 1874, 556, 1876, 1877};
      // The six shifts are read as one run starting at fHueRed, so these FLOAT fields must stay
      // adjacent and in the order of the titles.
      const FLOAT* shifts = &m.ColorAdj.fHueRed;
      if (k == 0) hue = SummaryText(552) + u" : " + number(m.ColorAdj.nHue);
      else if (k <= 6) hue = SummaryText(kTitles[k]) + u" : " + twoDecimals(shifts[k - 1]);
      else hue.clear();
    }
    AddSummaryRow(pHls, 6604, hue, kTreeNodeSetting, 4);
    AddSummaryRow(pHls, 549, value2(m.ColorAdj.fSaturation), kTreeNodeSetting, 4);
    AddSummaryRow(pHls, 550, value2(m.ColorAdj.fLightness), kTreeNodeSetting, 4);
    AddSummaryRow(pHls, 30, value2(m.ColorAdj.fContrast), kTreeNodeSetting, 4);
  }
  TreeListNode* pRgb = grey(AddSummaryRow(pGroup, 545, SummaryText((m.ColorAdj.dwMode & 3u) == 1 && bEntry ? kOn : kOff),
                                          kTreeNodeCollapsed, 3),
                            bMono);
  if (pRgb) {
    AddSummaryRow(pRgb, 1872, value2(m.ColorAdj.fRed), kTreeNodeSetting, 4);
    AddSummaryRow(pRgb, 1874, value2(m.ColorAdj.fGreen), kTreeNodeSetting, 4);
    AddSummaryRow(pRgb, 1876, value2(m.ColorAdj.fBlue), kTreeNodeSetting, 4);
  }
}
