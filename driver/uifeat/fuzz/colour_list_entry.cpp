// The Imaging page's colour-list entry over stored values of any shape: the
// colour list (either set of value names, in printer data or a client's
// per-user values) and "ZVColorData2". The page is entered with a list id
// of the input in pdMain, every item of the colour-settings list that opens
// no dialog is chosen, the list's drop-down opened and closed without a
// choice, and the page painted and left (painted also once entered where
// the paint byte asks, and not before it is left where that byte says so).
// An entry copied into pdMain never exceeds the entry record, and
// "ZVColorData2" is written only over a value read whole of 8 to 1728
// bytes, at its own size, with its first two words cleared and the rest
// kept.
//
// Input: one byte of switches (bit 0 a client, bit 1 the older names, bit 2
// no check value, bit 3 the page may be changed, bit 4 black and white, bit
// 5 a client's list in its per-user values), the paint byte (bit 0 a paint
// once the page is entered, bit 1 no paint before the page is left), the
// check value, the count and the list id (32 bits each), the list's length
// (16 bits) and bytes, then the bytes of "ZVColorData2" (the rest).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "framework/color_list_record.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/private_block.h"
#include "fuzz_input.h"
#include "fuzz_page.h"
#include "imaging/imaging_tab.h"
#include "platform/msgbox.h"
#include "platform/ui_calllog.h"
#include "platform/winuser_controls.h"
#include "tests/recording_ui_manager.h"
#include "uifeat/main_control_sets.h"

namespace {

using uifeatfuzz::DemoModel;
using uifeatfuzz::Take;
using uifeatfuzz::TakeBytes;

constexpr char kColorData[] = "ZVColorData2";
constexpr DWORD kColorDataMax = 1728;

// Printer data whose printer values and per-user values are the input's.
class ValuesPrinterData : public uifeatfuzz::KeptPagePrinterData {
 public:
  std::map<std::string, std::vector<BYTE>> printer;
  bool bClient = false;
  int colorDataWrites = 0;
  bool IsThisClient() override { return bClient; }
  bool GetPrinterRegData(LPCSTR pszName, LPVOID pData, LPDWORD pcb) override { return Read(printer, pszName, pData, pcb); }
  bool SetPrinterRegData(LPCSTR pszName, DWORD, LPCVOID pData, DWORD cb) override {
    return Write(printer, pszName, pData, cb);
  }
  bool GetUserReg(LPCSTR pszName, LPVOID pData, LPDWORD pcb) override { return Read(user, pszName, pData, pcb); }
  bool SetUserReg(LPCSTR pszName, LPCVOID pData, DWORD, DWORD cb) override { return Write(user, pszName, pData, cb); }

 private:
  static bool Read(const std::map<std::string, std::vector<BYTE>>& m, LPCSTR pszName, LPVOID pData, LPDWORD pcb) {
    const auto it = pszName ? m.find(pszName) : m.end();
    if (it == m.end() || !pcb) return false;
    const DWORD cb = static_cast<DWORD>(it->second.size());
    if (pData && *pcb < cb) {
      *pcb = cb;
      return false;
    }
    if (pData && cb) std::memcpy(pData, it->second.data(), cb);
    *pcb = cb;
    return true;
  }
  bool Write(std::map<std::string, std::vector<BYTE>>& m, LPCSTR pszName, LPCVOID pData, DWORD cb) {
    if (!pszName || (!pData && cb)) return false;
    if (std::strcmp(pszName, kColorData) == 0) ++colorDataWrites;
    const BYTE* b = static_cast<const BYTE*>(pData);
    m[pszName].assign(b, b + cb);
    return true;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  uifeatfuzz::UsePageFuzzerDefaults(argc, argv);
  uifeatfuzz::MeasureDialogUnits();
  return 0;
}

namespace {

// What a page sets itself up from: whether it runs on a client and may be
// changed (the setup record, the model and the page mode are the same for
// every input), and whether the DEVMODE is black and white. A page kept
// over inputs in black and white ends as a new page does (its option rows
// are placed from where its set-up left them each time it is entered);
// keeping such pages apart from those in colour still has pages set up
// over inputs of either kind (eight set-ups for the four kept pages), which
// covers more than one page for both.
struct SetUp {
  bool bClient = false, bWrite = false, bMono = false;
  std::string Key() const {
    return std::string(1, bClient ? 'c' : 's') + (bWrite ? 'w' : 'r') + (bMono ? 'm' : '-');
  }
};

// The rest of an input: the stored values, the DEVMODE's words and the
// paints.
struct Steps {
  BYTE bSwitches = 0, bPaints = 0;
  DWORD dwCheck = 0, dwCount = 0;
  INT nId = 0;
  std::vector<uint8_t> list, colorData;
};

void Parse(const uint8_t* data, size_t size, SetUp* s, Steps* r) {
  const uint8_t* p = data;
  size_t n = size;
  r->bSwitches = Take<BYTE>(p, n);
  r->bPaints = Take<BYTE>(p, n);
  r->dwCheck = Take<DWORD>(p, n);
  r->dwCount = Take<DWORD>(p, n);
  r->nId = Take<INT>(p, n);
  r->list = TakeBytes(p, n, Take<WORD>(p, n));
  r->colorData = TakeBytes(p, n, n);
  s->bClient = (r->bSwitches & 1u) != 0;
  s->bWrite = (r->bSwitches & 8u) != 0;
  s->bMono = (r->bSwitches & 16u) != 0;
}

// The input's stored values, in place of the previous input's.
void PutValues(ValuesPrinterData* pd, const Steps& r) {
  pd->printer.clear();
  pd->user.clear();
  pd->colorDataWrites = 0;
  const bool bOlder = (r.bSwitches & 2u) != 0;
  auto& values = pd->bClient && (r.bSwitches & 32u) ? pd->user : pd->printer;
  auto put = [&](const char* name, const void* v, size_t cb) {
    values[name].assign(static_cast<const BYTE*>(v), static_cast<const BYTE*>(v) + cb);
  };
  if (!(r.bSwitches & 4u)) put(bOlder ? kLegacyColorListCheckName : kColorListCheckName, &r.dwCheck, 4);
  put(bOlder ? kLegacyColorListLengthName : kColorListLengthName, &r.dwCount, 4);
  put(bOlder ? kLegacyColorListName : kColorListName, r.list.data(), r.list.size());
  auto& colorValues = pd->bClient ? pd->user : pd->printer;
  colorValues[kColorData].assign(r.colorData.begin(), r.colorData.end());
}

std::vector<BYTE> MakeDevMode(const Steps& r) {
  std::vector<BYTE> devmode(kDevModeWSize, 0);
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
  pDevMode->dmSize = kDevModeWPublicSize;
  pDevMode->dmDriverExtra = kPrivateAreaSize;
  const PrivateBlockHeader h{kPrivateBlockSignature, kBlockIdMain, 0, kPrivateBlockVersion, 0, kMainBlockSize};
  std::memcpy(devmode.data() + kDevModeWPublicSize, &h, sizeof(h));
  auto* pStart = reinterpret_cast<PDMAIN*>(devmode.data() + kDevModeWPublicSize);
  pStart->ColorAdj.nCustomId = r.nId;
  pStart->Color.wColorMode = (r.bSwitches & 16u) ? 2 : 0;
  pStart->Color.dwColorCorrection = 1;
  return devmode;
}

using Pages = uifeatfuzz::KeptPages<ValuesPrinterData, CControlSetImagingv2>;

Pages& KeptPages() {
  static Pages* pages = new Pages(4, 560, 440, 400, imaging::kTabId);
  return *pages;
}

// Runs the steps on the set-up's kept page, or on a new one (bNew or none
// kept); what the windows show and the DEVMODE at the end into pState when
// asked.
void Run(const SetUp& s, const Steps& r, bool bNew, std::string* pState) {
  Pages& pages = KeptPages();
  const std::vector<BYTE> devmode = MakeDevMode(r);
  Pages::Page* page = pages.Kept(s.Key(), bNew);
  if (page) {
    PutValues(&page->pd, r);
    if (!pages.Renew(page, devmode)) {
      pages.Drop(page);
      page = nullptr;
    }
  }
  zv::msgbox::Clear();
  if (!page) {
    page = pages.Make(s.Key());
    ValuesPrinterData* pd = &page->pd;
    const std::vector<BYTE>& demo = DemoModel();
    if (demo.empty() || !pd->SetModelDataForTest(demo.data(), static_cast<DWORD>(demo.size()))) std::abort();
    pd->bClient = s.bClient;
    pd->bWrite = s.bWrite;
    uifeatfuzz::ResetSetup(pd);
    PutValues(pd, r);
    page->manager.bPageMode = 1;
    if (!pd->SetCurrentDevModeWForTest(devmode.data(), devmode.size()) || !pd->GetMainPrivateData()) {
      pages.Drop(page);
      return;
    }
    if (!pages.ShowNew(page, devmode)) return;
  }
  ValuesPrinterData* pd = &page->pd;
  uifeatfuzz::FuzzSheet* sheet = page->sheet;
  CControlSetImagingv2* tab = page->tab;
  const BYTE bPaints = r.bPaints;
  tab->Activate(0);
  HWND hw = tab->GetPageWindow();
  sheet->PaintIf(bPaints, 0);
  HWND hList = GetDlgItem(hw, imaging::kColorSettingsList);
  auto notify = [&](WORD code) {
    SendMessageW(hw, WM_COMMAND, MAKEWPARAM(imaging::kColorSettingsList, code), reinterpret_cast<LPARAM>(hList));
  };
  // The drop-down opened and closed without a choice.
  notify(CBN_DROPDOWN);
  notify(CBN_CLOSEUP);
  const LRESULT count = hList ? SendMessageW(hList, CB_GETCOUNT, 0, 0) : 0;
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT item = SendMessageW(hList, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
    if (item == 4 || item == 5) continue;  // these open the colour dialogs
    SendMessageW(hList, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    notify(CBN_SELCHANGE);
    const auto* m = reinterpret_cast<const PDMAIN*>(pd->GetMainPrivateData());
    if (!m) std::abort();
  }
  if (!(bPaints & 2u)) sheet->Paint();
  tab->DeActivate(0);
  uifeatfuzz::CheckMainHeader(pd);
  // "ZVColorData2": rewritten only over a value read whole and holding both
  // words, at its own size, the first two words cleared and the rest kept.
  const auto& colorValues = pd->bClient ? pd->user : pd->printer;
  const auto it = colorValues.find(kColorData);
  if (it == colorValues.end()) std::abort();
  const std::vector<BYTE>& after = it->second;
  const std::vector<uint8_t>& colorData = r.colorData;
  if (pd->colorDataWrites > 0) {
    if (colorData.size() < 8 || colorData.size() > kColorDataMax || after.size() != colorData.size()) std::abort();
    for (size_t i = 0; i < 8; ++i)
      if (after[i] != 0) std::abort();
    if (std::memcmp(after.data() + 8, colorData.data() + 8, after.size() - 8) != 0) std::abort();
  } else if (after != std::vector<BYTE>(colorData.begin(), colorData.end())) {
    std::abort();
  }
  if (pState) *pState = uifeatfuzz::DescribeState(sheet->Sheet(), pd);
  // The input's stored values go with it (the per-user ones as the page is
  // left for the next input).
  pd->printer.clear();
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
