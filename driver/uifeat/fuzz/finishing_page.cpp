// The Finishing page over arbitrary settings: the demo model with header
// flag words and the output-tray and finisher-unit records' fields from the
// input, a setup record's option, lock, PDL and installed-option words, and
// a DEVMODE whose pdMain is arbitrary bytes. The page is built, entered
// (and painted where bit 0 of the input's second byte asks), its staple,
// staple-position, staple-set, separation and finishing-edge commands used
// and a staple-set size typed, then punch, fold, fold-list, Default-button,
// summary (the page's or every tab's), panel and picture-hover commands
// (each hover painted) as the input picks them, painted, left, told of the
// DEVMODE again, entered and left once more; nothing may misbehave, the
// block header stays sound, and what the page wrote is in range: the
// output tray it chose is one of the model's, the staple-set size fits its
// field, a punch code the page wrote is one of its codes (0 to 13).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "finishing/finishing_tab.h"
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
#include "platform/winuser_combobox.h"
#include "tests/recording_ui_manager.h"
#include "uifeat/main_control_sets.h"

namespace {

using uifeatfuzz::CheckMainHeader;
using uifeatfuzz::DemoModel;
using uifeatfuzz::PutBlock;
using uifeatfuzz::Take;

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
  pd->wLanguage = (bChoices & 2u) ? 0x0412 : 0x0409;
  // The demo model with the header's flag words 184 to 218 and 302 from the
  // input.
  std::vector<BYTE> image = demo;
  {
    auto* h = reinterpret_cast<ModelDataRecord*>(image.data());
    if (image.size() < MD_MODEL_HEADER_SIZE || h->wSection != MD_SECTION_HEADER) return 0;
    for (DWORD off = 184; off <= 218; off += 2) {
      const WORD v = Take<WORD>(p, n);
      std::memcpy(image.data() + off, &v, 2);
    }
    const WORD w302 = Take<WORD>(p, n);
    if (image.size() >= 304) std::memcpy(image.data() + 302, &w302, 2);
  }
  if (!pd->SetModelDataForTest(image.data(), static_cast<DWORD>(image.size()))) return 0;
  // The trays' type, unit index and attribute, and the units' finishing
  // bytes, from the input.
  for (WORD i = 0; i < pd->GetMDRecordCount(6) && i < 8; ++i) {
    BYTE* r = reinterpret_cast<BYTE*>(pd->GetMDRecord(6, i));
    if (!r) break;
    for (DWORD off : {14u, 16u, 18u}) {
      const WORD v = Take<WORD>(p, n);
      std::memcpy(r + off, &v, 2);
    }
  }
  for (WORD i = 0; i < pd->GetMDRecordCount(16) && i < 4; ++i) {
    BYTE* r = reinterpret_cast<BYTE*>(pd->GetMDRecord(16, i));
    if (!r) break;
    for (DWORD off = 12; off < 36; ++off) r[off] = Take<BYTE>(p, n);
  }

  uifeatfuzz::ResetSetup(pd);
  pd->setup.dwOptionFlags = Take<DWORD>(p, n);
  pd->setup.sAdminFlags.dwFlags = Take<DWORD>(p, n);
  pd->setup.bPdlId = Take<BYTE>(p, n);
  pd->setup.dwInstalledOptions = Take<DWORD>(p, n);
  const BYTE bReason = Take<BYTE>(p, n);
  const BYTE bItem = Take<BYTE>(p, n);
  std::string typed;
  for (BYTE k = Take<BYTE>(p, n) % 4; k > 0 && n; --k) typed.push_back(static_cast<char>(Take<BYTE>(p, n)));
  typed = typed.substr(0, typed.find('\0'));
  // The punch, fold and restore commands, one byte each after their count.
  std::vector<BYTE> commands;
  for (BYTE k = Take<BYTE>(p, n) % 13; k > 0 && n; --k) commands.push_back(Take<BYTE>(p, n));

  std::vector<BYTE> devmode(kDevModeWSize, 0);
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
  pDevMode->dmSize = kDevModeWPublicSize;
  pDevMode->dmDriverExtra = kPrivateAreaSize;
  std::vector<BYTE> area(kPrivateAreaSize, 0);
  size_t used = 0;
  PutBlock(area, used, kBlockIdMain, kMainBlockSize, p, n);
  std::memcpy(devmode.data() + kDevModeWPublicSize, area.data(), area.size());
  if (!pd->SetCurrentDevModeWForTest(devmode.data(), devmode.size())) return 0;
  if (!pd->GetMainPrivateData()) return 0;

  uifeatfuzz::PageModeUIManager manager;
  manager.bPageMode = (bChoices & 8u) ? 1 : 0;
  static uifeatfuzz::FuzzSheet* sheet = new uifeatfuzz::FuzzSheet(560, 440, 400);
  const HWND hPage = sheet->Host();
  manager.hActivePage = hPage;
  zv::msgbox::Clear();
  const INT nTrays = pd->GetMDRecordCount(6);
  {
    CMainControlSets sets(nullptr);
    auto* tab = uifeatfuzz::MakeDocumentTabs<CControlSetFinishing>(sets, pd, &manager, finishing::kTabId);
    if (tab) tab->DevModeChanged(pd);
    if (tab && tab->Show(hPage)) {
      const UINT reasons[] = {0, 1009, 1017, 5126};
      tab->Activate(reasons[bReason % 4]);
      HWND h = tab->GetPageWindow();
      sheet->PaintIf(bPaints, 0);
      auto* pMain = reinterpret_cast<PDMAIN*>(pd->GetMainPrivateData());
      const WORD wTrayBefore = pMain->wOutputBin;
      auto command = [&](INT id, WORD code) {
        SendMessageW(h, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(h, id)));
      };
      auto choose = [&](INT id) {
        HWND hList = GetDlgItem(h, id);
        const LRESULT c = hList ? SendMessageW(hList, CB_GETCOUNT, 0, 0) : 0;
        if (c > 0) SendMessageW(hList, CB_SETCURSEL, static_cast<WPARAM>(bItem % c), 0);
        command(id, CBN_SELENDOK);
      };
      using namespace finishing;
      if (bChoices & 0x10u) command(kStapleCheck, BN_CLICKED);
      if (bChoices & 0x20u) choose(kStapleList);
      if (bChoices & 0x40u) {
        command(bReason & 0x10u ? kOffsetRadio : kRotateRadio, BN_CLICKED);
        choose(kSetSizeList);
        SetDlgItemTextA(h, kSetCountEdit, typed.c_str());
        command(kSetCountEdit, EN_CHANGE);
        command(kSetCountEdit, EN_KILLFOCUS);
      }
      if (bChoices & 0x80u) {
        command(kEdgeCheck, BN_CLICKED);
        choose(kEdgeList);
        command(kNoSeparationRadio, BN_CLICKED);
        command(kPicStaple, STN_CLICKED);
      }
      // The punch choices, the folds, their lists, the Default button, the
      // page's summary and that of every tab of the collection.
      static constexpr INT kClicks[] = {kPunchRadio1, kPunchRadio2, kPunchRadio3, kPunchRadio4, kPunchRadio5,
                                        kPicPunch1,   kPicPunch2,   kPicPunch3,   kPicPunch4,   kPicPunch5,
                                        kBiFoldCheck, kTriFoldCheck, kZFoldCheck, kFold9162Check, kPicBiFold,
                                        kPicZFold,    kPunchSettings};
      static constexpr INT kLists[] = {kBiCountList, kTriCountList, kTriOpeningList, kTriSideList, kBiSideList};
      const WORD wPunchBefore = pMain->Punch.wPunch;
      for (BYTE c : commands) {
        const BYTE k = c % 32;
        if (k < sizeof(kClicks) / sizeof(kClicks[0])) {
          command(kClicks[k], BN_CLICKED);
        } else if (k < 22) {
          HWND hList = GetDlgItem(h, kLists[k - 17]);
          const LRESULT cnt = hList ? SendMessageW(hList, CB_GETCOUNT, 0, 0) : 0;
          if (cnt > 0) SendMessageW(hList, CB_SETCURSEL, static_cast<WPARAM>((c >> 5) % cnt), 0);
          command(kLists[k - 17], (c & 0x20u) ? CBN_SELENDOK : CBN_SELCHANGE);
        } else if (k < 24) {
          // The confirmation's loop would dispatch what the page posted, as
          // the finishing-edge dialog the edge list opens once it has closed.
          uifeatfuzz::FuzzSheet::DropQueued();
          zv::msgbox::ScriptAnswers({k == 22 ? IDOK : IDCANCEL});
          command(kDefaultButton, BN_CLICKED);
        } else if (k == 24) {
          (void)tab->GetSettingNodes();
        } else if (k == 25) {
          (void)tab->RefreshPanel(c, (c & 0x20u) != 0);
        } else if (k == 26) {
          // The pictures' hover messages, then a paint.
          static constexpr INT kHover[] = {kPicNoSeparation, kPicOffset, kPicRotate, kPicTriFold, kPicBiFold,
                                           kPicZFold,        kPicFold9162, kPicEdge, kPicStaple, kPicPunch1,
                                           kPicPunch2,       kPicPunch3, kPicPunch4, kPicPunch5};
          static constexpr UINT kMessages[] = {WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEMOVE, WM_MOUSELEAVE};
          if (HWND hPic = GetDlgItem(h, kHover[(c >> 5) % 14])) {
            SendMessageW(hPic, kMessages[(c >> 5) % 4], reinterpret_cast<WPARAM>(hPic), 0);
            sheet->Paint();
          }
        } else if (k == 27) {
          (void)sets.GetSettingNodes();
        }
      }
      if (pMain->Punch.wPunch != wPunchBefore && (pMain->Punch.wPunch & finishing::kPunchCodeMask) > 13 &&
          (pMain->Punch.wPunch & finishing::kPunchCodeMask) != (wPunchBefore & finishing::kPunchCodeMask))
        std::abort();
      sheet->Paint();
      tab->DeActivate(0);
      CheckMainHeader(pd);
      pMain = reinterpret_cast<PDMAIN*>(pd->GetMainPrivateData());
      if (pMain->wOutputBin != wTrayBefore && pMain->wOutputBin >= nTrays) std::abort();
      if (tab->StapleSetSize() < 0 || tab->StapleSetSize() > 0xFF) std::abort();
      tab->DevModeChanged(pd);
      tab->Activate(0);
      tab->DeActivate(0);
      CheckMainHeader(pd);
    }
  }
  sheet->EndInput();
  return 0;
}
