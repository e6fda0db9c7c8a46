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
//
// The page is kept for the process: one for each of the last few set-ups
// (the write permission, the language, the page mode, the model's header
// words, tray and unit fields and the setup record's words, all a page sets
// itself up from), built when an input of a new set-up comes. A kept page
// is kept for the next input only while its switched-off separation group,
// its separation and staple-set radio buttons' check marks, the staple-set
// limit's text, its hidden finishing-edge controls' and its fold lists'
// enabled states and its hover state are as its set-up left them, and its
// typed
// staple-set count and the chosen set size and fold lists' items are, or
// are put back so: the page keeps them from one DEVMODE to the next (the
// hover state is where the pointer left the pictures, which no DEVMODE
// changes; the check marks stay while the group is locked, as does
// whether a radio button the model has no control for is enabled, and the
// limit's text while no tray offers staple sets, a hidden control's
// enabled state, and a fold list's where a fold group is switched on while
// punching, stapling, the edge or a separation is on; the count and the lists' choices stay while their group
// is hidden; the staple and punch groups
// the page gives their state anew at each entry, switched off or not);
// and, on a model with the punch unit, only while its hidden single punch
// choice is enabled and the input's DEVMODE is as an entering's
// constraints and its rotate rule leave it (a new page locks the
// punch group over the DEVMODE it sets itself up from, before its first
// entering, which disables that choice for as long as it stays hidden).
// Before a kept page
// takes the input its setup record and the picture page its panel shows
// are put back as its set-up left them; then it is given the input's
// DEVMODE as a sheet gives one that changed under it (the collection and
// every tab told), and its windows paint whole at the next paint, as a new
// page's. The destination paper is asked for before the steps, on either
// page, so that the DEVMODE's paper fields are as the printer data leaves
// them then, as a new page's set-up leaves them. With ZV_PAGE_FUZZ_CHECK_KEPT=1 (the kept-page
// test) every input runs on a new page and on a kept page that ran the
// input before it first, and both must end showing the same windows and
// DEVMODE; every input of the corpus passes that check after any other. A
// failure found while fuzzing is first run alone, and with the switch on
// when it does not fail alone (ZV_PAGE_FUZZ_PREVIOUS names a file for the
// input run before it, which shows the failure again before it).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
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
#include "uifeat/tab_rules.h"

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

namespace {

// What a page sets itself up from.
struct SetUp {
  bool bWrite = false;
  WORD wLanguage = 0x0409;
  BYTE bPageMode = 0;
  // The header's flag words (184 to 218, then 302), the trays' words and
  // the units' bytes, in the order they are written.
  std::vector<BYTE> header, trays, units;
  DWORD dwOptionFlags = 0, dwAdminFlags = 0, dwInstalledOptions = 0;
  BYTE bPdlId = 0;
  std::string Key() const {
    std::string k;
    k += static_cast<char>((bWrite ? 1 : 0) | (bPageMode ? 2 : 0));
    k.append(reinterpret_cast<const char*>(&wLanguage), sizeof(wLanguage));
    for (DWORD v : {dwOptionFlags, dwAdminFlags, dwInstalledOptions, static_cast<DWORD>(bPdlId),
                    static_cast<DWORD>(header.size()), static_cast<DWORD>(trays.size()),
                    static_cast<DWORD>(units.size())})
      k.append(reinterpret_cast<const char*>(&v), 4);
    for (const auto* v : {&header, &trays, &units}) k.append(v->begin(), v->end());
    return k;
  }
  // The model, its records and the setup record into a new page's printer
  // data; false when the model cannot be read.
  bool ApplyTo(uifeatfuzz::SetUpKeepingPrinterData* pd) const {
    pd->bWrite = bWrite;
    pd->wLanguage = wLanguage;
    std::vector<BYTE> image = DemoModel();
    auto* h = reinterpret_cast<ModelDataRecord*>(image.data());
    if (image.size() < 304 || image.size() < MD_MODEL_HEADER_SIZE || h->wSection != MD_SECTION_HEADER ||
        header.size() != 38)
      return false;
    std::memcpy(image.data() + 184, header.data(), 36);
    std::memcpy(image.data() + 302, header.data() + 36, 2);
    if (!pd->SetModelDataForTest(image.data(), static_cast<DWORD>(image.size()))) return false;
    size_t at = 0;
    for (WORD i = 0; at + 6 <= trays.size(); ++i, at += 6) {
      BYTE* r = reinterpret_cast<BYTE*>(pd->GetMDRecord(6, i));
      if (!r) return false;
      for (DWORD k = 0; k < 3; ++k) std::memcpy(r + 14 + 2 * k, &trays[at + 2 * k], 2);
    }
    at = 0;
    for (WORD i = 0; at + 24 <= units.size(); ++i, at += 24) {
      BYTE* r = reinterpret_cast<BYTE*>(pd->GetMDRecord(16, i));
      if (!r) return false;
      std::memcpy(r + 12, &units[at], 24);
    }
    uifeatfuzz::ResetSetup(pd);
    pd->setup.dwOptionFlags = dwOptionFlags;
    pd->setup.sAdminFlags.dwFlags = dwAdminFlags;
    pd->setup.bPdlId = bPdlId;
    pd->setup.dwInstalledOptions = dwInstalledOptions;
    return true;
  }
};

// The rest of an input: its DEVMODE and steps.
struct Steps {
  BYTE bChoices = 0, bPaints = 0, bReason = 0, bItem = 0;
  std::string typed;
  std::vector<BYTE> commands;
  std::vector<BYTE> devmode;
};

// The demo model's tray and unit record counts (as the page reads them, at
// most 8 and 4), found once.
void RecordCounts(WORD* pTrays, WORD* pUnits) {
  static const std::pair<WORD, WORD> counts = [] {
    uifeatfuzz::PageFuzzPrinterData pd;
    const std::vector<BYTE>& demo = DemoModel();
    if (demo.empty() || !pd.SetModelDataForTest(demo.data(), static_cast<DWORD>(demo.size())))
      return std::pair<WORD, WORD>{0, 0};
    WORD t = 0, u = 0;
    while (t < pd.GetMDRecordCount(6) && t < 8 && pd.GetMDRecord(6, t)) ++t;
    while (u < pd.GetMDRecordCount(16) && u < 4 && pd.GetMDRecord(16, u)) ++u;
    return std::pair<WORD, WORD>{t, u};
  }();
  *pTrays = counts.first;
  *pUnits = counts.second;
}

void Parse(const uint8_t* data, size_t size, SetUp* s, Steps* r) {
  const uint8_t* p = data;
  size_t n = size;
  r->bChoices = Take<BYTE>(p, n);
  r->bPaints = Take<BYTE>(p, n);
  s->bWrite = (r->bChoices & 1u) != 0;
  s->wLanguage = (r->bChoices & 2u) ? 0x0412 : 0x0409;
  s->bPageMode = (r->bChoices & 8u) ? 1 : 0;
  // The header's flag words 184 to 218 and 302 from the input.
  for (int i = 0; i < 19; ++i) {
    const WORD v = Take<WORD>(p, n);
    s->header.insert(s->header.end(), reinterpret_cast<const BYTE*>(&v), reinterpret_cast<const BYTE*>(&v) + 2);
  }
  // The trays' type, unit index and attribute, and the units' finishing
  // bytes.
  WORD wTrays = 0, wUnits = 0;
  RecordCounts(&wTrays, &wUnits);
  for (WORD i = 0; i < wTrays; ++i)
    for (int k = 0; k < 3; ++k) {
      const WORD v = Take<WORD>(p, n);
      s->trays.insert(s->trays.end(), reinterpret_cast<const BYTE*>(&v), reinterpret_cast<const BYTE*>(&v) + 2);
    }
  for (WORD i = 0; i < wUnits; ++i)
    for (int k = 0; k < 24; ++k) s->units.push_back(Take<BYTE>(p, n));
  s->dwOptionFlags = Take<DWORD>(p, n);
  s->dwAdminFlags = Take<DWORD>(p, n);
  s->bPdlId = Take<BYTE>(p, n);
  s->dwInstalledOptions = Take<DWORD>(p, n);
  r->bReason = Take<BYTE>(p, n);
  r->bItem = Take<BYTE>(p, n);
  for (BYTE k = Take<BYTE>(p, n) % 4; k > 0 && n; --k) r->typed.push_back(static_cast<char>(Take<BYTE>(p, n)));
  r->typed = r->typed.substr(0, r->typed.find('\0'));
  // The punch, fold and restore commands, one byte each after their count.
  for (BYTE k = Take<BYTE>(p, n) % 13; k > 0 && n; --k) r->commands.push_back(Take<BYTE>(p, n));
  r->devmode.assign(kDevModeWSize, 0);
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(r->devmode.data());
  pDevMode->dmSize = kDevModeWPublicSize;
  pDevMode->dmDriverExtra = kPrivateAreaSize;
  std::vector<BYTE> area(kPrivateAreaSize, 0);
  size_t used = 0;
  PutBlock(area, used, kBlockIdMain, kMainBlockSize, p, n);
  std::memcpy(r->devmode.data() + kDevModeWPublicSize, area.data(), area.size());
}

// The lists whose choices a page keeps from one DEVMODE to the next.
constexpr INT kKeptLists[] = {finishing::kSetSizeList, finishing::kBiCountList,   finishing::kTriCountList,
                              finishing::kTriOpeningList, finishing::kTriSideList, finishing::kBiSideList};

// The printer data of a kept page, with what of the page its set-up left
// that the page keeps from one DEVMODE to the next (Switches): the whole,
// and the staple-set count's text and the lists' choices apart.
class FuzzPrinterData : public uifeatfuzz::SetUpKeepingPrinterData {
 public:
  std::string left;
  std::string leftCount;
  LRESULT leftChoices[sizeof(kKeptLists) / sizeof(kKeptLists[0])] = {};
  std::string leftMarks, leftEdgeEnabled, leftFoldEnabled;
};

// The separation group's radio buttons, the staple-set radio buttons and
// limit's text: the separation check marks stay while the group is locked,
// a radio button the model has no control for (hidden) keeps whether it is
// enabled, the staple-set radio buttons follow the commands alone, and the
// limit's text stays while no tray offers staple sets.
std::string KeptMarks(const CControlSetFinishing& tab) {
  HWND h = tab.GetPageWindow();
  std::string k;
  for (INT id : {finishing::kNoSeparationRadio, finishing::kOffsetRadio, finishing::kRotateRadio}) {
    HWND c = GetDlgItem(h, id);
    if (!c) continue;
    k += SendMessageW(c, BM_GETCHECK, 0, 0) == BST_CHECKED ? 'x' : 'o';
    if (!(GetWindowLongW(c, GWL_STYLE) & WS_VISIBLE)) k += IsWindowEnabled(c) ? 'e' : 'd';
  }
  // The staple-set radio buttons, checked by the commands alone.
  using namespace finishing;
  for (INT id : {kSetNoneRadio, kSetCountRadio}) k += SendDlgItemMessageW(h, id, BM_GETCHECK, 0, 0) == BST_CHECKED ? 'x' : 'o';
  char text[128] = {};
  GetDlgItemTextA(h, kSetNoneRadio, text, sizeof(text));
  return k + '|' + text;
}

// The finishing-edge group's controls, which an entering hides on a model
// without the unit and which stay enabled or not, hidden, as the settings
// before left them (the check box and the margin-shift button, which the
// hiding disables at every entering, are not among them); a new page's
// entering starts from them as its set-up left them.
constexpr INT kEdgeControls[] = {finishing::kEdgeGroupTitle, finishing::kGroupLine,  finishing::kPicEdge,
                                 finishing::kEdgeListLabel,  finishing::kEdgeList,   finishing::kEdgeSettings};
// The fold groups' lists and labels: a fold group's switching on leaves
// them as they are where punching, stapling, the finishing edge or a
// separation is on, shown or not.
constexpr INT kFoldControls[] = {5144, finishing::kBiCountList, 5437, finishing::kBiSideList, 5147,
                                 finishing::kTriSideList, 5150, finishing::kTriOpeningList, 5149,
                                 finishing::kTriCountList};

std::string EdgeControlsEnabled(const CControlSetFinishing& tab) {
  std::string k;
  for (INT id : kEdgeControls) k += IsWindowEnabled(GetDlgItem(tab.GetPageWindow(), id)) ? 'e' : 'd';
  return k;
}

std::string FoldControlsEnabled(const CControlSetFinishing& tab) {
  std::string k;
  for (INT id : kFoldControls) k += IsWindowEnabled(GetDlgItem(tab.GetPageWindow(), id)) ? 'e' : 'd';
  return k;
}

// The page's switched-off separation group, its hover state, the
// staple-set count typed, the set size and the fold lists' choices: kept
// from one DEVMODE to the next (the separation group switched off stays
// off, its commands ignored, until a rule switches it on again; the count
// and the lists' choices stay while their group is hidden), so a page that
// ends an input with them otherwise than its set-up left them is not kept
// for the next.
std::string Switches(const CControlSetFinishing& tab) {
  std::string k;
  for (bool b : {tab.SortDisabled(), tab.Tracking()}) k += b ? '1' : '0';
  HWND h = tab.GetPageWindow();
  char text[64] = {};
  GetDlgItemTextA(h, finishing::kSetCountEdit, text, sizeof(text));
  k += text;
  using namespace finishing;
  for (INT id : kKeptLists) k += '/' + std::to_string(SendDlgItemMessageW(h, id, CB_GETCURSEL, 0, 0));
  return k;
}

// What Switches keeps apart, as the set-up leaves it.
void KeepChoices(const CControlSetFinishing& tab, FuzzPrinterData* pd) {
  HWND h = tab.GetPageWindow();
  char text[64] = {};
  GetDlgItemTextA(h, finishing::kSetCountEdit, text, sizeof(text));
  pd->leftCount = text;
  for (size_t i = 0; i < sizeof(kKeptLists) / sizeof(kKeptLists[0]); ++i)
    pd->leftChoices[i] = SendDlgItemMessageW(h, kKeptLists[i], CB_GETCURSEL, 0, 0);
  pd->leftMarks = KeptMarks(tab);
  pd->leftEdgeEnabled = EdgeControlsEnabled(tab);
  pd->leftFoldEnabled = FoldControlsEnabled(tab);
  pd->left = Switches(tab);
}

// Whether a kept page can take the next input: its switches as its set-up
// left them, or made so again. The staple-set count an input typed and the
// lists' choices it made are put back as the set-up left them (the count's
// text set as the page's own controls set it, the lists' choices set
// without a notification, as a choice set by a program is), which leaves
// the page as it was when set up: what the count's notification of the
// text set back changes (the staple-set size held, the Default button's
// state) the page works out anew at its next entry. A page whose separation
// group is switched off or whose pictures track the pointer is not kept.
bool SwitchesAsSetUp(const CControlSetFinishing& tab, const FuzzPrinterData& pd) {
  if (Switches(tab) == pd.left) return true;
  if (tab.SortDisabled() != (pd.left[0] == '1') || tab.Tracking() != (pd.left[1] == '1')) return false;
  HWND h = tab.GetPageWindow();
  char text[64] = {};
  GetDlgItemTextA(h, finishing::kSetCountEdit, text, sizeof(text));
  if (pd.leftCount != text) SetDlgItemTextA(h, finishing::kSetCountEdit, pd.leftCount.c_str());
  for (size_t i = 0; i < sizeof(kKeptLists) / sizeof(kKeptLists[0]); ++i)
    if (SendDlgItemMessageW(h, kKeptLists[i], CB_GETCURSEL, 0, 0) != pd.leftChoices[i])
      SendDlgItemMessageW(h, kKeptLists[i], CB_SETCURSEL, static_cast<WPARAM>(pd.leftChoices[i]), 0);
  return Switches(tab) == pd.left;
}

// Whether the separation radio buttons, the staple-set radio buttons and
// limit's text and each hidden finishing-edge control are as the set-up
// left them: a page whose are otherwise is not kept.
bool MarksAsSetUp(const CControlSetFinishing& tab, const FuzzPrinterData& pd) {
  if (KeptMarks(tab) != pd.leftMarks || FoldControlsEnabled(tab) != pd.leftFoldEnabled) return false;
  const std::string enabled = EdgeControlsEnabled(tab);
  for (size_t i = 0; i < sizeof(kEdgeControls) / sizeof(kEdgeControls[0]); ++i) {
    HWND c = GetDlgItem(tab.GetPageWindow(), kEdgeControls[i]);
    if (c && !(GetWindowLongW(c, GWL_STYLE) & WS_VISIBLE) && enabled[i] != pd.leftEdgeEnabled[i]) return false;
  }
  return true;
}

// Whether a kept page's single punch choice can take the input: a new
// page sets itself up over the input's DEVMODE before its first entering
// and locks the punch group there when punching is not possible, which
// disables the hidden single choice; the entering's punch rule sets it
// only while it is shown. So a kept page serves only where its hidden
// single choice is enabled, as a page that never locked it has it, and
// where the set-up sees the settings the entering does: duplex, booklet
// and stapling only where the constraints an entering applies first allow
// them, and rotate only where rotated collation is available (the set-up's
// tray scan takes it away before the entering's scan asks about punching;
// the entering's own scan asks first).
bool SinglePunchChoiceUsable(FuzzPrinterData& pd, const CControlSetFinishing& tab, const std::vector<BYTE>& devmode) {
  // A model without the punch unit never locks the group, and punching is
  // never possible there.
  if (!tab.PunchOffered()) return true;
  HWND c = GetDlgItem(tab.GetPageWindow(), finishing::kPunchRadio5);
  if (c && !(GetWindowLongW(c, GWL_STYLE) & WS_VISIBLE) && !IsWindowEnabled(c)) return false;
  std::vector<BYTE> copy(devmode);
  auto* p = reinterpret_cast<DEVMODEW*>(copy.data());
  PrivateBlockHeader* b = pd.FindMainPrivateData(p);
  if (!b || b->dwSize < sizeof(PDMAIN)) return true;
  auto* m = reinterpret_cast<PDMAIN*>(b);
  auto on = [m] {
    return std::to_string(m->Duplex.wFlags & 1u) + std::to_string(m->Booklet.wFlags & 1u) +
           std::to_string(m->Staple.wStaple & finishing::kStapleOn) +
           std::to_string(m->dwFlags & finishing::kRotateSeparation);
  };
  const std::string before = on();
  tabrules::TabRuleData data;
  data.pPrinterData = &pd;
  data.pDevMode = p;
  data.pMain = m;
  tabrules::ApplyConstraints(data);
  // The set-up's tray scan takes rotate away where rotated collation is not
  // available before the entering's scan asks whether punching is.
  (void)tabrules::IsRotateCollateAvailable(data);
  return on() == before;
}

using Pages = uifeatfuzz::KeptPages<FuzzPrinterData, CControlSetFinishing>;

Pages& KeptPages() {
  static Pages* pages = new Pages(4, 560, 440, 400, finishing::kTabId);
  return *pages;
}

// Runs the steps on the set-up's kept page, or on a new one (bNew or none
// kept); what the windows show and the DEVMODE at the end into pState when
// asked.
void Run(const SetUp& s, const Steps& r, bool bNew, std::string* pState) {
  Pages& pages = KeptPages();
  Pages::Page* page = uifeatfuzz::KeptOrNewSetUpPage(
      pages, s, r.devmode, bNew,
      [&r](Pages::Page& p) {
        return MarksAsSetUp(*p.tab, p.pd) && SinglePunchChoiceUsable(p.pd, *p.tab, r.devmode) &&
               SwitchesAsSetUp(*p.tab, p.pd);
      },
      [](Pages::Page& p) { KeepChoices(*p.tab, &p.pd); });
  if (!page) return;
  FuzzPrinterData* pd = &page->pd;
  // The paper fields of the DEVMODE as the printer data leaves them once
  // the destination paper is asked for, as a new page's set-up asks for it
  // and a DEVMODE from a sheet's pages has them.
  (void)pd->GetDestMediaSize();
  uifeatfuzz::FuzzSheet* sheet = page->sheet;
  CControlSetFinishing* tab = page->tab;
  CMainControlSets& sets = *page->sets;
  const BYTE bChoices = r.bChoices, bPaints = r.bPaints, bReason = r.bReason, bItem = r.bItem;
  const INT nTrays = pd->GetMDRecordCount(6);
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
    SetDlgItemTextA(h, kSetCountEdit, r.typed.c_str());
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
  for (BYTE c : r.commands) {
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
