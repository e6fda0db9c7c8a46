// Where the colour record is kept and how it meets the driver's own colour
// settings: the printer's data (or, for a user without full printer
// rights, the per-user settings key), the per-user copy key that always
// holds what the user last saved, and the feature ids of the host's
// settings interface.
#include <algorithm>
#include <cstring>
#include <vector>

#include "colortuner/color_record.h"
#include "colortuner/plugin_module.h"
#include "platform/errors.h"
#include "platform/loader.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "platform/winuser.h"

namespace zv::ZV_COLOR_NS {

namespace {

constexpr ACCESS_MASK kFullPrinterAccess = 0xF000C;
constexpr WORD kApplyButton = 1037;

// Feature ids of the host's settings interface, and the first word of
// their records.
constexpr DWORD kFeatureColorCorrect = 51;
constexpr DWORD kFeatureColorAdjust = 52;
constexpr DWORD kFeatureColorReprod = 53;
constexpr DWORD kFeatureSecurityWatermark = 120;

constexpr char16_t kPluginChangedValue[] = u"Zv_IsPluginChanged";
constexpr char16_t kColorListValue[] = u"JtColorList";
constexpr char16_t kColorListCheckValue[] = u"JtColorListCheck";
constexpr char16_t kColorListLengthValue[] = u"JtColorListLength";

// The first word of a feature record; 0 when the call fails or there is no
// host. The record is large enough for every id used here (id 120 clears
// 168 bytes).
DWORD FeatureWord(CApiPlugInUtil_123* pUtil, DWORD dwFeature) {
  DWORD record[64] = {};
  if (!pUtil || !pUtil->GetData(dwFeature, record)) return 0;
  return record[0];
}

void SetFeature(CApiPlugInUtil_123* pUtil, DWORD dwFeature, DWORD dwFirst, DWORD dwSecond = 0) {
  if (!pUtil) return;
  DWORD record[64] = {};
  record[0] = dwFirst;
  record[1] = dwSecond;
  pUtil->SetData(dwFeature, record);  // the driver's answer is not needed
}

}  // namespace

// A backslash in a key path starts a new level, so the commas keep the whole name in one key:
// \\srv\prn becomes ,,srv,prn.
std::u16string ZV_COLOR_DESCRIPTOR::PerUserSettingsKey(std::u16string_view printer) {
  std::u16string key = u"SOFTWARE\\Morvade Quel\\";
  for (char16_t c : printer) key.push_back(c == u'\\' ? u',' : c);
  return key;
}

// The name goes in unchanged here. For a name without backslashes, such as Office 1, this is the
// same key as PerUserSettingsKey gives, since the registry ignores case in key names.
std::u16string ZV_COLOR_DESCRIPTOR::PerUserCopyKey(std::u16string_view printer) {
  return u"Software\\Morvade Quel\\" + std::u16string(printer);
}

bool ZV_COLOR_DESCRIPTOR::IsShellHost() {
  WCHAR szPath[MAX_PATH] = {};
  // A null module gives the path of the running program, not of the plug-in. A path that was cut
  // returns MAX_PATH, so the view below is held to the buffer.
  const DWORD cch = GetModuleFileNameW(nullptr, szPath, MAX_PATH);
  if (cch == 0) return false;
  return zv::Find(zv::ToLower(std::u16string_view(szPath, cch < MAX_PATH ? cch : MAX_PATH)), u"explorer.exe") !=
         std::u16string_view::npos;
}

// Must run before the other storage calls, which use the printer name and utility object set here.
// A null context gives no parent, no utility object and an empty wide name.
void ZV_COLOR_DESCRIPTOR::BeginSettings(const PlugInSettingsBlock* pContext) {
  m_hParent = pContext ? pContext->hParent : nullptr;
  m_pUtil = pContext ? pContext->pUtil : nullptr;
  m_printerNameW = pContext && pContext->pszPrinterName ? std::u16string(pContext->pszPrinterName) : u"";
  m_defaultsA = PRINTER_DEFAULTSA{nullptr, nullptr, kFullPrinterAccess};
  m_defaultsW = PRINTER_DEFAULTSW{nullptr, nullptr, kFullPrinterAccess};
  m_nPerUser = -1;
  m_dwLastResult = 0;
  RefreshPrinterNameA();
}

// Pointers obtained from WorkingRecord or BaselineRecord end here, since both records are freed.
// The per-user answer goes with the names because it belongs to one printer.
void ZV_COLOR_DESCRIPTOR::EndSettings() {
  m_pWork.reset();
  m_pBase.reset();
  m_printerNameA.clear();
  m_printerNameW.clear();
  m_nPerUser = -1;
}

void ZV_COLOR_DESCRIPTOR::RefreshPrinterNameA() {
  LPCSTR pszName = m_pUtil ? m_pUtil->GetPrinterNameA() : nullptr;
  if (pszName) m_printerNameA = pszName;
}

// The first handle that opens wins. The retries with null defaults ask for no particular rights,
// so a user without full access can still get a handle. A non-null result therefore does not prove
// that writes will succeed, and IsPerUserMode makes its own test.
HANDLE ZV_COLOR_DESCRIPTOR::OpenPrinterHandle() {
  RefreshPrinterNameA();
  HANDLE h = nullptr;
  if (!m_printerNameA.empty()) {
    if (OpenPrinterA(m_printerNameA.c_str(), &h, &m_defaultsA) && h) return h;
    h = nullptr;
    if (OpenPrinterA(m_printerNameA.c_str(), &h, nullptr) && h) return h;
    h = nullptr;
  }
  if (!m_printerNameW.empty()) {
    if (OpenPrinterW(m_printerNameW.c_str(), &h, &m_defaultsW) && h) return h;
    h = nullptr;
    if (OpenPrinterW(m_printerNameW.c_str(), &h, nullptr) && h) return h;
  }
  return nullptr;
}

// Tries full access alone and closes the handle at once, as only the answer matters. An empty wide
// name counts as per-user. The answer is kept until BeginSettings or EndSettings resets it, so
// reads and writes agree on the mode within one dialog.
bool ZV_COLOR_DESCRIPTOR::IsPerUserMode() {
  if (m_nPerUser < 0) {
    PRINTER_DEFAULTSW full{nullptr, nullptr, kFullPrinterAccess};
    HANDLE h = nullptr;
    const bool bOpened = !m_printerNameW.empty() && OpenPrinterW(m_printerNameW.c_str(), &h, &full) && h;
    if (bOpened) ClosePrinter(h);
    m_nPerUser = bOpened ? 0 : 1;
  }
  return m_nPerUser == 1;
}

DWORD ZV_COLOR_DESCRIPTOR::ReadSetting(HANDLE hPrinter, LPCWSTR pszName, DWORD* pdwType, BYTE* pData, DWORD cbData,
                                       DWORD* pcbNeeded) {
  // A missing key, a missing value or a buffer that is too small falls through to the printer's
  // data, so a per-user reader sees the printer's values until one of its own exists.
  if (IsPerUserMode()) {
    HKEY hKey = nullptr;
    const std::u16string key = PerUserSettingsKey(m_printerNameW);
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &hKey) == ERROR_SUCCESS) {
      DWORD cb = cbData;
      const LONG rc = RegQueryValueExW(hKey, pszName, nullptr, pdwType, pData, &cb);
      RegCloseKey(hKey);
      if (rc == ERROR_SUCCESS) {
        if (pcbNeeded) *pcbNeeded = cb;
        m_dwLastResult = 0;
        return 0;
      }
    }
  }
  DWORD dwNeeded = 0;
  m_dwLastResult = GetPrinterDataW(hPrinter, pszName, pdwType, pData, cbData, &dwNeeded);
  if (pcbNeeded) *pcbNeeded = dwNeeded;
  return m_dwLastResult;
}

DWORD ZV_COLOR_DESCRIPTOR::WriteSetting(HANDLE hPrinter, LPCWSTR pszName, DWORD dwType, const BYTE* pData,
                                        DWORD cbData) {
  // Unlike ReadSetting, this has no fallback to the printer's data: in per-user mode hPrinter is
  // not used, and a registry failure is what the caller gets back.
  if (IsPerUserMode()) {
    HKEY hKey = nullptr;
    const std::u16string key = PerUserSettingsKey(m_printerNameW);
    LONG rc = RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_WRITE, &hKey);
    if (rc != ERROR_SUCCESS)
      rc = RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                           &hKey, nullptr);
    if (rc == ERROR_SUCCESS) {
      rc = RegSetValueExW(hKey, pszName, 0, dwType, pData, cbData);
      RegCloseKey(hKey);
    }
    m_dwLastResult = static_cast<DWORD>(rc);
    return m_dwLastResult;
  }
  m_dwLastResult = SetPrinterDataW(hPrinter, pszName, dwType, pData, cbData);
  return m_dwLastResult;
}

bool ZV_COLOR_DESCRIPTOR::ReadCopyKey(ColorAdjustData* pData) {
  HKEY hKey = nullptr;
  const std::u16string key = PerUserCopyKey(m_printerNameW);
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
  DWORD cb = 0;
  DWORD type = 0;
  // The first query asks only for the size and the second fills the buffer. An empty value skips
  // the second and still counts as found, giving the default record.
  LONG rc = RegQueryValueExW(hKey, kColorValueName, nullptr, &type, nullptr, &cb);
  std::vector<BYTE> buffer(cb);
  if (rc == ERROR_SUCCESS && cb > 0) rc = RegQueryValueExW(hKey, kColorValueName, nullptr, &type, buffer.data(), &cb);
  RegCloseKey(hKey);
  if (rc != ERROR_SUCCESS) return false;
  *pData = colortuner::ColorAdjustDataFromBytes(buffer.data(), cb);
  return true;
}

bool ZV_COLOR_DESCRIPTOR::WriteCopyKey(const ColorAdjustData& data) {
  HKEY hKey = nullptr;
  const std::u16string key = PerUserCopyKey(m_printerNameW);
  if (RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE | KEY_READ,
                      nullptr, &hKey, nullptr) != ERROR_SUCCESS)
    return false;
  const LONG rc =
      RegSetValueExW(hKey, kColorValueName, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&data), sizeof(data));
  RegCloseKey(hKey);
  return rc == ERROR_SUCCESS;
}

bool ZV_COLOR_DESCRIPTOR::LoadColorData(HWND hOwner) {
  m_defaultsA.DesiredAccess = kFullPrinterAccess;
  m_defaultsW.DesiredAccess = kFullPrinterAccess;
  HANDLE hPrinter = OpenPrinterHandle();
  if (!hPrinter) {
    MessageBoxW(hOwner,
                u"Could not get printer handle.\nPlease set \"Manage Printers\" permission on the Print "
                u"Server.\nPlease contact your Network Administrator.",
                u"Access Denied", MB_OK);
    return false;
  }
  ColorAdjustData data = colortuner::DefaultColorAdjustData();
  DWORD type = 0;
  DWORD cbNeeded = 0;
  // A query without a buffer shows whether the value may be read and how long it is. Denied access
  // or an invalid handle leads to the copy key. Other codes, such as a missing value or
  // ERROR_MORE_DATA, go on to the real read, whose failure leaves the defaults.
  const DWORD rc = ReadSetting(hPrinter, kColorValueName, &type, nullptr, 0, &cbNeeded);
  if (rc == ERROR_ACCESS_DENIED || rc == ERROR_INVALID_HANDLE) {
    if (!ReadCopyKey(&data)) {
      data = colortuner::DefaultColorAdjustData();
      WriteCopyKey(data);  // a later save tries again; the dialog works on the defaults either way
    }
  } else {
    // A longer value is read whole and cut; a shorter one fills the start
    // of the default record.
    std::vector<BYTE> buffer(std::max<DWORD>(cbNeeded, kColorAdjustDataSize));
    DWORD cbRead = 0;
    if (ReadSetting(hPrinter, kColorValueName, &type, buffer.data(), static_cast<DWORD>(buffer.size()), &cbRead) ==
        ERROR_SUCCESS)
      data = colortuner::ColorAdjustDataFromBytes(buffer.data(), std::min<size_t>(cbRead, buffer.size()));
  }
  ClosePrinter(hPrinter);
  // Both records start equal. The baseline keeps what was loaded, for SaveColorData to compare
  // with and merge into, while SyncWithDriverSettings changes the working record only.
  m_pWork = std::make_unique<ColorAdjustData>(data);
  m_pBase = std::make_unique<ColorAdjustData>(data);
  SyncWithDriverSettings();
  return true;
}

// Keeps the selected adjustment only while the driver reports correction word 1, adjustment and
// watermark words 0, and the profile stored for it. With selection 2 holding profile 4, code 10
// maps to 4 and 2 stays; code 3 maps to 3, so the selection becomes 0 and profile 3 is stored
// there. Without a host the correction word reads 0, which also selects 0.
void ZV_COLOR_DESCRIPTOR::SyncWithDriverSettings() {
  if (!m_pWork) return;
  ColorAdjustData& work = *m_pWork;
  const DWORD dwDriverAdjust = FeatureWord(m_pUtil, kFeatureColorAdjust);
  const DWORD dwWatermark = FeatureWord(m_pUtil, kFeatureSecurityWatermark);
  // Must precede the checks below, which then test the saved default instead of the last
  // selection.
  if (IsShellHost()) work.nSelected = work.nSavedDefault;
  const int profile =
      colortuner::ReproductionToProfile(static_cast<int>(FeatureWord(m_pUtil, kFeatureColorReprod)), kRedStamp);
  const DWORD dwCorrect = FeatureWord(m_pUtil, kFeatureColorCorrect);
  INT selected = work.nSelected;
  if (selected < 0 || selected >= kColorAdjustSets) selected = 0;
  const INT stored = work.anProfile[selected];
  if (dwWatermark != 0 || dwDriverAdjust != 0 || dwCorrect != 1 || profile != stored) selected = 0;
  work.nSelected = selected;
  work.anProfile[selected] = profile;
}

// Merges only the selected adjustment into the baseline and stores the baseline. Edits to the
// other adjustments are dropped, because the working record is replaced by the saved one at the
// end.
void ZV_COLOR_DESCRIPTOR::SaveColorData() {
  if (!m_pWork || !m_pBase) return;
  ColorAdjustData& work = *m_pWork;
  ColorAdjustData& base = *m_pBase;
  if (kRedStamp) work.nSelected = 1;
  const INT a = work.nSelected >= 0 && work.nSelected < kColorAdjustSets ? work.nSelected : 0;
  HANDLE hPrinter = OpenPrinterHandle();
  // The comparison has to come before base.nSelected is overwritten below, or no change would be
  // seen.
  if (hPrinter && work.nSelected != base.nSelected) {
    // Told to the plug-in page in every mode, so it refreshes its profile row.
    HKEY hKey = nullptr;
    const std::u16string key = PerUserSettingsKey(m_printerNameW);
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                        &hKey, nullptr) == ERROR_SUCCESS) {
      const DWORD one = 1;
      RegSetValueExW(hKey, kPluginChangedValue, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&one), sizeof(one));
      RegCloseKey(hKey);
    }
  }

  base.nSelected = a;
  if (IsShellHost()) base.nSavedDefault = a;
  // Only the slots below the count are copied: with 3 colours, 0 to 2 change and the later slots
  // keep the baseline's old values.
  const INT count = std::clamp<INT>(work.anCount[a], 0, kColorAdjustColorsPerSet);
  base.anCount[a] = count;
  for (int i = 0; i < count; ++i) {
    const size_t s = ColorAdjustSlot(a, i);
    base.anTargetRed[s] = work.anTargetRed[s];
    base.anTargetGreen[s] = work.anTargetGreen[s];
    base.anTargetBlue[s] = work.anTargetBlue[s];
    base.anReplaceRed[s] = work.anReplaceRed[s];
    base.anReplaceGreen[s] = work.anReplaceGreen[s];
    base.anReplaceBlue[s] = work.anReplaceBlue[s];
    base.anStep1[s] = work.anStep1[s];
    base.anStep2[s] = work.anStep2[s];
    base.anKind[s] = work.anKind[s];
  }
  base.anProfile[a] = work.anProfile[a];
  base.anProfile[0] = work.anProfile[a];
  std::memcpy(base.aszDescription[a], work.aszDescription[a], sizeof(base.aszDescription[a]));
  base.aszDescription[a][kColorAdjustDescriptionChars - 1] = 0;

  if (hPrinter) {
    WriteSetting(hPrinter, kColorValueName, REG_BINARY, reinterpret_cast<const BYTE*>(&base), sizeof(base));
    ClosePrinter(hPrinter);
  }
  // The copy key always holds what was saved, so a user whose printer-data
  // write was refused still finds it next time.
  ColorAdjustData saved{};
  // Reading back passes the record through the range checks, so work continues on what a later
  // read of the copy key would give. If either step fails, the merged baseline serves instead.
  if (WriteCopyKey(base) && ReadCopyKey(&saved)) {
    work = saved;
  } else {
    work = base;
  }
}

// Returns before touching the driver's settings when no printer handle opens, so the host's
// features stay as they were.
void ZV_COLOR_DESCRIPTOR::ApplyToDriverSettings(HWND hDialog) {
  if (!m_pWork) return;
  ColorAdjustData& work = *m_pWork;
  if (kRedStamp) work.nSelected = 1;
  HANDLE hPrinter = OpenPrinterHandle();
  if (!hPrinter) return;
  DWORD type = 0;
  DWORD cbList = 0;
  const DWORD rc = ReadSetting(hPrinter, kColorListValue, &type, nullptr, 0, &cbList);
  // The two companion values are written only when the list is missing or empty. The code is
  // tested as well, because a refused read can also leave the length at 0.
  if ((rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA || rc == ERROR_FILE_NOT_FOUND) && cbList == 0) {
    const DWORD check = 1;
    const DWORD length = 4;
    WriteSetting(hPrinter, kColorListCheckValue, REG_DWORD, reinterpret_cast<const BYTE*>(&check), sizeof(check));
    WriteSetting(hPrinter, kColorListLengthValue, REG_DWORD, reinterpret_cast<const BYTE*>(&length),
                 sizeof(length));
  }
  ClosePrinter(hPrinter);
  const INT a = work.nSelected >= 0 && work.nSelected < kColorAdjustSets ? work.nSelected : 0;
  // A non-zero adjustment word would make SyncWithDriverSettings drop the selection at the next
  // load. For adjustment 0 the driver's word is left alone.
  if (a != 0) SetFeature(m_pUtil, kFeatureColorAdjust, 0);
  SetFeature(m_pUtil, kFeatureColorCorrect, 1, 2);
  // The red-stamp build needs its fixed code here, as ProfileToReproduction gives 0 for profile
  // 10.
  const DWORD dwCode = kRedStamp ? kRedStampReproduction
                                 : static_cast<DWORD>(colortuner::ProfileToReproduction(work.anProfile[a]));
  SetFeature(m_pUtil, kFeatureColorReprod, dwCode);
  if (!kRedStamp && hDialog) EnableWindow(GetDlgItem(hDialog, kApplyButton), FALSE);
}

}  // namespace zv::ZV_COLOR_NS
