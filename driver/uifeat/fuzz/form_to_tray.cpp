// The form-to-tray dialog over arbitrary stored values and model sources:
// the demo model with the header's custom-size flag, the paper-source
// records' kind, size mask, limits and custom flag and the entry codes'
// source masks from the input, an arbitrary "JtFormToTray", "JtCPSCount" and
// "JtCPSData" (per user or in the printer data, narrow or wide), and the
// installed code of the setup. The dialog is opened, sources are chosen in
// its tree and forms in its list as the input says, each label is asked
// for, and it is closed by OK or Cancel. Nothing may misbehave; what OK
// wrote is one 4-byte entry per listed source, in record order, none of
// them the unlisted source's, and a form chosen in the list is one the
// dialog offered (at most the paper sizes and 20 custom sizes).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/custom_paper_list.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/private_block.h"
#include "fuzz_input.h"
#include "fuzz_page.h"
#include "platform/commctrl_treeview.h"
#include "platform/msgbox.h"
#include "platform/ui_test.h"
#include "platform/winuser_listbox.h"
#include "uifeat/form_assign_dlg.h"
#include "uifeat/main_control_sets.h"

namespace {

using uifeatfuzz::PutBlock;
using uifeatfuzz::Take;
using uifeatfuzz::TakeBytes;
template <typename T>
void Put(ModelDataRecord* r, DWORD offset, T value) {
  uifeatfuzz::PutRecordField(r, offset, value);
}

void Check(bool b) {
  if (!b) std::abort();
}

class FormFuzzPrinterData : public uifeatfuzz::PageFuzzPrinterData {
 public:
  std::map<std::string, std::vector<BYTE>> values, userValues;
  bool bClient = false;
  static bool Read(const std::map<std::string, std::vector<BYTE>>& from, LPCSTR name, LPVOID pData, LPDWORD pcb) {
    auto it = from.find(name);
    const DWORD cbHave = pcb ? *pcb : 0;
    if (pcb) *pcb = it == from.end() ? 0 : static_cast<DWORD>(it->second.size());
    if (it == from.end() || !pData || cbHave < it->second.size()) return false;
    if (!it->second.empty()) std::memcpy(pData, it->second.data(), it->second.size());
    return true;
  }
  bool GetPrinterRegData(LPCSTR name, LPVOID pData, LPDWORD pcb) override { return Read(values, name, pData, pcb); }
  bool GetUserReg(LPCSTR name, LPVOID pData, LPDWORD pcb) override { return Read(userValues, name, pData, pcb); }
  bool SetPrinterRegData(LPCSTR name, DWORD, LPCVOID pData, DWORD cb) override {
    const auto* b = static_cast<const BYTE*>(pData);
    values[name].assign(b, b + (b ? cb : 0));
    return true;
  }
  bool IsThisClient() override { return bClient; }
};


std::function<void(HWND)>* g_script = nullptr;
constexpr UINT kRunScript = WM_APP + 0x46;
LRESULT OwnerProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == kRunScript) {
    HWND dlg = zv::ui::Active();
    if (g_script && dlg && dlg != h) (*g_script)(dlg);
    if (dlg && dlg != h && IsWindow(dlg)) PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0);
    return 0;
  }
  return DefWindowProcW(h, msg, w, l);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  uifeatfuzz::MeasureDialogUnits();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FormFuzzPrinterData* pd = new FormFuzzPrinterData;
  const uint8_t* p = data;
  size_t n = size;
  const std::vector<BYTE>& demo = uifeatfuzz::DemoModel();
  if (demo.empty()) return 0;
  const BYTE bFlags = Take<BYTE>(p, n);
  std::vector<BYTE> image = demo;
  if (image.size() < MD_MODEL_HEADER_SIZE) return 0;
  {
    DWORD w190 = 0;
    std::memcpy(&w190, image.data() + 190, 4);
    w190 = (bFlags & 1u) ? (w190 | 4u) : (w190 & ~4u);
    std::memcpy(image.data() + 190, &w190, 4);
  }
  pd->wLanguage = (bFlags & 4u) ? 0x042A : 0x0409;
  if (!pd->SetModelDataForTest(image.data(), static_cast<DWORD>(image.size()))) return 0;
  const INT nSources = pd->GetMDRecordCount(MD_SECTION_PAPER_SOURCE);
  // Eight source slots and four entry-code slots, used as far as the model
  // has records.
  for (INT i = 0; i < 8; ++i) {
    ModelDataRecord* r = i < nSources ? pd->GetMDRecord(MD_SECTION_PAPER_SOURCE, static_cast<WORD>(i)) : nullptr;
    const BYTE bKind = Take<BYTE>(p, n);
    // Mostly the model's own kinds; now and then one of the input's.
    if (bKind & 0x80u) Put<WORD>(r, offsetof(MDPaperSourceRecord, wValueId), bKind & 0x7Fu);
    Put<ULONGLONG>(r, offsetof(MDPaperSourceRecord, qwMediaSizes), Take<ULONGLONG>(p, n));
    for (DWORD off = offsetof(MDPaperSourceRecord, sMaxLength); off <= offsetof(MDPaperSourceRecord, sMinWidth); off += 2)
      Put<WORD>(r, off, Take<WORD>(p, n));
    Put<BYTE>(r, offsetof(MDPaperSourceRecord, bCustomPaper), Take<BYTE>(p, n));
  }
  const INT nCodes = pd->GetMDRecordCount(MD_SECTION_ENTRY_CODE);
  for (INT i = 0; i < 4; ++i) {
    const DWORD dwMask = Take<DWORD>(p, n);
    if (i < nCodes)
      Put<DWORD>(pd->GetMDRecord(MD_SECTION_ENTRY_CODE, static_cast<WORD>(i)), offsetof(MDEntryCodeRecord, dwInputCode),
                 dwMask);
  }
  uifeatfuzz::ResetSetup(pd);
  pd->setup.dwInstalledOptions = Take<DWORD>(p, n);

  pd->values.clear();
  pd->userValues.clear();
  pd->bClient = (bFlags & 8u) != 0;
  auto& cps = (bFlags & 0x10u) ? pd->userValues : pd->values;
  const DWORD dwCount = Take<BYTE>(p, n) % 24;
  cps[kCustomPaperCountValue].assign(reinterpret_cast<const BYTE*>(&dwCount),
                                     reinterpret_cast<const BYTE*>(&dwCount) + 4);
  cps[kCustomPaperDataValue] = TakeBytes(p, n, Take<WORD>(p, n) % 2048);
  if (!(bFlags & 0x20u)) pd->values[formassign::kValueName] = TakeBytes(p, n, Take<BYTE>(p, n));

  std::vector<BYTE> devmode(kDevModeWSize, 0);
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
  pDevMode->dmSize = kDevModeWPublicSize;
  pDevMode->dmDriverExtra = kPrivateAreaSize;
  std::vector<BYTE> area(kPrivateAreaSize, 0);
  size_t used = 0;
  const uint8_t* pNone = nullptr;
  size_t nNone = 0;
  PutBlock(area, used, kBlockIdMain, kMainBlockSize, pNone, nNone);
  std::memcpy(devmode.data() + kDevModeWPublicSize, area.data(), area.size());
  if (!pd->SetCurrentDevModeWForTest(devmode.data(), devmode.size())) return 0;
  auto* pMain = reinterpret_cast<PDMAIN*>(pd->GetMainPrivateData());
  if (!pMain) return 0;
  if (bFlags & 2u) pMain->CustomPaper.dwUnit |= 1u << 4;
  pMain->bCustomSizesPerUser = (bFlags & 0x10u) ? 1 : 0;

  // The rest: what the user does, a byte an act.
  const std::vector<BYTE> acts = TakeBytes(p, n, 16);
  const bool bOk = (bFlags & 0x40u) != 0;

  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &OwnerProc;
    wc.lpszClassName = u"ZvFormFuzzOwner";
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
  HWND hOwner = CreateWindowExW(0, u"ZvFormFuzzOwner", u"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                                nullptr, nullptr);
  std::vector<WORD> chosen;  // forms chosen in the list
  std::function<void(HWND)> script = [&](HWND dlg) {
    HWND tree = GetDlgItem(dlg, formassign::kSourceTree);
    HWND list = GetDlgItem(dlg, formassign::kFormList);
    std::vector<HTREEITEM> items;
    for (auto h = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)); h && items.size() < 64;
         h = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(h))))
      items.push_back(h);
    for (BYTE a : acts) {
      if (!(a & 0x80u) && !items.empty()) {
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(items[a % items.size()]));
      } else {
        const LRESULT c = SendMessageW(list, LB_GETCOUNT, 0, 0);
        if (c <= 0) continue;
        SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>((a & 0x7Fu) % c), 0);
        chosen.push_back(LOWORD(static_cast<DWORD_PTR>(SendMessageW(list, LB_GETITEMDATA, (a & 0x7Fu) % c, 0))));
        SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(formassign::kFormList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
      }
      // Each label, as the tree asks for it (a short buffer now and then).
      for (HTREEITEM h : items) {
        WCHAR text[64] = {};
        TVITEMW it{};
        it.mask = TVIF_TEXT;
        it.hItem = h;
        it.pszText = text;
        it.cchTextMax = (a & 1u) ? 3 : 64;
        SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it));
        Check(std::char_traits<char16_t>::length(text) < static_cast<size_t>(it.cchTextMax));
      }
    }
    SendMessageW(dlg, WM_COMMAND, bOk ? IDOK : IDCANCEL, 0);
  };
  g_script = &script;
  const std::vector<BYTE> before = pd->values.count(formassign::kValueName) ? pd->values[formassign::kValueName]
                                                                            : std::vector<BYTE>{};
  const bool bHadValue = pd->values.count(formassign::kValueName) != 0;
  zv::msgbox::Clear();
  {
    CMainControlSets sets(nullptr);
    sets.SetPrinterData(pd);
    sets.SetModuleIndex(1);
    PostMessageW(hOwner, kRunScript, 0, 0);
    CFormAssignDlg dlg;
    const INT_PTR r = dlg.DoModal(hOwner, pMain, &sets);
    Check(r == IDOK || r == 0);
  }
  g_script = nullptr;
  DestroyWindow(hOwner);
  zv::ui::PumpUntilIdle();

  const bool bHasValue = pd->values.count(formassign::kValueName) != 0;
  if (!bOk) {
    Check(bHasValue == bHadValue && (!bHasValue || pd->values[formassign::kValueName] == before));
    return 0;
  }
  // The listed sources: every record not of kind 7.
  std::vector<WORD> listed;
  for (INT i = 0; i < nSources; ++i) {
    const ModelDataRecord* r = pd->GetMDRecord(MD_SECTION_PAPER_SOURCE, static_cast<WORD>(i));
    if (ReadMDField<WORD>(r, offsetof(MDPaperSourceRecord, wValueId)) == formassign::kUnlistedSourceKind) {
      continue;
    }
    listed.push_back(static_cast<WORD>(i));
  }
  if (bHasValue && pd->values[formassign::kValueName] != before) {
    const std::vector<BYTE>& v = pd->values[formassign::kValueName];
    Check(v.size() == listed.size() * sizeof(formassign::FormToTrayEntry));
    for (size_t i = 0; i < listed.size(); ++i) {
      WORD wSource = 0;
      std::memcpy(&wSource, v.data() + i * 4, 2);
      Check(wSource == listed[i]);
    }
  }
  const WORD wLimit = static_cast<WORD>(pd->GetMDRecordCount(MD_SECTION_MEDIA_SIZE) + kCustomPaperListMax);
  for (WORD w : chosen) Check(w <= wLimit);
  return 0;
}
