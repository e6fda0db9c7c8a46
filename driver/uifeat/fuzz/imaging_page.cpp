// The Imaging page over arbitrary settings: the demo model with header flag
// words from the input, a setup record's option, lock and PDL words, and a
// DEVMODE whose pdMain is arbitrary bytes. The page is built, entered (and
// painted where bit 0 of the input's second byte asks), its colour-mode
// buttons and check boxes clicked, its quality, reproduction and trapping
// lists chosen and its Default button pressed (confirmed or not) as the
// input says, painted (unless bit 1 of the input's second byte leaves the
// paint out), left, told of the DEVMODE again, entered and left once more
// (unless bit 2 leaves that out); nothing may misbehave and the block
// header stays sound.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/imaging_tab.h"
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
#include "platform/winuser_controls.h"
#include "tests/recording_ui_manager.h"
#include "uifeat/main_control_sets.h"

namespace {

using uifeatfuzz::CheckMainHeader;
using uifeatfuzz::DemoModel;
using uifeatfuzz::PutBlock;
using uifeatfuzz::Take;

// The steps an input's second byte leaves out (bit 0 asks for the paint
// once the page is entered): a byte of 0 runs every step.
constexpr BYTE kSkipLastPaint = 1u << 1;
constexpr BYTE kSkipReentry = 1u << 2;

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
  pd->wLanguage = (bChoices & 2u) ? 0x0401 : 0x0409;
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
  const BYTE bClicks = Take<BYTE>(p, n);
  const BYTE bClicks2 = Take<BYTE>(p, n);
  const BYTE bTrapping = Take<BYTE>(p, n);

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
  // The mouse over the pictures and the owner-drawn level list (the last
  // bytes: older inputs read them as zero).
  const BYTE bMouse = Take<BYTE>(p, n);
  const BYTE bItem = Take<BYTE>(p, n);
  // The lists chosen by position and the Default button (later bytes still:
  // older inputs read them as zero).
  const BYTE bLists = Take<BYTE>(p, n);
  const BYTE bQualityPos = Take<BYTE>(p, n), bReproPos = Take<BYTE>(p, n);

  uifeatfuzz::PageModeUIManager manager;
  manager.bPageMode = (bChoices & 8u) ? 1 : 0;
  static uifeatfuzz::FuzzSheet* sheet = new uifeatfuzz::FuzzSheet(560, 440, 400);
  const HWND hPage = sheet->Host();
  manager.hActivePage = hPage;
  zv::msgbox::Clear();
  {
    CMainControlSets sets(nullptr);
    auto* tab = uifeatfuzz::MakeDocumentTabs<CControlSetImagingv2>(sets, pd, &manager, imaging::kTabId);
    if (tab) tab->DevModeChanged(pd);
    if (tab && tab->Show(hPage)) {
      tab->Activate(0);
      HWND h = tab->GetPageWindow();
      sheet->PaintIf(bPaints, 0);
      const WORD wModeBefore = tab->ColorMode();
      using namespace imaging;
      const INT ids[8] = {kColorButton, kMonoButton, kAutoColorButton, kTextAsBlackCheck,
                          kPrintGraysCheck, kImageOption2Check, kPicMono, kDualColorButton};
      for (INT i = 0; i < 8; ++i)
        if (bClicks & (1u << i))
          SendMessageW(h, WM_COMMAND, MAKEWPARAM(ids[i], BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(h, ids[i])));
      // LeanPrint, gloss and the option check boxes (none of them opens a
      // dialog), then a trapping level chosen by position.
      const INT ids2[8] = {kLeanPrintOn, kLeanPrintOff, kGlossCheck, kOverprintCheck,
                           kSuperResolutionCheck, kOption1710Check, kHalfSpeedCheck, kPicLeanPrintOn};
      for (INT i = 0; i < 8; ++i)
        if (bClicks2 & (1u << i))
          SendMessageW(h, WM_COMMAND, MAKEWPARAM(ids2[i], BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(h, ids2[i])));
      // The picture buttons under the mouse (no dialog opens from them), a
      // hot key of no button and a level item drawn into a small bitmap.
      const INT pictures[6] = {kPicColor, kPicMono, kPicAutoColor, kPicDualColor, kPicLeanPrintOff, kPicLeanPrintOn};
      const UINT mouse[4] = {WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEMOVE, WM_MOUSELEAVE};
      for (INT i = 0; i < 4; ++i)
        if (bMouse & (1u << i))
          if (HWND hPicture = GetDlgItem(h, pictures[(bMouse >> 4) % 6]))
            SendMessageW(hPicture, mouse[i], reinterpret_cast<WPARAM>(hPicture), 0);
      SendMessageW(h, WM_HOTKEY, 0xC3E0, MAKELPARAM(MOD_ALT, 'Q'));
      {
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bmp = CreateCompatibleBitmap(dc, 40, 12);
        HGDIOBJ old = SelectObject(dc, bmp);
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_COMBOBOX;
        dis.CtlID = (bItem & 0x80u) ? kQualityList : kLeanPrintLevelList;
        dis.itemID = (bItem & 0x40u) ? static_cast<UINT>(-1) : (bItem & 7u);
        dis.itemAction = (bItem >> 3) & 7u;
        dis.itemState = bItem;
        dis.hwndItem = GetDlgItem(h, kLeanPrintLevelList);
        dis.hDC = dc;
        dis.rcItem = RECT{0, 0, 40, 12};
        SendMessageW(h, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
      }
      SendDlgItemMessageW(h, kTrappingList, CB_SETCURSEL, bTrapping % 6, 0);
      SendMessageW(h, WM_COMMAND, MAKEWPARAM(kTrappingList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(h, kTrappingList)));
      // An item of the quality list and of the reproduction list by position,
      // leaving out the items that open a dialog (the custom quality, the
      // colour correction).
      auto choose = [h](INT id, BYTE pos, LRESULT skip) {
        HWND hList = GetDlgItem(h, id);
        const LRESULT count = hList ? SendMessageW(hList, CB_GETCOUNT, 0, 0) : 0;
        if (count <= 0) return;
        const LRESULT i = pos % count;
        if (SendMessageW(hList, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == skip) return;
        SendMessageW(hList, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        SendMessageW(h, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(hList));
      };
      if (bLists & 1u) choose(kQualityList, bQualityPos, kQualityCustom);
      if (bLists & 2u) choose(kColorReproList, bReproPos, kColorCorrectionIndex);
      // The Default button, its confirmation answered OK or Cancel.
      if (bLists & 0xCu) {
        zv::msgbox::Clear();
        zv::msgbox::ScriptAnswers({(bLists & 4u) ? IDOK : IDCANCEL});
        SendMessageW(h, WM_COMMAND, MAKEWPARAM(kDefaultButton, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(h, kDefaultButton)));
        zv::msgbox::Clear();
      }
      if (!(bPaints & kSkipLastPaint)) sheet->Paint();
      // A printer language without trapping leaves the list empty (and
      // hidden): the stored level, shown nowhere, is kept as it is.
      const bool bTrappingListed = SendDlgItemMessageW(h, kTrappingList, CB_GETCOUNT, 0, 0) > 0;
      tab->DeActivate(0);
      {
        // Leaving writes a quality of the table and, where the list offers
        // levels, a trapping level of the list.
        const auto* pLeft = reinterpret_cast<PDMAIN*>(pd->GetMainPrivateData());
        if (tab->IsInitialized() && (pLeft->dwQualityMode < 0 || pLeft->dwQualityMode > 3)) std::abort();
        if (bTrapping % 6 < 5 && bTrappingListed && tab->Editable() && pLeft->Trapping.wLevel > 4) std::abort();
      }
      tab->GetSettingNodes();
      CheckMainHeader(pd);
      const auto* pMain = reinterpret_cast<PDMAIN*>(pd->GetMainPrivateData());
      // A page that may not be changed keeps the colour mode; one that may
      // writes only the modes its buttons offer.
      const WORD mode = pMain->Color.wColorMode & 7u;
      const bool bDual = mode == 5 && (pd->GetModelHeader() != nullptr) && pd->GetPrinterSetup() &&
                         pd->GetPrinterSetup()->bPdlId <= 1;
      if (mode != wModeBefore && (!tab->Editable() || (mode != 0 && mode != 2 && mode != 4 && !bDual))) std::abort();
      // Dual colour always carries colours of its list.
      if (mode == 5 && mode != wModeBefore && imaging::DualColorPlanePosition(pMain->dwDualColor) < 0) std::abort();
      if (!(bPaints & kSkipReentry)) {
        tab->DevModeChanged(pd);
        tab->Activate(0);
        tab->DeActivate(0);
        CheckMainHeader(pd);
      }
    }
  }
  sheet->EndInput();
  return 0;
}
