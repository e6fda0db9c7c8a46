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
//
// The page is kept for the process: one for each of the last few set-ups
// (the write permission, the language, the page mode, the header's flag
// words and the setup record's words, all a page sets itself up from),
// built when an input of a new set-up comes. Before a kept page takes the
// next input its setup record and the picture page its panel shows are put
// back as its set-up left them (the page writes to the record); then it is
// given the input's DEVMODE as a sheet gives one that changed under it (the
// collection and every tab told), and its windows paint whole at the next
// paint, as a new page's. A kept page whose state kept for its life (the
// PDL class it was last entered with, the colour-mode buttons' checks, the
// LeanPrint level list's items and whether it was filled, the CMYK mode
// label, the imaging defaults its set-up applied) would make it end the
// input otherwise than a new page is dropped for a new one (UsableFor).
// With ZV_PAGE_FUZZ_CHECK_KEPT=1 (the kept-page test) every input runs on a
// new page and on a kept page that ran the input before it first, and both
// must end showing the same windows and DEVMODE; every input of the corpus
// passes that check after any other. A failure found while fuzzing is
// first run alone, and with the switch on when it does not fail alone
// (ZV_PAGE_FUZZ_PREVIOUS names a file for the input run before it, which
// shows the failure again before it).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/imaging_bits.h"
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

namespace {

// What a page sets itself up from.
struct SetUp {
  bool bWrite = false;
  WORD wLanguage = 0x0409;
  BYTE bPageMode = 0;
  // The header's flag words 190 to 218.
  DWORD adwHeader[8] = {};
  DWORD dwOptionFlags = 0, dwAdminFlags = 0;
  BYTE bPdlId = 0;
  std::string Key() const {
    std::string k;
    k += static_cast<char>((bWrite ? 1 : 0) | (bPageMode ? 2 : 0));
    k.append(reinterpret_cast<const char*>(&wLanguage), sizeof(wLanguage));
    k.append(reinterpret_cast<const char*>(adwHeader), sizeof(adwHeader));
    for (DWORD v : {dwOptionFlags, dwAdminFlags, static_cast<DWORD>(bPdlId)})
      k.append(reinterpret_cast<const char*>(&v), 4);
    return k;
  }
  // The model and the setup record into a new page's printer data; false
  // when the model cannot be read.
  bool ApplyTo(uifeatfuzz::SetUpKeepingPrinterData* pd) const {
    pd->bWrite = bWrite;
    pd->wLanguage = wLanguage;
    std::vector<BYTE> image = DemoModel();
    auto* h = reinterpret_cast<ModelDataRecord*>(image.data());
    if (image.size() < MD_MODEL_HEADER_SIZE || h->wSection != MD_SECTION_HEADER) return false;
    std::memcpy(image.data() + 190, adwHeader, sizeof(adwHeader));
    if (!pd->SetModelDataForTest(image.data(), static_cast<DWORD>(image.size()))) return false;
    uifeatfuzz::ResetSetup(pd);
    pd->setup.dwOptionFlags = dwOptionFlags;
    pd->setup.sAdminFlags.dwFlags = dwAdminFlags;
    pd->setup.bPdlId = bPdlId;
    return true;
  }
};

// The rest of an input: its DEVMODE and steps.
struct Steps {
  BYTE bPaints = 0, bClicks = 0, bClicks2 = 0, bTrapping = 0, bMouse = 0, bItem = 0, bLists = 0;
  BYTE bQualityPos = 0, bReproPos = 0;
  std::vector<BYTE> devmode;
};

void Parse(const uint8_t* data, size_t size, SetUp* s, Steps* r) {
  const uint8_t* p = data;
  size_t n = size;
  const BYTE bChoices = Take<BYTE>(p, n);
  r->bPaints = Take<BYTE>(p, n);
  s->bWrite = (bChoices & 1u) != 0;
  s->wLanguage = (bChoices & 2u) ? 0x0401 : 0x0409;
  s->bPageMode = (bChoices & 8u) ? 1 : 0;
  for (DWORD& v : s->adwHeader) v = Take<DWORD>(p, n);
  s->dwOptionFlags = Take<DWORD>(p, n);
  s->dwAdminFlags = Take<DWORD>(p, n);
  s->bPdlId = Take<BYTE>(p, n);
  r->bClicks = Take<BYTE>(p, n);
  r->bClicks2 = Take<BYTE>(p, n);
  r->bTrapping = Take<BYTE>(p, n);
  r->devmode.assign(kDevModeWSize, 0);
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(r->devmode.data());
  pDevMode->dmSize = kDevModeWPublicSize;
  pDevMode->dmDriverExtra = kPrivateAreaSize;
  std::vector<BYTE> area(kPrivateAreaSize, 0);
  size_t used = 0;
  PutBlock(area, used, kBlockIdMain, kMainBlockSize, p, n);
  std::memcpy(r->devmode.data() + kDevModeWPublicSize, area.data(), area.size());
  // The mouse over the pictures and the owner-drawn level list (the last
  // bytes: older inputs read them as zero).
  r->bMouse = Take<BYTE>(p, n);
  r->bItem = Take<BYTE>(p, n);
  // The lists chosen by position and the Default button (later bytes still:
  // older inputs read them as zero).
  r->bLists = Take<BYTE>(p, n);
  r->bQualityPos = Take<BYTE>(p, n);
  r->bReproPos = Take<BYTE>(p, n);
}

// A kept page's printer data, with what a new page of its set-up started
// with of the state the page keeps for its life.
struct ImagingPrinterData : uifeatfuzz::SetUpKeepingPrinterData {
  // The PDL class of the previous entering as the set-up left it.
  BYTE bSetUpPrevPdl = 0;
};

using Pages = uifeatfuzz::KeptPages<ImagingPrinterData, CControlSetImagingv2>;

// What a new page notes of its set-up.
void KeepSetUpState(Pages::Page& p) { p.pd.bSetUpPrevPdl = p.tab->PreviousPdlClass(); }

// Whether a kept page can take an input (its DEVMODE, and whether the page
// may write) as a new page of its set-up over it. What the page keeps for
// its life on purpose:
// - the PDL class it was last entered with: entering with another takes the
//   new class's quality defaults. The panel's paint sets the setup record's
//   class to 0 under setup bit 18, which a sheet keeps, so a page entered
//   after that paint holds 0 where a new page over the record holds the
//   record's class;
// - the colour-mode buttons' checks: a colour mode other than full colour,
//   black and white, auto colour or dual colour (where the model offers it)
//   checks none of them and leaves them as they were, unchecked on a new
//   page;
// - the LeanPrint level list's items: disabling the list empties it only
//   where the page may write and the policy leaves LeanPrint free, and a new
//   page's list is empty until filled;
// - whether that list was filled before: only the first filling selects the
//   first item for a custom level above the list's (pdMain +550 above 5);
// - the CMYK mode label: the set-up disables it without the model's CMYK
//   processing or for XPS, and only the set-up does; full colour or auto
//   colour under the TPDL enables it;
// - the imaging defaults its set-up applied under setup bit 18: a new page
//   is entered with their quality kind in pdMain, a kept page with the
//   DEVMODE's. An entering with another PDL class takes the default quality
//   again before it applies those defaults, and without stored default
//   settings (or under the LeanPrint policy) that keeps the kind it was
//   entered with, which decides the LeanPrint level list and the quality
//   list. Whether the class changes at the entering depends on the DEVMODE,
//   so no kept page of such a set-up is used.
bool UsableFor(Pages::Page& p, const std::vector<BYTE>& devmode, const SetUp& s) {
  const bool bWrite = s.bWrite;
  const BYTE bPdl = s.bPdlId;
  if (p.tab->PreviousPdlClass() != p.pd.bSetUpPrevPdl) return false;
  HWND h = p.tab->GetPageWindow();
  if (!h || devmode.size() < kDevModeWPublicSize + sizeof(PDMAIN)) return false;
  PDMAIN m;
  std::memcpy(&m, devmode.data() + kDevModeWPublicSize, sizeof(m));
  const WORD mode = m.Color.wColorMode & 7u;
  const ModelDataRecord* pHeader = p.pd.GetModelHeader();
  const bool bDualOffered = pHeader && ModelHeader(pHeader).Has(model_header::kDualColor);
  const bool bModeChecks = mode == imaging::kFullColor || mode == imaging::kBlackAndWhite ||
                           mode == imaging::kAutoColor || (mode == imaging::kDualColor && bDualOffered);
  if (!bModeChecks)
    for (INT id : {imaging::kColorButton, imaging::kMonoButton, imaging::kAutoColorButton, imaging::kDualColorButton})
      if (SendDlgItemMessageW(h, id, BM_GETCHECK, 0, 0) != BST_UNCHECKED) return false;
  const bool bCmykOffered = pHeader && ModelHeader(pHeader).Has(model_header::kCmykProcessing) && bPdl != 11;
  if (!bCmykOffered && IsWindowEnabled(GetDlgItem(h, imaging::kCmykLabel))) return false;
  if (m.LeanPrint.bLevel > 5 && p.tab->LevelListFilled()) return false;
  if (s.dwAdminFlags & imaging::bits::kSettingsLock) return false;
  const bool bListKept = !bWrite || (m.Vqpm.dwPolicyFlags & imaging::bits::kPolicyLeanPrint);
  if (bListKept && SendDlgItemMessageW(h, imaging::kLeanPrintLevelList, CB_GETCOUNT, 0, 0) > 0) return false;
  return true;
}

Pages& KeptPages() {
  static Pages* pages = new Pages(4, 560, 440, 400, imaging::kTabId);
  return *pages;
}

// Runs the steps on the set-up's kept page, or on a new one (bNew or none
// kept); what the windows show and the DEVMODE at the end into pState when
// asked.
void Run(const SetUp& s, const Steps& r, bool bNew, std::string* pState) {
  Pages& pages = KeptPages();
  Pages::Page* page = uifeatfuzz::KeptOrNewSetUpPage(
      pages, s, r.devmode, bNew, [&](Pages::Page& p) { return UsableFor(p, r.devmode, s); }, KeepSetUpState);
  if (!page) return;
  ImagingPrinterData* pd = &page->pd;
  uifeatfuzz::FuzzSheet* sheet = page->sheet;
  CControlSetImagingv2* tab = page->tab;
  const BYTE bPaints = r.bPaints, bClicks = r.bClicks, bClicks2 = r.bClicks2, bTrapping = r.bTrapping;
  const BYTE bMouse = r.bMouse, bItem = r.bItem, bLists = r.bLists;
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
  if (bLists & 1u) choose(kQualityList, r.bQualityPos, kQualityCustom);
  if (bLists & 2u) choose(kColorReproList, r.bReproPos, kColorCorrectionIndex);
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
  if (pState) *pState = uifeatfuzz::DescribeState(sheet->Sheet(), pd);
  pages.EndInput(page);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetUp s;
  Steps r;
  Parse(data, size, &s, &r);
  uifeatfuzz::RunKeptInput(s, r, Run, [&s] { KeptPages().DropKey(s.Key()); }, data, size);
  return 0;
}
