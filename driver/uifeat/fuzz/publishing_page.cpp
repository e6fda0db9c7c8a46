// The Publishing page over arbitrary settings: the demo model with header
// flag words from the input, a setup record's option, lock and PDL words,
// and a DEVMODE whose pdMain, poster block (of any size) and index-tab block
// 60004 (of any size and content) are arbitrary bytes. The page is built,
// entered (and painted where bit 0 of the input's second byte asks), its
// toggles used and a page list typed, painted, left (with a reason of the
// input), told of the DEVMODE again, entered and left once more;
// nothing may misbehave, the block headers stay sound, and what a
// successful leave wrote is in range: the insert and chapter lists hold
// distinct pages within their bounds up to their first 0.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "framework/model_header.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "fuzz_input.h"
#include "fuzz_page.h"
#include "platform/msgbox.h"
#include "platform/ui_calllog.h"
#include "platform/wingdi.h"
#include "platform/wingdi_text.h"
#include "publishing/publishing_tab.h"
#include "tests/recording_ui_manager.h"
#include "uifeat/main_control_sets.h"

namespace {

using uifeatfuzz::CheckMainHeader;
using uifeatfuzz::DemoModel;
using uifeatfuzz::PutBlock;
using uifeatfuzz::Take;

template <size_t N>
bool DistinctWithin(const WORD (&pages)[N], WORD wLow, WORD wHigh) {
  std::set<WORD> seen;
  for (size_t i = 0; i < N && pages[i]; ++i)
    if (pages[i] < wLow || pages[i] > wHigh || !seen.insert(pages[i]).second) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  uifeatfuzz::UsePageFuzzerDefaults(argc, argv);
  uifeatfuzz::MeasureDialogUnits();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static uifeatfuzz::PageFuzzPrinterData* pd = new uifeatfuzz::PageFuzzPrinterData;
  const uint8_t* p = data;
  size_t n = size;
  const std::vector<BYTE>& demo = DemoModel();
  if (demo.empty()) return 0;

  const BYTE bChoices = Take<BYTE>(p, n);
  const BYTE bPaints = Take<BYTE>(p, n);
  pd->bWrite = (bChoices & 1u) != 0;
  pd->wLanguage = (bChoices & 2u) ? 0x0408 : 0x0409;
  // The demo model with the header's flag words 190 to 218 from the input.
  std::vector<BYTE> image = demo;
  {
    auto* h = reinterpret_cast<ModelDataRecord*>(image.data());
    if (image.size() < MD_MODEL_HEADER_SIZE || h->wSection != MD_SECTION_HEADER) return 0;
    for (DWORD off = 190; off <= 218; off += 4) {
      const DWORD v = Take<DWORD>(p, n);
      std::memcpy(image.data() + off, &v, 4);
    }
  }
  if (!pd->SetModelDataForTest(image.data(), static_cast<DWORD>(image.size()))) return 0;

  uifeatfuzz::ResetSetup(pd);
  pd->setup.dwOptionFlags = Take<DWORD>(p, n);
  pd->setup.sAdminFlags.dwFlags = Take<DWORD>(p, n);
  pd->setup.bPdlId = Take<BYTE>(p, n);
  pd->setup.dwInstalledOptions = Take<DWORD>(p, n);
  pd->setup.bUserSetChange = Take<BYTE>(p, n) & 1u;
  pd->setup.dwUserLangID = Take<WORD>(p, n);
  const SHORT sMedia = Take<SHORT>(p, n);
  const WORD cbPoster = Take<WORD>(p, n) % 400;
  const WORD cbTabs = Take<WORD>(p, n) % 1200;
  const BYTE bReason = Take<BYTE>(p, n);
  std::string typed;
  for (BYTE k = Take<BYTE>(p, n) % 24; k > 0 && n; --k) typed.push_back(static_cast<char>(Take<BYTE>(p, n)));
  typed = typed.substr(0, typed.find('\0'));

  std::vector<BYTE> devmode(kDevModeWSize, 0);
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
  pDevMode->dmSize = kDevModeWPublicSize;
  pDevMode->dmDriverExtra = kPrivateAreaSize;
  pDevMode->dmMediaType = sMedia;
  std::vector<BYTE> area(kPrivateAreaSize, 0);
  size_t used = 0;
  PutBlock(area, used, kBlockIdMain, kMainBlockSize, p, n);
  PutBlock(area, used, kBlockIdPoster, cbPoster, p, n);
  if (bChoices & 4u) PutBlock(area, used, static_cast<WORD>(kPublishingPrivateDataId), cbTabs, p, n);
  std::memcpy(devmode.data() + kDevModeWPublicSize, area.data(), area.size());
  if (!pd->SetCurrentDevModeWForTest(devmode.data(), devmode.size())) return 0;
  if (!pd->GetMainPrivateData()) return 0;

  uifeatfuzz::PageModeUIManager manager;
  manager.bPageMode = (bChoices & 8u) ? 1 : 0;
  static uifeatfuzz::FuzzSheet* sheet = new uifeatfuzz::FuzzSheet(560, 440, 400);
  const HWND hPage = sheet->Host();
  manager.hActivePage = hPage;
  zv::msgbox::Clear();
  {
    CMainControlSets sets(nullptr);
    auto* tab = uifeatfuzz::MakeDocumentTabs<CControlSetPublishing2>(sets, pd, &manager, kTabIdPublishing);
    if (tab) tab->DevModeChanged(pd);
    if (tab && tab->Show(hPage)) {
      tab->Activate(0);
      HWND h = tab->GetPageWindow();
      sheet->PaintIf(bPaints, 0);
      auto command = [&](INT id, WORD code) {
        SendMessageW(h, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(h, id)));
      };
      using namespace publishing;
      if (bChoices & 0x10u) command(kCoverButton, BN_CLICKED);
      if (bChoices & 0x20u) {
        command(kInsertButton, BN_CLICKED);
        SetDlgItemTextA(h, kInsertPages, typed.c_str());
        command(kInsertPages, EN_CHANGE);
      }
      if (bChoices & 0x40u) command(kTabButton, BN_CLICKED);
      if (bChoices & 0x80u) {
        command(kChapterButton, BN_CLICKED);
        SetDlgItemTextA(h, kChapterPages, typed.c_str());
        command(kChapterPages, EN_CHANGE);
        command(kOhpButton, BN_CLICKED);
      }
      sheet->Paint();
      const UINT reasons[] = {0, 1009, 5126, 0};
      const bool bLeft = tab->DeActivate(reasons[bReason % 4]);
      CheckMainHeader(pd);
      if (bLeft) {
        const auto* pMain = reinterpret_cast<PDMAIN*>(pd->GetMainPrivateData());
        if ((pMain->Insert.dwFlags & 1u) && reasons[bReason % 4] == 0 &&
            !DistinctWithin(pMain->wInsertPages, 2, 65535))
          std::abort();
        if ((pMain->ChapterInsert.dwFlags & 1u) && reasons[bReason % 4] == 0 &&
            !DistinctWithin(pMain->ChapterInsert.wPages, 2, 999))
          std::abort();
      }
      tab->DevModeChanged(pd);
      tab->Activate(5126);
      tab->DeActivate(5126);
      CheckMainHeader(pd);
    }
  }
  sheet->EndInput();
  return 0;
}
