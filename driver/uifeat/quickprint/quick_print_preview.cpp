// The preview panel's settings rows as the Quick Print page fills them: the
// settings a profile of the list would set, read from its stored DEVMODE
// while the user moves through the list, and the current settings when the
// page is activated. Only the panel's rows change: the stored profile and
// the current settings stay as they are (but for the super-resolution byte,
// which the current settings lose while the setup's raster mode is on).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/private_block.h"
#include "framework/ui_manager_api.h"
#include "platform/commctrl_listview.h"
#include "profiles/jtprofzvp.h"
#include "quickprint/quick_print_tab.h"
#include "uifeat/panel_dlg.h"
#include "uifeat/panel_settings_list.h"

namespace {

inline DWORD Bit(int n) { return 1u << n; }

constexpr char kStoredDevModeValue[] = "Default DevMode";
constexpr char kDuplexDefaultValue[] = "ZVDuplexDefault";
constexpr WORD kOutputBinSection = 6;
constexpr DWORD kOutputBinIdField = 14;  // the output-bin id word of a section-6 record
constexpr WORD kTrayIdBase = 1000;       // a stored tray word: output-bin id + 1000
constexpr DWORD kPluginTrayQuery = 5, kPluginTrayData = 1001;
constexpr WORD kColourMono = 2, kColourCombination = 5;

WORD OutputBinId(const ModelDataRecord* p) { return p ? ReadMDField<WORD>(p, kOutputBinIdField) : 0; }

// The rows from collation to the spool-print row, the same for a profile
// and for the current settings.
void PushJobRows(zv::uifeat::CPanelSettingsList& l, const PDMAIN& b, bool bNewerFamily) {
  l.UpdateCollate((b.dwFlags & Bit(7)) != 0, (b.dwFlags & Bit(3)) != 0, nullptr);
  l.UpdateLeanPrint(static_cast<LONG>((b.dwFlags >> 20) & 0xF), nullptr);
  l.UpdateGlossMode((b.Color.wFlags & Bit(5)) != 0, nullptr);
  l.UpdateTrapping(static_cast<WORD>(b.Trapping.wLevel & 0xFF), nullptr);
  l.UpdateRow8516((b.wFullBleed & Bit(0)) != 0, nullptr);
  const WORD wFold = static_cast<WORD>(b.Fold.dwFold & 0xFFFF);
  // The newer family's row also takes bit 0 of dwFold2; the older one has a row with the single
  // flag.
  if (bNewerFamily)
    l.UpdateBiFoldEx((wFold & Bit(0)) != 0, (b.dwFold2 & Bit(0)) != 0, nullptr);
  else
    l.UpdateBiFold((wFold & Bit(0)) != 0, nullptr);
  l.UpdateZFold((b.dwFold2 & Bit(1)) != 0, nullptr);
  l.UpdateRow9162((b.dwFold2 & Bit(2)) != 0, nullptr);
  l.UpdateTriFold((wFold & Bit(1)) != 0, (wFold & Bit(15)) != 0, nullptr);
  l.UpdateMirrorImage((b.Graphics.wFlags & Bit(0)) != 0, nullptr);
  l.UpdateNegativeImage((b.Graphics.wFlags & Bit(10)) != 0, nullptr);
  l.UpdatePrintGrays((b.dwFlags & Bit(30)) != 0, nullptr);
  l.UpdateRow6483(static_cast<WORD>((b.Graphics.wFlags >> 14) & 3), nullptr);
  const bool bStorage = (b.dwJobRetention & Bit(20)) || (b.JobStorage.dwAltMode & Bit(30));
  // Either storage flag makes the row show the low 20 bits; 0xFFFFFFFF stands for no storage,
  // which no masked value can equal. A dwJobRetention of 0x00100003 has bit 20 set and passes 3.
  l.UpdateJobStorage(bStorage ? (b.dwJobRetention & 0xFFFFFu) : 0xFFFFFFFFu, nullptr);
  l.UpdateJobName((b.JobName.bCustomJobName & Bit(0)) != 0, nullptr);
  l.UpdateRow986((b.dwTandemFlags & Bit(0)) != 0, nullptr);
  l.UpdateJobSpoolPrint((b.wPdlOptions & Bit(1)) != 0, nullptr);
}

void PushScaling(zv::uifeat::CPanelSettingsList& l, const PDMAIN& b) {
  char szScale[16] = {};
  // Sixteen characters hold any int with its percent sign and terminator, and snprintf would cut
  // the text rather than run over.
  std::snprintf(szScale, sizeof szScale, "%d%%", static_cast<int>(b.Scale.wScalePercent));
  l.UpdateScaling(szScale, nullptr);
}

LONG DuplexModeOf(const PDMAIN& b) {
  // With neither duplex flag set the stored mode is ignored and 0 is passed. The mask drops the
  // top two bits: 0x4002 with bit 0 of the flags set gives 2.
  return (b.Duplex.wFlags & (Bit(0) | Bit(1))) ? static_cast<LONG>(b.Duplex.wDuplex & 0x3FFF) : 0;
}

}  // namespace

// The output-tray row's index of a stored tray word (an output-bin id plus
// 1000; 0 is the first tray): -1 when no output bin has that id.
INT CControlSetQuickPrint::PreviewTrayIndex(WORD wTray) {
  // 0 is no bin id plus base, so it is answered before the search.
  if (wTray == 0) return 0;
  CApiPrinterData* pd = m_pPrinterData ? m_pPrinterData : GetPrinterData();
  if (!pd) return -1;
  const INT nBins = pd->GetMDRecordCount(kOutputBinSection);
  INT nFirst = -1;
  // The search stops at the first bin that matches. A stored word of 1003 looks for the bin whose
  // id is 3 and returns that bin's index, not its id.
  for (INT i = 0; i < nBins && nFirst < 0; ++i)
    if (OutputBinId(pd->GetMDRecord(kOutputBinSection, static_cast<WORD>(i))) + kTrayIdBase == wTray) nFirst = i;
  if (nFirst < 0) return -1;
  INT nCandidate = nFirst;
  // The plug-ins may place the tray of that id elsewhere.
  if (CApiUIManager* pManager = GetSheetManager()) {
    // nId works both ways: it goes in as the bin id and, when the call returns more than 0, is
    // read back as a row index.
    INT nId = wTray - kTrayIdBase;
    if (pManager->GetPluginData(kPluginTrayQuery, &nId, static_cast<INT>(kPluginTrayData)) > 0) nCandidate = nId;
  }
  // An index from a plug-in that lies outside the list is dropped in favour of the bin found by
  // id.
  return (nCandidate >= 0 && nCandidate < nBins) ? nCandidate : nFirst;
}

void CControlSetQuickPrint::PreviewProfile() {
  CPanelDlg* pPanel = LivePanel();
  zv::uifeat::CPanelSettingsList* pList = pPanel ? pPanel->GetSettingsList() : nullptr;
  const PDMAIN* pCurrent = GetMainBlock();
  CApiPrinterData* pd = m_pPrinterData ? m_pPrinterData : GetPrinterData();
  // The current settings are required too, although the rows come from the profile: the colour
  // adjustment below reads bRedStamp from them.
  if (!pList || !m_hProfileList || !m_pProfileLinks || !pd || !pCurrent) return;
  // 1.
  const INT nItem = static_cast<INT>(SendMessageW(m_hProfileList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                                  MAKELPARAM(LVNI_SELECTED | LVNI_FOCUSED, 0)));
  const ProfileListNode* pProfile = nItem >= 0 ? FindListProfile(nItem) : nullptr;
  if (!pProfile) return;
  // 2.
  char szRecord[sizeof(pProfile->strProfileName) + 1] = {};
  // The buffer is one byte longer than the name field and zeroed, so a name that fills the whole
  // field still ends in a terminator.
  std::memcpy(szRecord, pProfile->strProfileName, sizeof(pProfile->strProfileName));
  // The vector owns the stored DEVMODE; pMainBytes, d and pArea all point into it, so it must not
  // be resized or released before the rows are filled.
  std::vector<BYTE> stored = GetProfileDevModeFromRegW(szRecord, pProfile->nProfRegNum, kStoredDevModeValue);
  DWORD cbMain = 0;
  BYTE* pMainBytes = GetPlugInAddr(stored, kPdMainId, &cbMain);
  if (!pMainBytes || cbMain < kPrivateBlockHeaderSize) return;
  // A copy of the block; the fields an older, shorter block lacks read 0.
  PDMAIN b;
  std::memset(&b, 0, sizeof b);
  // The smaller size wins, so a block longer than PDMAIN is cut and cannot write past b.
  std::memcpy(&b, pMainBytes, std::min<size_t>(cbMain, sizeof b));
  const DEVMODEW* d = reinterpret_cast<const DEVMODEW*>(stored.data());
  const bool bFactory = SelectedProfileFlagIsZero();
  const PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
  zv::uifeat::CPanelSettingsList& l = *pList;

  // The duplex default of the factory profile (the copy only).
  DWORD dwDuplexDefault = 0, cbDuplex = sizeof dwDuplexDefault;
  // Applies to the factory profile alone, and only if the registry value has the size of a DWORD.
  // Values other than 0 and 1 leave the stored duplex setting as it is.
  if (bFactory && pd->GetPrinterRegData(kDuplexDefaultValue, &dwDuplexDefault, &cbDuplex) &&
      cbDuplex == sizeof dwDuplexDefault) {
    if (dwDuplexDefault == 1) {
      b.Duplex.wFlags |= Bit(3) | Bit(0);
      // Replaces the mode in the low 14 bits and keeps the top two: 0x4001 becomes 0x4002.
      b.Duplex.wDuplex = static_cast<WORD>((b.Duplex.wDuplex & 0xC000) | 2);
    } else if (dwDuplexDefault == 0) {
      b.Duplex.wFlags &= static_cast<WORD>(~(Bit(3) | Bit(0)));
      b.Duplex.wDuplex = static_cast<WORD>((b.Duplex.wDuplex & 0xC000) | 1);
    }
  }

  // 3.
  l.UpdatePaperSource(d->dmDefaultSource, static_cast<LONG>(d->dmMediaType), nullptr);
  // The stored word is an id plus base, not a row index, and has to be translated first;
  // ShowSettingsInPanel passes its word on unchanged.
  l.UpdateDestination(PreviewTrayIndex(b.wOutputBin), nullptr);
  l.SetOrientationRow(nullptr, d->dmOrientation, (b.dwFlags & Bit(2)) != 0);
  l.UpdateRow9100(b.bBatchCopy != 0, nullptr);
  l.UpdateListEnhancement(b.bListEnhancement != 0, nullptr, false);
  const WORD wColour = static_cast<WORD>(b.Color.wColorMode & 7);
  l.UpdateColor(wColour, nullptr);
  l.UpdateCopies(b.wCopies, false);
  l.UpdateCarbonCopy(b.bCarbonCopy != 0, nullptr);
  l.UpdateN_Up(b.Nup.wPagesPerSheet, nullptr);
  // Every poster block of the stored DEVMODE's private area, in order.
  {
    const auto* pArea = stored.data() + d->dmSize;
    const size_t cbArea = d->dmDriverExtra;
    // Walks block by block through the private area behind the public DEVMODE. The condition makes
    // sure that a whole header is left before one is read.
    for (size_t off = 0; off + kPrivateBlockHeaderSize <= cbArea;) {
      PrivateBlockHeader h;
      // Copied out rather than read through a pointer, because a block may start at an offset that
      // is not aligned for the structure.
      std::memcpy(&h, pArea + off, sizeof h);
      // A size below the header's, above all 0, would keep the loop in place, and one beyond the
      // rest of the area would lead outside it; either ends the walk.
      if (h.dwSignature != kPrivateBlockSignature || h.dwSize < kPrivateBlockHeaderSize || h.dwSize > cbArea - off)
        break;
      // The block must be long enough to contain dwTiling, as a shorter one would make the next
      // copy read beyond it.
      if (h.wMainID == kBlockIdPoster && h.dwSize >= offsetof(PosterBlock, dwTiling) + sizeof(DWORD)) {
        DWORD dwTiling = 0;
        std::memcpy(&dwTiling, pArea + off + offsetof(PosterBlock, dwTiling), sizeof dwTiling);
        l.UpdatePoster(dwTiling, nullptr);
      }
      off += h.dwSize;
    }
  }
  PushScaling(l, b);
  l.UpdateDuplex(DuplexModeOf(b), false, nullptr);
  // Bit 9 says whether an edge was chosen. A word of 0x0A01 passes edge 1 and, from bits 10 and
  // 11, orientation value 2; without the bit both go out as -1.
  if (b.wFeedingEdge & Bit(9))
    l.UpdateFeedEdgeByOrientation(b.wFeedingEdge & 0xFF, (b.wFeedingEdge >> 10) & 3);
  else
    l.UpdateFeedEdgeByOrientation(-1, -1);
  l.UpdateStapleInfoFromDevmode(&b);
  l.UpdatePunchByCode((b.Punch.wPunch & Bit(15)) ? static_cast<LONG>(b.Punch.wPunch & 0x3FFF) : -1);
  PushJobRows(l, b, IsNewerModelFamily());
  // The colour rows.
  if (wColour == kColourMono || !ModelHeader(pd->GetModelHeader()).Has(model_header::kColorDevice)) {
    // Also taken by devices without colour, whatever mode the profile stores, so their colour rows
    // are cleared.
    l.ClearColorRows();
    l.UpdateBrightnessContrast(b.sMonoBrightness, b.sMonoContrast, nullptr);
  } else if (wColour == 0 || wColour == 4 || wColour == kColourCombination) {
    // Table 15 is passed as 30 while the current settings have no red stamp. The stamp is read
    // from the current settings, not from the profile's copy.
    const WORD wAdjustment = (b.wColorTableId == 15 && pCurrent->bRedStamp == 0) ? 30 : b.wColorTableId;
    l.UpdateColorAdjustment(static_cast<BYTE>(b.Color.dwColorCorrection & 1), wAdjustment, nullptr);
    l.UpdateColorSettings(&b, nullptr);
  }
  l.UpdateTransparencyInterleave((b.dwSeparator & Bit(0)) || (b.Interleave.dwFlags & Bit(0)), nullptr);
  l.UpdatePageInsert((b.dwDeviceInsert & Bit(0)) || (b.Insert.dwFlags & Bit(0)), nullptr);
  {
    // The three cover flags come from one word, never from a mixture: the device cover if its bit
    // 0 is set, else the other cover, else 0.
    const DWORD dwCover = (b.dwDeviceCover & Bit(0)) ? b.dwDeviceCover : (b.Cover.dwFlags & Bit(0)) ? b.Cover.dwFlags : 0;
    l.UpdateCover((dwCover & Bit(0)) != 0, (dwCover & Bit(1)) != 0, (dwCover & Bit(2)) != 0, nullptr);
  }
  l.UpdateRow61000(b.TabPrintSettings.bTabInsert != 0, nullptr);
  l.UpdateChapterInsert((b.ChapterInsert.dwFlags & Bit(0)) != 0, nullptr);
  l.UpdateRow8985((b.wOverPrint & 0xFF) != 0, nullptr);
  const bool bRaster = pSetup && (pSetup->dwRasterFlags & Bit(0));
  // The setup's raster mode shows super resolution as off here too, but the stored profile is not
  // touched.
  l.UpdateSuperResolution(!bRaster && (b.wSuperResolution & 0xFF) != 0, nullptr);
  // -1 is passed for the factory profile and for modes other than combination, where dwDualColor
  // is not looked at.
  l.UpdateColorCombination(bFactory || wColour != kColourCombination ? -1 : ColorCombinationIndexOf(b.dwDualColor),
                           m_pSettingsRoot, false);
  // Comes last, when all the rows hold the profile's values.
  pPanel->UpdateDocumentView();
}

void CControlSetQuickPrint::ShowSettingsInPanel() {
  CPanelDlg* pPanel = LivePanel();
  zv::uifeat::CPanelSettingsList* pList = pPanel ? pPanel->GetSettingsList() : nullptr;
  PDMAIN* m = GetMainBlock();
  CApiPrinterData* pd = m_pPrinterData ? m_pPrinterData : GetPrinterData();
  const DEVMODEW* d = pd ? pd->GetDevModeW() : nullptr;
  if (!pList || !m || !d) return;
  // A reference to the live block, not a copy as in PreviewProfile, so the later write through m
  // also shows in b.
  const PDMAIN& b = *m;
  zv::uifeat::CPanelSettingsList& l = *pList;
  l.UpdatePaperSource(d->dmDefaultSource, static_cast<LONG>(d->dmMediaType), nullptr);
  l.UpdateDestination(b.wOutputBin, nullptr);
  l.UpdateOrientation(d->dmOrientation, 0, nullptr);
  l.UpdateCopies(b.wCopies, false);
  l.UpdateCarbonCopy(b.bCarbonCopy != 0, nullptr);
  l.UpdateN_Up(b.Nup.wPagesPerSheet, nullptr);
  if (PosterBlock* pPoster = PosterOf(pd)) l.UpdatePoster(pPoster->dwTiling, nullptr);
  PushScaling(l, b);
  l.UpdateDuplex(DuplexModeOf(b), false, nullptr);
  l.UpdateFeedEdge(b.wFeedingEdge & 0xFF, nullptr);
  l.UpdateStaple(b.Staple.wStaple & 0xFF, nullptr);
  l.UpdatePunch(static_cast<LONG>(b.Punch.wPunch & 0x3FFF), nullptr);
  PushJobRows(l, b, IsNewerModelFamily());
  const WORD wColour = static_cast<WORD>(b.Color.wColorMode & 7);
  // Just monochrome and colour change the adjustment rows here; for other modes they keep what
  // they held.
  if (wColour == kColourMono) {
    l.ClearColorRows();
    l.UpdateBrightnessContrast(b.sMonoBrightness, b.sMonoContrast, nullptr);
  } else if (wColour == 0) {
    l.UpdateColorAdjustment(static_cast<BYTE>(b.Color.dwColorCorrection & 1), b.wColorTableId, nullptr);
    l.UpdateColorSettings(&b, nullptr);
  }
  l.UpdateColor(wColour, nullptr);
  l.UpdateRow6483(static_cast<WORD>((b.Graphics.wFlags >> 14) & 3), nullptr);
  // Super resolution cannot print in the setup's raster mode: it goes off.
  const PRINTER_SETUP* pSetup = pd->GetPrinterSetup();
  if (pSetup && (pSetup->dwRasterFlags & Bit(0))) {
    // Clears the low byte, which holds the setting, and keeps the high byte: 0x0301 becomes
    // 0x0300. This is the one write to the current settings in this method.
    m->wSuperResolution = static_cast<WORD>(m->wSuperResolution & 0xFF00);
    l.UpdateSuperResolution(false, nullptr);
  } else {
    l.UpdateSuperResolution((b.wSuperResolution & 0xFF) != 0, nullptr);
  }
  pPanel->UpdateDocumentView();
  // PreviewProfile refreshes just the document view; here the image preview is brought up to date
  // as well.
  pPanel->UpdateImagePreview();
}
