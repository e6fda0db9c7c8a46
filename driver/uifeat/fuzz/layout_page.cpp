// The Layout page over arbitrary settings: a small model whose header words
// and paper-size records come from the input, a setup record's option,
// lock and PDL words, and a DEVMODE whose pdMain block, poster block (of any
// size), watermark and security blocks are arbitrary bytes. The page is
// built, entered, its full-bleed and poster controls used, left, and the
// DEVMODE re-read; entered again, its booklet and gutter controls used,
// painted and left. It is also painted after it is entered, after the
// full-bleed and poster controls and after it is entered again where the
// input's second byte asks (bits 0 to 2). Nothing may misbehave, and every
// field the page writes stays in its range: pages per sheet 1 or a listed
// count, the order a code of the table, scaling 20 to 500, the fit scale 20
// to 500 (or as it was), the block headers unchanged, a poster tiling
// without a zero count.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/wingdi.h"
#include "platform/wingdi_text.h"

#include "tests/recording_ui_manager.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "fuzz_input.h"
#include "fuzz_page.h"
#include "platform/loader.h"
#include "platform/strings.h"
#include "platform/ui_calllog.h"
#include "platform/winuser_combobox.h"
#include "layout/layout_tab.h"
#include "uifeat/main_control_sets.h"

namespace {

using uifeatfuzz::DemoModel;
using uifeatfuzz::PutBlock;
using uifeatfuzz::Take;

class FuzzPrinterData : public uifeatfuzz::PageFuzzPrinterData {
 public:
  bool bPoster = false, bClient = false;
  bool IsModuleInstalled(LPCSTR) override { return bPoster; }
  bool IsThisClient() override { return bClient; }
  // The stored ID-tracking password: arbitrary bytes of the input.
  std::vector<BYTE> idt;
  bool GetPrinterRegData(LPCSTR pszName, LPVOID pData, LPDWORD pcb) override {
    if (!pszName || std::strcmp(pszName, "IDTPassword") != 0) return CPrinterData::GetPrinterRegData(pszName, pData, pcb);
    if (!pcb || idt.empty()) return false;
    const DWORD cb = static_cast<DWORD>(idt.size());
    if (!pData || *pcb < cb) {
      *pcb = cb;
      return !pData;
    }
    std::memcpy(pData, idt.data(), cb);
    *pcb = cb;
    return true;
  }
};

void AddRecord(std::vector<BYTE>& image, WORD section, WORD index, DWORD length, const uint8_t*& p, size_t& n,
               size_t take) {
  const size_t at = image.size();
  image.resize(at + length, 0);
  size_t k = n < length - 12 ? n : length - 12;
  if (k > take) k = take;
  if (k) std::memcpy(&image[at + 12], p, k);
  p += k;
  n -= k;
  const ModelDataRecord header{section, index, length, MD_SIGNATURE};
  std::memcpy(&image[at], &header, sizeof(header));
}

constexpr WORD kBins = 3, kFinishers = 2;

bool InRange(const PDMAIN& m) {
  static const WORD kCounts[] = {1, 2, 4, 6, 8, 9, 12, 16, 25};
  bool bCount = false;
  for (WORD c : kCounts) bCount = bCount || m.Nup.wPagesPerSheet == c;
  return bCount && m.Nup.wOrder <= 12 && m.Scale.wScalePercent >= 20 && m.Scale.wScalePercent <= 500;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// The font system is loaded before the inputs.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SIZE units{};
  zv::gdi::DialogBaseUnits(u"MS Shell Dlg", 8, &units);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzPrinterData* pd = new FuzzPrinterData;
  const uint8_t* p = data;
  size_t n = size;

  const BYTE bChoices = Take<BYTE>(p, n);
  const BYTE bPaints = Take<BYTE>(p, n);
  pd->bWrite = (bChoices & 1u) != 0;
  pd->bPoster = (bChoices & 2u) != 0;
  pd->bClient = (bChoices & 4u) != 0;
  std::vector<BYTE> image;
  // The header's flag words 190 to 218 from the input, the rest zero.
  {
    std::vector<BYTE> header(MD_MODEL_HEADER_SIZE, 0);
    const ModelDataRecord h{MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE, MD_SIGNATURE};
    std::memcpy(header.data(), &h, sizeof(h));
    for (DWORD off = 190; off <= 214; off += 4) {
      const DWORD v = Take<DWORD>(p, n);
      std::memcpy(&header[off], &v, 4);
    }
    // The model class, which picks the booklet tray rule.
    const WORD wClass = static_cast<WORD>(Take<BYTE>(p, n) % 8);
    std::memcpy(&header[184], &wClass, 2);
    image.insert(image.end(), header.begin(), header.end());
  }
  const WORD wSizes = static_cast<WORD>(1 + ((bChoices >> 3) & 3u));
  for (WORD i = 0; i < wSizes; ++i) AddRecord(image, MD_SECTION_MEDIA_SIZE, i, MD_MEDIA_SIZE_SIZE, p, n, 24);
  AddRecord(image, MD_SECTION_MEDIA_TYPE, 0, MD_MEDIA_TYPE_SIZE, p, n, 0);
  AddRecord(image, MD_SECTION_PAPER_SOURCE, 0, MD_PAPER_SOURCE_SIZE, p, n, 0);
  // Output bins (id, kind, finisher index, fold side) and the finishers
  // they lead to (stapler +13, folding unit +19).
  for (WORD i = 0; i < kBins; ++i) AddRecord(image, MD_SECTION_OUTPUT_BIN, i, MD_OUTPUT_BIN_SIZE, p, n, 8);
  for (WORD i = 0; i < kFinishers; ++i) AddRecord(image, MD_SECTION_FINISHER, i, MD_FINISHER_SIZE, p, n, 8);
  for (WORD i = 0; i < wSizes; ++i) AddRecord(image, MD_SECTION_MEDIA_SIZE_PDL, i, MD_MEDIA_SIZE_PDL_SIZE, p, n, 0);
  if (!pd->SetModelDataForTest(image.data(), static_cast<DWORD>(image.size()))) return 0;

  std::memset(&pd->setup, 0, sizeof(pd->setup));
  pd->setup.dwSize = kPrinterSetupSize;
  pd->setup.dwVersion = kPrinterSetupVersion;
  pd->setup.dwOptionFlags = Take<DWORD>(p, n);
  pd->setup.sAdminFlags.dwFlags = Take<DWORD>(p, n);
  pd->setup.bPdlId = Take<BYTE>(p, n);
  pd->setup.wTpdlOptions = Take<WORD>(p, n);
  pd->setup.bVqpm = Take<BYTE>(p, n);
  const SHORT sOrientation = Take<SHORT>(p, n);
  const WORD cbPoster = Take<WORD>(p, n) % 400;
  const WORD cbWatermark = Take<WORD>(p, n) % 64;
  const WORD cbSecurity = Take<WORD>(p, n) % 64;

  std::vector<BYTE> devmode(kDevModeWSize, 0);
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
  pDevMode->dmSize = kDevModeWPublicSize;
  pDevMode->dmDriverExtra = kPrivateAreaSize;
  pDevMode->dmOrientation = sOrientation;
  std::vector<BYTE> area(kPrivateAreaSize, 0);
  size_t used = 0;
  PutBlock(area, used, kBlockIdMain, kMainBlockSize, p, n);
  PutBlock(area, used, kBlockIdPoster, cbPoster, p, n);
  PutBlock(area, used, kBlockIdWatermark, cbWatermark, p, n);
  PutBlock(area, used, kBlockIdSecurityPackage, cbSecurity, p, n);
  std::memcpy(devmode.data() + kDevModeWPublicSize, area.data(), area.size());
  pd->idt.assign(p, p + (n < 40 ? n : 40));
  if (!pd->SetCurrentDevModeWForTest(devmode.data(), devmode.size())) return 0;
  auto* pMain = reinterpret_cast<PDMAIN*>(pd->GetMainPrivateData());
  if (!pMain) return 0;
  const WORD wFitBefore = pMain->wFitScale;

  tabtest::RecordingUIManager manager;
  static uifeatfuzz::FuzzSheet* sheet = new uifeatfuzz::FuzzSheet(500, 430, 390);
  const HWND hPage = sheet->Host();
  manager.hActivePage = hPage;
  {
    CMainControlSets sets(nullptr);
    CControlSetLayout2* tab = uifeatfuzz::MakeDocumentTabs<CControlSetLayout2>(sets, pd, &manager, layout::kTabId);
    if (tab && tab->Show(hPage)) {
      tab->Activate(0);
      // The full-bleed and poster controls, as the choice byte's high bits
      // say.
      HWND h = tab->GetPageWindow();
      sheet->PaintIf(bPaints, 0);
      auto command = [&](INT id, WORD code) {
        SendMessageW(h, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(h, id)));
      };
      auto choose = [&](INT id, WPARAM index) {
        SendMessageW(GetDlgItem(h, id), CB_SETCURSEL, index, 0);
        command(id, CBN_SELENDOK);
        command(id, CBN_SELCHANGE);
      };
      if (bChoices & 0x20u) {
        command(layout::kFullBleedCheck, BN_CLICKED);
        choose(layout::kFullBleedModeList, 2);
        command(layout::kFullBleed2Partner, BN_CLICKED);
      }
      if (bChoices & 0x40u) {
        command(layout::kPosterCheck, BN_CLICKED);
        choose(layout::kPosterSizeList, 2);
        choose(layout::kPosterModeList, 1);
      }
      if (bChoices & 0x80u) {
        command(layout::kPicPoster, BN_CLICKED);
        command(layout::kFullBleedOffPartner, BN_CLICKED);
      }
      sheet->PaintIf(bPaints, 1);
      tab->DeActivate(0);
      tab->DevModeChanged(pd);
      tab->Activate(0);
      sheet->PaintIf(bPaints, 2);
      tab->DeActivate(0);
      pMain = reinterpret_cast<PDMAIN*>(pd->GetMainPrivateData());
      if (!pMain || pMain->header.dwSignature != kPrivateBlockSignature || pMain->header.wMainID != kBlockIdMain)
        std::abort();
      if (!InRange(*pMain)) std::abort();
      if (pMain->wFitScale != wFitBefore && (pMain->wFitScale < 20 || pMain->wFitScale > 500)) std::abort();
      // The booklet switched on and off, a binding chosen, the tray searched.
      tab->Activate(0);
      pMain = reinterpret_cast<PDMAIN*>(pd->GetMainPrivateData());
      if (!pMain) std::abort();
      const WORD wBin = pMain->wOutputBin;
      pMain->Fold.dwFold &= ~1u;
      const WORD wTray = tab->FindBookletTray();
      if (wTray >= kBins || pMain->wOutputBin != wBin) std::abort();  // a probe puts the bin back
      tab->OnBookletChoice(BN_CLICKED, 1);
      if (pMain->wOutputBin != wBin && pMain->wOutputBin >= kBins) std::abort();
      tab->SetBookletBinding(static_cast<WORD>(Take<BYTE>(p, n) & 1u));
      tab->UpdateGutterButton();
      if ((pMain->Booklet.wFlags & 1u) && (pMain->Binding.dGutter != 0.0 || pMain->Binding.dGutterY != 0.0))
        std::abort();
      tab->OnBookletChoice(BN_CLICKED, 0);
      tab->ClearGutterForDuplex();
      sheet->Paint();
      tab->DeActivate(0);
      if (!InRange(*pMain)) std::abort();
      if (PrivateBlockHeader* poster = pd->FindPrivateBlock(kBlockIdPoster, 0)) {
        if (poster->dwSize >= kPosterBlockSize) {
          const DWORD tiles = reinterpret_cast<PosterBlock*>(poster)->dwTiling;
          if (LOWORD(tiles) == 0 || HIWORD(tiles) == 0) std::abort();
        }
      }
      // The settings summary: the title and at most four rows, each text
      // terminated within its node.
      pd->SetVerifyingForTest(true);
      CTreeList* tree = tab->GetSettingNodes();
      pd->SetVerifyingForTest(false);
      if (TreeListNode* root = tree ? tree->GetHead() : nullptr) {
        int rows = 0;
        for (TreeListNode* r = root; r; r = r == root ? root->pChild : r->pNext) {
          if (r != root) ++rows;
          if (std::char_traits<char16_t>::length(r->szName) >= TreeListNode::kTextChars ||
              std::char_traits<char16_t>::length(r->szValue) >= TreeListNode::kTextChars || rows > 4)
            std::abort();
        }
      }
      // The lock button with the stored bytes; the dialog answers cancelled,
      // so no lock is lifted.
      const DWORD locks = pd->setup.sAdminFlags.dwFlags;
      if (tab->CheckControlAccess(tab->LockButton()) || pd->setup.sAdminFlags.dwFlags != locks) std::abort();
    }
  }
  sheet->EndInput();
  return 0;
}
