// The PDL setting dialog (uifeat/pdl_setting_dlg.h): the list of the
// module records' PDLs, the binding of the chosen module, the option boxes
// by class, GDI mode, the skip-blank modes and the layouts for a single PDL
// and for no module.
#include "uifeat/pdl_setting_dlg.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "framework/ctrlset_collection_api.h"
#include "framework/model_header.h"
#include "framework/module_record.h"
#include "framework/pdl_module_api.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui/pdl_dlg.h"
#include "layout/dialogs/layout_dialog_rules.h"
#include "framework/debug.h"
#include "platform/msgbox.h"
#include "platform/winuser.h"
#include "platform/winuser_dialog.h"
#include "uifeat/pdf_settings_dlg.h"

namespace {

// Both GetClass calls pass this number, so the PDL object and its settings dialog are requested
// from the module under the same version.
constexpr DWORD kInterfaceVersion = 14;
// Setup bits.
constexpr DWORD kDuplexUnit = 1u << 0;
// SaveSettings in pdl_setting_commit.cpp writes these same bits from its own constants; a change
// has to be made in both places. The names with 0 serve PCL XL and those with 3 serve TPDL.
constexpr DWORD kSkip0Second = 1u << 18, kDuplex0 = 1u << 19, kDuplex3 = 1u << 20, kSkip3Second = 1u << 22,
                kSkip0First = 1u << 23, kSkip3First = 1u << 24;
constexpr unsigned kSkipModeShift = 25;
// This is a bit of sAdminFlags.dwFlags. It shares its position with kSkip0Second, which belongs to
// dwOptionFlags.
constexpr DWORD kSecurityLocked = 1u << 18;
constexpr WORD kPrintAreaBit = 1u << 4;
constexpr DWORD kMediaSwitchBit = 1u << 2;
constexpr WORD kPassThroughBit = 1u << 2;

constexpr UINT kCaption = 8989;
constexpr UINT kPassThroughNup = 529, kPassThroughPort = 567, kWarningCaption = 68;
constexpr INT kSkipNames[] = {9091, 9092, 9093};
// Runs parallel to kSkipNames. The high word is the mode that is read back from the list, so
// 0x20002 >> 16 gives mode 2.
constexpr LPARAM kSkipData[] = {0, 0x10001, 0x20002};

// Language bytes whose list omits class 4.
constexpr BYTE kClass4Omitted[] = {1, 5, 8, 13, 14, 17, 18, 21, 25, 29, 30, 31, 39, 41, 57, 192, 193};

bool Bit(DWORD v, DWORD mask) { return (v & mask) != 0; }
template <typename T>
void SetBit(T& v, T mask, bool on) {
  v = on ? static_cast<T>(v | mask) : static_cast<T>(v & ~mask);
}

RECT ItemRect(HWND hDlg, INT id) {
  RECT rc{};
  BaseDlg::GetDlgItemClientRect(hDlg, id, &rc);
  return rc;
}

}  // namespace

PDLSettingDlg::PDLSettingDlg() = default;

// The objects were created by the loaded module and their code lives in it, so they must be
// deleted before the library is released.
PDLSettingDlg::~PDLSettingDlg() {
  FreeModuleObjects();
  FreeModule();
}

// Tells from the path of the host process whether the dialog was opened from the printer folder
// rather than from an application. The answer decides whether pass-through may be edited and which
// colour tuner word counts.
bool PDLSettingDlg::PrinterFolderContext() {
  char szModule[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameA(nullptr, szModule, sizeof(szModule));
  // A return equal to the buffer size means a truncated path. It is treated as empty, and the
  // answer is then false.
  std::string path(szModule, n < sizeof(szModule) ? n : 0);
  // tolower is undefined for negative values, so each character goes through unsigned char first.
  for (char& c : path) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* host : {"explorer.exe", "printui.exe", "rundll32.exe", "mmc.exe"})
    if (path.find(host) != std::string::npos) return true;
  return false;
}

// Accepts only a bare file name that is terminated within cchMax. A name filling the whole field
// is refused, as is an empty one or one with a separator, a colon or two dots in a row: "abc.dll"
// passes, "sub\abc.dll" does not.
bool PDLSettingDlg::IsPlainModuleFile(const char* pszFile, size_t cchMax) {
  if (!pszFile) return false;
  const size_t n = strnlen(pszFile, cchMax);
  if (n == 0 || n >= cchMax) return false;
  const std::string name(pszFile, n);
  if (name.find_first_of("\\/:") != std::string::npos) return false;
  return name.find("..") == std::string::npos;
}

// Besides choosing the template this sets m_bOmitClass4, which BuildPdlList reads, so it has to
// run before the dialog is created. A language set by the user in the setup record overrides the
// printer's.
UINT PDLSettingDlg::GetTemplateId() {
  CApiPrinterData* pd = GetPrinterData();
  WORD wLanguage = pd ? pd->GetLanguageId() : 9;
  if (m_pSetup && m_pSetup->bUserSetChange) wLanguage = static_cast<WORD>(m_pSetup->dwUserLangID);
  // Only the low byte is compared, so variants of one language behave alike: 0x0405 gives 5, which
  // is in the table, and class 4 is left out of the list.
  const BYTE b = static_cast<BYTE>(wLanguage & 0xFFu);
  m_bOmitClass4 = std::find(std::begin(kClass4Omitted), std::end(kClass4Omitted), b) != std::end(kClass4Omitted);
  return IsRTLLanguage() ? kTemplateRtl : kTemplate;
}

// Returns 1 after OK, 0 after Cancel and -1 if the dialog could not be run. The result is cleared
// first, so an object used twice does not report the earlier answer.
INT_PTR PDLSettingDlg::DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection) {
  Init(hParent, pMain, pCollection);
  m_nResult = 0;
  const UINT uTemplate = GetTemplateId();
  const INT_PTR r = DialogBoxParamW(GetResourceInstance(), MAKEINTRESOURCEW(uTemplate), hParent, &DialogProc,
                                    reinterpret_cast<LPARAM>(this));
  if (r < 0) return -1;
  return m_nResult;
}

INT_PTR PDLSettingDlg::DialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto* self = zv::uifeat::layoutdlg::DialogOf<PDLSettingDlg>(hDlg, uMsg, lParam);
  if (!self) return FALSE;
  switch (uMsg) {
    case WM_INITDIALOG:
      self->OnInitDialog(hDlg);
      return TRUE;
    case WM_COMMAND:
      self->OnCommand(hDlg, wParam);
      return TRUE;
    // OK and Cancel both pass through here once the window goes, and SaveSettings looks at
    // m_nResult to decide between storing and restoring. A path that ends the dialog without
    // setting the result counts as Cancel.
    case WM_DESTROY:
      self->SaveSettings();
      return TRUE;
    case WM_HELP:
      self->OnHelp(reinterpret_cast<const HELPINFO*>(lParam), kHelpContext);
      return TRUE;
    case WM_CONTEXTMENU:
      self->OnContextHelp(wParam, kHelpContext);
      return TRUE;
    default:
      return FALSE;
  }
}

void PDLSettingDlg::Check(INT nId, bool bOn) { CheckDlgButton(m_hDlg, nId, bOn ? BST_CHECKED : BST_UNCHECKED); }

// ---- The list ----------------------------------------------------------------

void PDLSettingDlg::AddPdlEntry(const ModuleRecord& record, DWORD dwNumber) {
  CApiPrinterData* pd = GetPrinterData();
  WCHAR text[400] = {};
  if (pd) pd->GetString(record.dwKind, text, 400, nullptr, 0);
  HWND hList = GetDlgItem(m_hDlg, kPdlList);
  // The data is attached through the returned index, because a sorted list may insert the text
  // somewhere other than at the end.
  const LRESULT i = SendMessageW(hList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  if (i < 0) return;
  // The class goes into the high word and the record number into the low word. Class 3 in record 5
  // is stored as 0x30005, and the selection code takes it apart the same way.
  const DWORD data = ((record.dwFlags & 0xFFu) << 16) | (dwNumber & 0xFFFFu);
  SendMessageW(hList, CB_SETITEMDATA, static_cast<WPARAM>(i), static_cast<LPARAM>(data));
}

// Fills the list in the order of the model header's classes and returns the number that bounds the
// record search in FindPdlRecord.
INT PDLSettingDlg::BuildPdlList() {
  HWND hList = GetDlgItem(m_hDlg, kPdlList);
  SendMessageW(hList, CB_RESETCONTENT, 0, 0);
  m_bPassedPcl5 = false;
  CApiPrinterData* pd = GetPrinterData();
  const ModelHeader header(m_pModelHeader);
  const bool bUniversal = pd && pd->GetUniversalDriverFlag() != 0;
  INT nAdded = 0;
  // Record names are numbered from 1 without gaps: the first one that cannot be read ends the
  // walk. The visitor ends it early by returning true. The limit keeps each number within the low
  // word of the item data.
  auto forEachRecord = [&](auto visit) {
    for (DWORD n = 1; pd && n < 0x10000; ++n) {
      char name[kModuleValueNameSize] = {};
      ModuleRecord record{};
      if (!FormatModuleValueName(name, sizeof(name), kModuleStemPdl, n) || !pd->GetModuleRegistryEntry(name, &record))
        break;
      if (visit(record, n)) break;
    }
  };
  const WORD wCount = header.PdlCount();
  for (WORD i = 0; i < wCount; ++i) {
    const WORD c = header.PdlAt(i);
    if (c == 4 && m_bOmitClass4) continue;
    forEachRecord([&](const ModuleRecord& record, DWORD n) {
      if (!(record.dwFlags & kModuleFlagActive) || (record.dwFlags & 0xFFu) != (c & 0xFFu)) return false;
      // A universal driver does not offer the PCL 5 classes. The match is only noted, and
      // returning true ends the search for this class just as a listed entry would.
      if (bUniversal && (c == kClassPcl5c || c == kClassPcl5e)) {
        m_bPassedPcl5 = true;
        return true;
      }
      AddPdlEntry(record, n);
      ++nAdded;
      // OnInitDialog hides this button before the list is built, so it shows up only when a PDF
      // entry was added.
      if (c == kClassPdf) ShowDlgItem(m_hDlg, kPdfSettings);
      return true;
    });
  }
  // One active record of this class is added whatever the model header lists.
  forEachRecord([&](const ModuleRecord& record, DWORD n) {
    if (!(record.dwFlags & kModuleFlagActive) || (record.dwFlags & 0xFFu) != kClassAny13) return false;
    AddPdlEntry(record, n);
    ++nAdded;
    return true;
  });
  if (nAdded == 0) {
    const LRESULT i = SendMessageW(hList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"XPS"));
    if (i >= 0) SendMessageW(hList, CB_SETITEMDATA, static_cast<WPARAM>(i), 0xB0001);
    nAdded = 1;
  }
  // A passed PCL 5 class adds one to the result although it has no list entry. Three entries plus
  // that note make FindPdlRecord look at records 1 to 4.
  return nAdded + (m_bPassedPcl5 ? 1 : 0);
}

// Looks for the class first, then for the module number, and finally takes the first item. Class
// and number are set from the item chosen, so the two members agree with the list afterwards. An
// empty list leaves both unchanged.
void PDLSettingDlg::SelectPdlItem() {
  HWND hList = GetDlgItem(m_hDlg, kPdlList);
  const LRESULT n = SendMessageW(hList, CB_GETCOUNT, 0, 0);
  auto dataOf = [&](LRESULT i) { return static_cast<DWORD>(SendMessageW(hList, CB_GETITEMDATA, i, 0)); };
  for (LRESULT i = 0; i < n; ++i)
    if ((dataOf(i) >> 16) == m_wPdlClass) {
      SendMessageW(hList, CB_SETCURSEL, i, 0);
      m_nModuleNumber = static_cast<SHORT>(dataOf(i) & 0xFFFFu);
      return;
    }
  for (LRESULT i = 0; i < n; ++i)
    if (static_cast<SHORT>(dataOf(i) & 0xFFFFu) == m_nModuleNumber) {
      SendMessageW(hList, CB_SETCURSEL, i, 0);
      m_wPdlClass = static_cast<WORD>(dataOf(i) >> 16);
      return;
    }
  if (n <= 0) return;
  SendMessageW(hList, CB_SETCURSEL, 0, 0);
  m_wPdlClass = static_cast<WORD>(dataOf(0) >> 16);
  m_nModuleNumber = static_cast<SHORT>(dataOf(0) & 0xFFFFu);
}

// ---- The module --------------------------------------------------------------

bool PDLSettingDlg::AnyPdlActive() {
  CApiPrinterData* pd = GetPrinterData();
  BYTE scratch = 0;
  return pd && pd->GetDefaultPDL(&scratch) != kNoActivePdl;
}

// Searches by the current class, not by the module number, and fills *pRecord only on success. An
// unreadable record ends the search as a failure, even if later numbers exist.
bool PDLSettingDlg::FindPdlRecord(ModuleRecord* pRecord) {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return false;
  for (INT n = 1; n <= m_nEntries; ++n) {
    char name[kModuleValueNameSize] = {};
    ModuleRecord record{};
    if (!FormatModuleValueName(name, sizeof(name), kModuleStemPdl, static_cast<DWORD>(n)) ||
        !pd->GetModuleRegistryEntry(name, &record))
      return false;
    if ((record.dwFlags & 0xFFu) == (m_wPdlClass & 0xFFu)) {
      *pRecord = record;
      return true;
    }
  }
  // No record of the class among the first N: no binding.
  return false;
}

// Deletes what the module created and clears the pointers, so a second call does nothing. It has
// to run while the library is still loaded, which is why the callers that also unload it call
// FreeModule afterwards.
void PDLSettingDlg::FreeModuleObjects() {
  delete m_pModuleDlg;
  m_pModuleDlg = nullptr;
  delete m_pPdl;
  m_pPdl = nullptr;
}

void PDLSettingDlg::FreeModule() {
  if (m_hModule) FreeLibrary(m_hModule);
  m_hModule = nullptr;
}

// Drops the old module before trying the new one, so a failure leaves m_pPdl null instead of
// pointing to the previous class. The library itself can stay loaded if it has no usable GetClass;
// the next load or the destructor releases it.
bool PDLSettingDlg::LoadPdlModule(const ModuleRecord& record) {
  FreeModuleObjects();
  FreeModule();
  CApiPrinterData* pd = GetPrinterData();
  if (!pd || !pd->GetModuleMgr()) return false;
  // The record's file is taken only as a plain name in the driver folder.
  if (!IsPlainModuleFile(record.szModuleFile, sizeof(record.szModuleFile))) {
    DebugPrint("PDLSettingDlg: module file of the record refused\n");
    return false;
  }
  const LPCWSTR pszFolder = pd->GetDriverDirectory();
  if (!pszFolder) return false;
  std::u16string folder(pszFolder);
  const size_t slash = folder.find_last_of(u'\\');
  // Everything after the last backslash is cut off and the backslash kept: "C:\a\b" becomes
  // "C:\a\". Without a backslash there is no folder to prefix, and a bare name would leave the
  // choice of file to the system's search order.
  if (slash == std::u16string::npos) return false;
  folder.resize(slash + 1);
  char szFolder[MAX_PATH * 2] = {};
  CopyString(szFolder, sizeof(szFolder), folder.c_str());
  const std::string path = std::string(szFolder) + std::string(record.szModuleFile, strnlen(record.szModuleFile, 32));
  m_hModule = LoadLibraryA(path.c_str());
  if (!m_hModule) {
    // The wide attempt covers folders whose names do not survive the conversion to narrow
    // characters.
    WCHAR wszFile[40] = {};
    CopyString(wszFile, std::size(wszFile), std::string(record.szModuleFile, strnlen(record.szModuleFile, 32)).c_str());
    m_hModule = LoadLibraryW((folder + wszFile).c_str());
  }
  if (!m_hModule) return false;
  auto getClass = reinterpret_cast<PFN_GETCLASS>(GetProcAddress(m_hModule, "GetClass"));
  if (!getClass) return false;
  // The class field may use all 32 bytes without a terminator; the zeroed 33rd byte supplies one.
  char szClass[33] = {};
  std::memcpy(szClass, record.szFeatureSetClass, strnlen(record.szFeatureSetClass, 32));
  m_pPdl = static_cast<CApiPDL*>(getClass(szClass, kInterfaceVersion));
  return m_pPdl != nullptr;
}

// True means that m_pPdl is set, and callers use it without a further test. On a missing record
// the old module is released here, because LoadPdlModule, which would otherwise do so, is not
// reached.
bool PDLSettingDlg::BindPdlModule() {
  ModuleRecord record{};
  if (!FindPdlRecord(&record)) {
    FreeModuleObjects();
    FreeModule();
    return false;
  }
  return LoadPdlModule(record);
}

// ---- Initialisation ----------------------------------------------------------

void PDLSettingDlg::ReadColourTunerFlag() {
  CApiPrinterData* pd = GetPrinterData();
  if (!pd) return;
  INT words[2] = {};
  DWORD cb = sizeof(words);
  bool bRead = false;
  // The size is reset before each read because the preceding call may have changed it. An answer
  // shorter than both words counts as not read.
  auto readUser = [&] {
    cb = sizeof(words);
    return pd->GetUserReg("ZVColorData2", words, &cb) && cb >= sizeof(words);
  };
  auto readPrinter = [&] {
    cb = sizeof(words);
    return pd->GetPrinterRegData("ZVColorData2", words, &cb) && cb >= sizeof(words);
  };
  // Without a local connection the user's value is preferred and the printer's is the fallback. On
  // a local connection exactly one store is asked, with no fallback.
  if (!pd->IsLocalConnection())
    bRead = readUser() || readPrinter();
  else
    bRead = pd->IsThisClient() ? readUser() : readPrinter();
  if (!bRead) return;
  // The second word applies in the printer folder and the first elsewhere, so m_bPrinterFolder
  // must be set before this runs. Zero and negative values mean off.
  m_bColourTuner = (m_bPrinterFolder ? words[1] : words[0]) > 0;
}

// Widens only the dropped-down part, in pixels, for languages given by their low byte; the closed
// box keeps its size.
void PDLSettingDlg::SetListDropWidth() {
  if (!IsWinVistaOrLater()) return;
  const BYTE b = static_cast<BYTE>(GetLanguage() & 0xFFu);
  INT width = 0;
  if (b == 7 || b == 10 || b == 12 || b == 22) width = 170;
  if (b == 16 || b == 19) width = 150;
  if (width) SendDlgItemMessageW(m_hDlg, kSkipList, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(width), 0);
}

// The steps build on one another. The list must exist before an item is selected, the selection
// settles the class before the module is bound, and the option boxes are filled before the class
// and the skip mode adjust them.
INT PDLSettingDlg::OnInitDialog(HWND hDlg) {
  m_hDlg = hDlg;
  m_bPrinterFolder = PrinterFolderContext();
  static const zv::ui::DlgControlString kTexts[] = {
      {kPdlLabel, 8987},    {kModuleSettings, 266}, {kGdiMode, 264},       {kSkipLabel, 9090},
      {kSmartDuplex, 8931}, {kPrintArea, 1970},     {kMediaSwitch, 134},   {kPassThrough, 122},
      {kPdfSettings, 8988}, {kXpsSettings, 5500},   {IDOK, 915},           {IDCANCEL, 916}};
  zv::ui::DlgCaptionString captions[] = {{kCaption, m_wszCaption, kResStringChars}};
  LoadDlgStrings(hDlg, kTexts, static_cast<INT>(std::size(kTexts)), captions, 1);
  if (HFONT hFont = GetSmallFont()) {
    SendDlgItemMessageW(hDlg, kPdlList, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), 0);
    SendDlgItemMessageW(hDlg, kSkipList, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), 0);
  }
  SetWindowTextW(hDlg, m_wszCaption);
  HideDlgItem(hDlg, kPdfSettings);
  if (!m_pSetup) return TRUE;
  CApiPrinterData* pd = GetPrinterData();

  // The lock has to be applied before the class is read below. It is written to the setup record
  // itself, so the selection starts from class 0 and the user cannot change it.
  if (Bit(m_pSetup->sAdminFlags.dwFlags, kSecurityLocked)) {
    m_pSetup->bPdlId = 0;
    DisableDlgItem(hDlg, kPdlList);
  }
  ReadColourTunerFlag();
  SavePdfFields();
  m_nEntries = BuildPdlList();
  m_nModuleNumber = static_cast<SHORT>(pd ? pd->FindPdlModuleNumber(m_pSetup->bPdlId) : 0);
  m_wPdlClass = m_pSetup->bPdlId;
  // SaveSettings compares the final class with this one to decide whether the font substitution
  // table has to be rebuilt. The setup being edited stands in when there is no loaded one.
  const PRINTER_SETUP* pLoaded = pd ? pd->GetLoadedPrinterSetup() : nullptr;
  m_wLoadedClass = pLoaded ? pLoaded->bPdlId : m_pSetup->bPdlId;
  // The TPDL skip pair is read here; InitOptionBoxes reads the PCL XL pair.
  m_bSkip3Second = Bit(m_pSetup->dwOptionFlags, kSkip3Second);
  m_bSkip3First = Bit(m_pSetup->dwOptionFlags, kSkip3First);
  SetListDropWidth();
  SelectPdlItem();
  m_bSinglePdl = UsesSinglePdlLayout();

  if (BindPdlModule()) {
    InitOptionBoxes();
    if (AnyPdlActive()) {
      DisableDlgItem(hDlg, kXpsSettings);
      HideDlgItem(hDlg, kXpsSettings);
    }
    if (m_pPdl->CapabilityA())
      ApplyPdlClass();
    else
      DisablePdlOptions();
    // At opening the stored GDI choice counts where the class leaves it open. This also resets the
    // remembered values for both classes, so it follows ApplyPdlClass.
    SetGdiModeDefault(true);
    EnableGdiModeBox();
    const BYTE b = static_cast<BYTE>(GetLanguage() & 0xFFu);
    if (b == 39) {
      zv::ui::ResizeWindowBy(hDlg, 55, 0);
      ResizeDlgItemBy(hDlg, kGdiMode, 55, 0);
      ResizeDlgItemBy(hDlg, kPdlFrame, 55, 0);
      for (INT id : {kModuleSettings, static_cast<INT>(IDOK), static_cast<INT>(IDCANCEL)}) MoveDlgItemBy(hDlg, id, 55, 0);
    } else if (b == 42) {
      ResizeDlgItemBy(hDlg, kPdlLabel, 15, 0);
      ResizeDlgItemBy(hDlg, kPdlList, -15, 0);
      ResizeDlgItemBy(hDlg, kGdiMode, 15, 0);
      MoveDlgItemBy(hDlg, kGdiMode, -15, 0);
    }
    if (m_bSinglePdl) ApplySinglePdlLayout();
    if ((m_wPdlClass == kClassTpdl || m_wPdlClass == kClassPclXl) && AnySkipBit()) DisableDlgItem(hDlg, kGdiMode);
    if (!m_bSinglePdl) ReLayOutControls(hDlg, kHelpContext);
    FillSkipBlankList();
    // The field has two bits, but the list offers only 0 to 2. A stored 3 matches no item and
    // falls back to mode 0.
    const BYTE bMode = static_cast<BYTE>((m_pSetup->dwOptionFlags >> kSkipModeShift) & 3u);
    SelectSkipBlankItem(bMode);
    // The mode has the last word over the skip flags read from the record: 0 clears all four, 1
    // sets the First pair and 2 the Second pair.
    ApplySkipBlankMode(m_bSkipMode);
  } else {
    OnBindFailed(true);
  }
  ShowWindow(hDlg, SW_SHOW);
  return TRUE;
}

// The message appears only if some PDL is active. Otherwise a missing module is an expected state,
// and the dialog offers the list and the XPS button instead.
void PDLSettingDlg::OnBindFailed(bool bAtInit) {
  HWND hDlg = m_hDlg;
  const bool bActive = AnyPdlActive();
  if (bActive) MessageBoxW(hDlg, u"Cannot Load PDL Module!!", u"Load Module Error", MB_OK | MB_ICONERROR);
  const ModelHeader header(m_pModelHeader);
  if (bAtInit) {
    // The member must carry the stored value even though the box is disabled, because OK still
    // writes it back.
    m_bGdiMode = header.ForcesGdiModeForPcl5e() ? 1 : (m_pSetup && Bit(m_pSetup->dwRasterFlags, 1u));
    Check(kGdiMode, m_bGdiMode);
    for (INT id : {kPdlFrame, kPdlList, kGdiMode, kModuleSettings}) DisableDlgItem(hDlg, id);
    if (!bActive) {
      EnableDlgItem(hDlg, kPdlFrame);
      EnableDlgItem(hDlg, kPdlList);
      HideDlgItem(hDlg, kGdiMode);
      HideDlgItem(hDlg, kModuleSettings);
      ApplyNoModuleLayout();
      // This has to follow ApplyNoModuleLayout, which goes through DisablePdlOptions and so
      // disables the XPS button.
      EnableDlgItem(hDlg, kXpsSettings);
    }
    if (m_bSinglePdl) ApplySinglePdlLayout();
    else ReLayOutControls(hDlg, kHelpContext);
    return;
  }
}

// Loads the option members from the setup record and closes the gaps left by hidden boxes. Each
// CloseRow call measures current positions, so the rows must be handled in this order.
void PDLSettingDlg::InitOptionBoxes() {
  HWND hDlg = m_hDlg;
  const ModelHeader header(m_pModelHeader);
  const BYTE b = static_cast<BYTE>(GetLanguage() & 0xFFu);
  if (header.IsDuplexCapable()) {
    if (Bit(m_pSetup->dwOptionFlags, kDuplexUnit)) {
      m_bDuplex0 = Bit(m_pSetup->dwOptionFlags, kDuplex0);
      m_bDuplex3 = Bit(m_pSetup->dwOptionFlags, kDuplex3);
    } else {
      // Without the duplex unit the two bits are cleared in the record at once and not only after
      // OK.
      m_pSetup->dwOptionFlags &= ~(kDuplex0 | kDuplex3);
      m_bDuplex0 = m_bDuplex3 = 0;
      DisableDlgItem(hDlg, kSmartDuplex);
    }
  } else {
    HideDlgItem(hDlg, kSmartDuplex);
    DisableDlgItem(hDlg, kSmartDuplex);
    CloseRow(kSmartDuplex, kMediaSwitch, {kMediaSwitch, kPrintArea, kPassThrough, kPdfSettings, kXpsSettings});
  }
  // One box serves two members: TPDL and the other classes each keep their own duplex choice.
  Check(kSmartDuplex, m_wPdlClass == kClassTpdl ? m_bDuplex3 : m_bDuplex0);

  m_bSkip0First = Bit(m_pSetup->dwOptionFlags, kSkip0First);
  m_bSkip0Second = Bit(m_pSetup->dwOptionFlags, kSkip0Second);
  m_bMediaSwitchOff = Bit(m_pSetup->dwPclXlOptionsEx, kMediaSwitchBit);
  if (header.Has(model_header::kNoAutoMediaTypeSwitch)) {
    // Clearing the member as well makes OK store the option as off when the model does not support
    // it.
    m_bMediaSwitchOff = 0;
    DisableDlgItem(hDlg, kMediaSwitch);
    HideDlgItem(hDlg, kMediaSwitch);
    if (b == 17)
      CloseRow(kSmartDuplex, kMediaSwitch, {kPrintArea, kPassThrough, kPdfSettings, kXpsSettings});
    else
      CloseRow(kMediaSwitch, kPrintArea, {kPrintArea, kPassThrough, kPdfSettings, kXpsSettings});
  }
  if (b != 17 && IsRTLLanguage()) {
    const RECT a = ItemRect(hDlg, kMediaSwitch), c = ItemRect(hDlg, kPrintArea);
    MoveDlgItemBy(hDlg, kPassThrough, 0, a.top - c.top);
  }
  Check(kMediaSwitch, m_bMediaSwitchOff);

  m_bPrintArea = Bit(m_pSetup->wPclXlOptions, kPrintAreaBit);
  // The stored print-area choice is kept only if the model has the flag and the language byte is
  // 17. In other cases the member is cleared, and outside that language the row is hidden and
  // closed too.
  if (!(header.Has(model_header::kCompatiblePrintArea) && b == 17)) {
    m_bPrintArea = 0;
    if (b == 17) {
      DisableDlgItem(hDlg, kPrintArea);
    } else {
      HideDlgItem(hDlg, kPrintArea);
      DisableDlgItem(hDlg, kPrintArea);
      if (header.Has(model_header::kNoAutoMediaTypeSwitch))
        CloseRow(kSmartDuplex, kMediaSwitch, {kPassThrough, kPdfSettings, kXpsSettings});
      else
        CloseRow(kPrintArea, kPassThrough, {kPassThrough, kPdfSettings, kXpsSettings});
    }
  }
  Check(kPrintArea, m_bPrintArea);
  // The second copy outlives a skip mode, which clears only m_bPassThrough. It is the value taken
  // back when the mode returns to 0.
  m_bPassThrough = m_bPassThroughSaved = Bit(m_pSetup->wTpdlOptions, kPassThroughBit);
  Check(kPassThrough, m_bPassThrough);
}

void PDLSettingDlg::CloseRow(INT nUpper, INT nLower, std::initializer_list<INT> moved) {
  const RECT a = ItemRect(m_hDlg, nUpper), b = ItemRect(m_hDlg, nLower);
  const INT d = a.top - b.top;
  const INT height = a.bottom - a.top;
  // Items that already share a row are closer than one item's height and stay put. With the upper
  // at 100 to 114 and the lower at 120, d is -20; 14 is less than 20, so the listed items move up
  // by 20.
  if (height >= (d < 0 ? -d : d)) return;
  for (INT id : moved) MoveDlgItemBy(m_hDlg, id, 0, d);
}

void PDLSettingDlg::RememberGdi() {
  if (m_wPdlClass == kClassTpdl) m_bGdi3 = m_bGdiMode;
  if (m_wPdlClass == kClassPclXl) m_bGdi0 = m_bGdiMode;
}

// Only the boxes are cleared, not the members behind them, so ApplyPdlClass can restore the ticks
// when the user returns to PCL XL.
void PDLSettingDlg::ClearOptionBoxes() {
  for (INT id : {kOldSkip, kSmartDuplex, kPrintArea, kMediaSwitch}) {
    DisableDlgItem(m_hDlg, id);
    Check(id, false);
  }
}

void PDLSettingDlg::ApplyPdlClass() {
  HWND hDlg = m_hDlg;
  const ModelHeader header(m_pModelHeader);
  switch (m_wPdlClass) {
    case kClassPclXl:
      for (INT id : {kSkipLabel, kSkipList, kSmartDuplex, kMediaSwitch}) EnableDlgItem(hDlg, id);
      if (header.Has(model_header::kCompatiblePrintArea)) EnableDlgItem(hDlg, kPrintArea);
      Check(kSmartDuplex, m_bDuplex0);
      Check(kPrintArea, m_bPrintArea);
      Check(kMediaSwitch, m_bMediaSwitchOff);
      DisableDlgItem(hDlg, kPassThrough);
      Check(kPassThrough, false);
      DisableDlgItem(hDlg, kPdfSettings);
      HideDlgItem(hDlg, kXpsSettings);
      // Skipping blank pages and GDI mode exclude each other. The GDI value is remembered before
      // it is cleared, and the skip choice is copied from the TPDL pair so that it follows the
      // user to this class.
      if (AnySkipBit()) {
        m_bGdi0 = m_bGdiMode;
        m_bGdiMode = 0;
        m_bPassThroughSaved = m_bPassThrough;
        m_bPassThrough = 0;
        m_bSkip0First = m_bSkip3First;
        m_bSkip0Second = m_bSkip3Second;
        DisableDlgItem(hDlg, kGdiMode);
      } else {
        EnableDlgItem(hDlg, kGdiMode);
      }
      break;
    case kClassPcl5c:
    case kClassPcl5e:
      DisablePdlOptions();
      HideDlgItem(hDlg, kXpsSettings);
      break;
    case kClassTpdl: {
      ClearOptionBoxes();
      DisableDlgItem(hDlg, kPdfSettings);
      HideDlgItem(hDlg, kXpsSettings);
      EnableDlgItem(hDlg, kSkipLabel);
      EnableDlgItem(hDlg, kSkipList);
      // The counterpart of the PCL XL branch: it remembers GDI mode under TPDL and copies the skip
      // flags in the other direction. Each old value must be saved before it is zeroed.
      auto takeOverSkips = [&] {
        m_bGdi3 = m_bGdiMode;
        m_bGdiMode = 0;
        m_bPassThroughSaved = m_bPassThrough;
        m_bPassThrough = 0;
        m_bSkip3First = m_bSkip0First;
        m_bSkip3Second = m_bSkip0Second;
      };
      // Outside the printer folder the pass-through box only displays the stored state. It shows a
      // tick if TPDL was the loaded class, or below if the record has the bit set.
      if (!m_bPrinterFolder) {
        DisableDlgItem(hDlg, kPassThrough);
        Check(kPassThrough, m_wLoadedClass == kClassTpdl && m_bPassThrough);
        if (m_pSetup && Bit(m_pSetup->wTpdlOptions, kPassThroughBit)) {
          DisableDlgItem(hDlg, kSkipLabel);
          DisableDlgItem(hDlg, kSkipList);
          SendDlgItemMessageW(hDlg, kSkipList, CB_SETCURSEL, 0, 0);
          EnableDlgItem(hDlg, kGdiMode);
          // Stored pass-through rules out skipping blank pages, so the list goes to its first item
          // and the mode and all four flags are cleared along with it.
          m_bPassThrough = m_bPassThroughSaved = 1;
          m_bSkipMode = 0;
          m_bSkip0First = m_bSkip0Second = m_bSkip3First = m_bSkip3Second = 0;
          Check(kPassThrough, true);
        } else if (AnySkipBit()) {
          takeOverSkips();
          DisableDlgItem(hDlg, kGdiMode);
        } else {
          EnableDlgItem(hDlg, kSkipLabel);
          EnableDlgItem(hDlg, kSkipList);
          EnableDlgItem(hDlg, kGdiMode);
        }
      } else {
        if (AnySkipBit()) {
          takeOverSkips();
          DisableDlgItem(hDlg, kPassThrough);
          DisableDlgItem(hDlg, kGdiMode);
        } else {
          EnableDlgItem(hDlg, kPassThrough);
          EnableDlgItem(hDlg, kGdiMode);
        }
        m_bPassThrough = m_bPassThroughSaved;
        Check(kPassThrough, m_bPassThrough);
        // An active colour tuner rules out pass-through. The test comes last because the lines
        // above have just put the saved value back.
        if (m_bColourTuner) {
          m_bPassThrough = 0;
          DisableDlgItem(hDlg, kPassThrough);
          Check(kPassThrough, false);
        }
      }
      EnableDlgItem(hDlg, kSmartDuplex);
      Check(kSmartDuplex, m_bDuplex3);
      break;
    }
    case kClassPdf:
      EnableDlgItem(hDlg, kPdfSettings);
      HideDlgItem(hDlg, kXpsSettings);
      ClearOptionBoxes();
      DisableDlgItem(hDlg, kPassThrough);
      Check(kPassThrough, false);
      DisableDlgItem(hDlg, kSkipLabel);
      DisableDlgItem(hDlg, kSkipList);
      SendDlgItemMessageW(hDlg, kSkipList, CB_SETCURSEL, 0, 0);
      // Selecting an item by message does not notify the dialog, so the mode and its flags have to
      // be cleared by hand to match the list.
      m_bSkipMode = 0;
      m_bSkip0First = m_bSkip0Second = m_bSkip3First = m_bSkip3Second = 0;
      break;
    case kClassXps:
      DisablePdlOptions();
      HideDlgItem(hDlg, kPdfSettings);
      // DisablePdlOptions has just disabled this button with the others, so it can only be enabled
      // after that call.
      EnableDlgItem(hDlg, kXpsSettings);
      break;
    default:
      break;
  }
}

void PDLSettingDlg::DisablePdlOptions() {
  HWND hDlg = m_hDlg;
  DisableDlgItem(hDlg, kSkipLabel);
  DisableDlgItem(hDlg, kSkipList);
  SendDlgItemMessageW(hDlg, kSkipList, CB_SETCURSEL, 0, 0);
  m_bSkipMode = 0;
  // For TPDL in the printer folder, mode 0 enables the pass-through box again. The loop that
  // disables the boxes therefore has to come after this call.
  ApplySkipBlankMode(0);
  for (INT id : {kSmartDuplex, kPrintArea, kMediaSwitch, kPassThrough}) {
    DisableDlgItem(hDlg, id);
    Check(id, false);
  }
  DisableDlgItem(hDlg, kPdfSettings);
  DisableDlgItem(hDlg, kXpsSettings);
}

// bUseSetup is true when the dialog opens and false after another module was picked. In the second
// case classes without a rule of their own keep the current value.
void PDLSettingDlg::SetGdiModeDefault(bool bUseSetup) {
  const ModelHeader header(m_pModelHeader);
  const bool bSetupGdi = m_pSetup && Bit(m_pSetup->dwRasterFlags, 1u);
  // For such models GDI mode cannot be switched on by a class default; it stays off unless the
  // setup record already has it.
  if (header.Has(model_header::kGdiModeOnlyFromSetup) && !bSetupGdi) {
    m_bGdiMode = 0;
  } else {
    switch (m_wPdlClass) {
      // The order matters: a forced mode beats the stored one, and the model's default is used
      // only when the stored value is not asked for.
      case kClassPcl5e:
        if (header.ForcesGdiModeForPcl5e())
          m_bGdiMode = 1;
        else if (bUseSetup)
          m_bGdiMode = bSetupGdi;
        else if (header.GdiModeDefaultForPcl5e())
          m_bGdiMode = 1;
        break;
      case 5:
      case 9:
        m_bGdiMode = 1;
        break;
      case 4:
      case kClassPdf:
        m_bGdiMode = 0;
        break;
      default:
        if (bUseSetup) m_bGdiMode = bSetupGdi;
        break;
    }
  }
  // Both remembered values start from the new one, so leaving a skip mode later does not bring
  // back a value from the previous class.
  m_bGdi0 = m_bGdi3 = m_bGdiMode;
  Check(kGdiMode, m_bGdiMode);
}

void PDLSettingDlg::EnableGdiModeBox() {
  const ModelHeader header(m_pModelHeader);
  const WORD c = m_wPdlClass;
  // These are the classes for which SetGdiModeDefault sets a fixed value, so the user gets no
  // choice. A class given a fixed value there needs an entry here too.
  const bool bLocked = (c == kClassPcl5e && header.ForcesGdiModeForPcl5e()) || c == 4 || c == 5 || c == kClassPdf ||
                       c == 9;
  if (bLocked)
    DisableDlgItem(m_hDlg, kGdiMode);
  else
    EnableDlgItem(m_hDlg, kGdiMode);
}

void PDLSettingDlg::FillSkipBlankList() {
  HWND hList = GetDlgItem(m_hDlg, kSkipList);
  SendMessageW(hList, CB_RESETCONTENT, 0, 0);
  CApiPrinterData* pd = GetPrinterData();
  for (size_t i = 0; i < std::size(kSkipNames); ++i) {
    WCHAR text[kResStringChars] = {};
    if (pd) pd->GetString(static_cast<UINT>(kSkipNames[i]), text, kResStringChars, nullptr, 0);
    const LRESULT at = SendMessageW(hList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    if (at >= 0) SendMessageW(hList, CB_SETITEMDATA, static_cast<WPARAM>(at), kSkipData[i]);
  }
  SendMessageW(hList, CB_SETCURSEL, 0, 0);
}

void PDLSettingDlg::SelectSkipBlankItem(BYTE bMode) {
  HWND hList = GetDlgItem(m_hDlg, kSkipList);
  const LRESULT n = SendMessageW(hList, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i)
    if ((static_cast<DWORD>(SendMessageW(hList, CB_GETITEMDATA, i, 0)) >> 16) == bMode) {
      SendMessageW(hList, CB_SETCURSEL, i, 0);
      m_bSkipMode = bMode;
      return;
    }
  SendMessageW(hList, CB_SETCURSEL, 0, 0);
  m_bSkipMode = 0;
}

// Modes 1 and 2 switch off GDI mode and pass-through, while mode 0 takes them back from the
// remembered members. Other values change nothing.
void PDLSettingDlg::ApplySkipBlankMode(BYTE bMode) {
  HWND hDlg = m_hDlg;
  if (bMode == 1 || bMode == 2) {
    m_bPassThrough = 0;
    m_bSkip0First = m_bSkip3First = bMode == 1;
    m_bSkip0Second = m_bSkip3Second = bMode == 2;
    if (m_wPdlClass == kClassTpdl) {
      if (m_bPrinterFolder) {
        DisableDlgItem(hDlg, kPassThrough);
        Check(kPassThrough, false);
      }
      m_bGdi3 = m_bGdiMode;
    } else if (m_wPdlClass == kClassPclXl) {
      m_bGdi0 = m_bGdiMode;
    }
    // The copies above must be made before this line, since mode 0 later reads m_bGdi3 or m_bGdi0
    // to set GDI mode.
    m_bGdiMode = 0;
    DisableDlgItem(hDlg, kGdiMode);
    Check(kGdiMode, false);
  } else if (bMode == 0) {
    m_bSkip0First = m_bSkip0Second = m_bSkip3First = m_bSkip3Second = 0;
    if (m_wPdlClass == kClassTpdl) {
      if (m_bPrinterFolder) {
        m_bPassThrough = m_bPassThroughSaved;
        EnableDlgItem(hDlg, kPassThrough);
        Check(kPassThrough, m_bPassThrough);
      }
      m_bGdiMode = m_bGdi3;
    } else if (m_wPdlClass == kClassPclXl) {
      m_bGdiMode = m_bGdi0;
    }
    // PDF has GDI mode fixed to off, so its box must not be enabled here.
    if (m_wPdlClass != kClassPdf) {
      EnableDlgItem(hDlg, kGdiMode);
      Check(kGdiMode, m_bGdiMode);
    }
  }
}

bool PDLSettingDlg::UsesSinglePdlLayout() {
  const ModelHeader header(m_pModelHeader);
  return header.PdlCount() == 1 && header.Has(model_header::kSinglePdlLayout);
}

// Leaves little more than the GDI box, moved to where the PDL label was. The rectangles are read
// before anything moves, since the later distances depend on the original places.
void PDLSettingDlg::ApplySinglePdlLayout() {
  HWND hDlg = m_hDlg;
  const RECT label = ItemRect(hDlg, kPdlLabel), box = ItemRect(hDlg, kGdiMode);
  const INT dx = IsRTLLanguage() ? label.right - box.right : label.left - box.left;
  MoveDlgItemBy(hDlg, kGdiMode, dx, label.top - box.top);
  const RECT line = ItemRect(hDlg, kBottomLine);
  // The line moves up to the old bottom edge of the GDI box. With the line at 200 and that edge at
  // 60, the line, both buttons and the window's lower edge move by 140.
  const INT up = line.top - box.bottom;
  for (INT id : {kBottomLine, static_cast<INT>(IDOK), static_cast<INT>(IDCANCEL)}) MoveDlgItemBy(hDlg, id, 0, -up);
  zv::ui::ResizeWindowBy(hDlg, 0, -up);
  for (INT id : {kSkipLabel, kSkipList, kOldSkip, kSmartDuplex, kPrintArea, kMediaSwitch, kPassThrough, kPdfSettings})
    HideDlgItem(hDlg, id);
  ResizeDlgItemBy(hDlg, kGdiMode, label.right - label.left, 0);
  for (INT id : {kPdlLabel, kPdlList, kModuleSettings}) {
    DisableDlgItem(hDlg, id);
    HideDlgItem(hDlg, id);
  }
  DisableDlgItem(hDlg, kPdlFrame);
}

void PDLSettingDlg::ApplyNoModuleLayout() {
  HWND hDlg = m_hDlg;
  for (INT id : {kSkipLabel, kSkipList, kSmartDuplex, kPrintArea, kMediaSwitch, kPassThrough, kPdfSettings})
    HideDlgItem(hDlg, id);
  DisablePdlOptions();
  // Hidden controls keep their positions, so the duplex row can still serve as a measure. With its
  // bottom at 90 and the XPS button at 150, dy is -60: the button, the line, OK and Cancel move up
  // and the window shrinks by as much.
  const RECT duplex = ItemRect(hDlg, kSmartDuplex), xps = ItemRect(hDlg, kXpsSettings);
  const INT dy = duplex.bottom - xps.top;
  MoveDlgItemBy(hDlg, kXpsSettings, 0, dy);
  for (INT id : {kBottomLine, static_cast<INT>(IDOK), static_cast<INT>(IDCANCEL)}) MoveDlgItemBy(hDlg, id, 0, dy);
  zv::ui::ResizeWindowBy(hDlg, 0, dy);
}

// ---- Commands ----------------------------------------------------------------

void PDLSettingDlg::OnPdlSelected() {
  HWND hDlg = m_hDlg;
  const LRESULT sel = SendDlgItemMessageW(hDlg, kPdlList, CB_GETCURSEL, 0, 0);
  if (sel < 0) return;
  const DWORD data = static_cast<DWORD>(SendDlgItemMessageW(hDlg, kPdlList, CB_GETITEMDATA, sel, 0));
  m_wPdlClass = static_cast<WORD>(data >> 16);
  const SHORT nNumber = static_cast<SHORT>(data & 0xFFFFu);
  // Choosing the same entry again leaves the user's GDI choice alone. For a new number the default
  // is set first, and ApplyPdlClass follows so that active skip flags can still switch GDI mode
  // off.
  auto takeNumber = [&] {
    if (nNumber == m_nModuleNumber) return;
    m_nModuleNumber = nNumber;
    SetGdiModeDefault(false);
    EnableGdiModeBox();
    ApplyPdlClass();
  };
  if (BindPdlModule()) {
    if (m_pPdl->CapabilityA())
      ApplyPdlClass();
    else
      DisablePdlOptions();
    takeNumber();
    return;
  }
  const bool bActive = AnyPdlActive();
  if (bActive) MessageBoxW(hDlg, u"Cannot Load PDL Module!!", u"Load Module Error", MB_OK | MB_ICONERROR);
  if (ModelHeader(m_pModelHeader).ForcesGdiModeForPcl5e()) m_bGdiMode = 1;
  Check(kGdiMode, m_bGdiMode);
  DisableDlgItem(hDlg, kPdlFrame);
  // With an active PDL the list is locked after the error. Without one the frame and list are
  // enabled again below, so another entry can be picked.
  if (bActive) DisableDlgItem(hDlg, kPdlList);
  DisableDlgItem(hDlg, kGdiMode);
  DisableDlgItem(hDlg, kModuleSettings);
  takeNumber();
  if (!bActive) {
    EnableDlgItem(hDlg, kPdlFrame);
    EnableDlgItem(hDlg, kPdlList);
    HideDlgItem(hDlg, kGdiMode);
    HideDlgItem(hDlg, kModuleSettings);
  }
}

void PDLSettingDlg::OpenModuleSettings() {
  ModuleRecord record{};
  if (!FindPdlRecord(&record) || !m_hModule) return;
  auto getClass = reinterpret_cast<PFN_GETCLASS>(GetProcAddress(m_hModule, "GetClass"));
  if (!getClass) return;
  // The object of the previous visit is deleted only now; the new one stays in the member after
  // DoModal and is freed with the module's other objects, before the library goes.
  delete m_pModuleDlg;
  m_pModuleDlg = static_cast<CApiPDLDlg*>(getClass("PDLDLG", kInterfaceVersion));
  if (!m_pModuleDlg) return;
  m_pModuleDlg->DoModal(m_hDlg, m_hModule, m_pData, m_pCtrlCollection);
}

INT PDLSettingDlg::OnCommand(HWND hDlg, WPARAM wParam) {
  const WORD id = LOWORD(wParam), code = HIWORD(wParam);
  CApiPrinterData* pd = GetPrinterData();
  switch (id) {
    case IDOK:
      // Must be set before the dialog ends, because the WM_DESTROY handler reads it to decide what
      // to save.
      m_nResult = 1;
      EndDialog(hDlg, 1);
      break;
    case IDCANCEL:
      m_nResult = 0;
      EndDialog(hDlg, 0);
      break;
    case kPdlList:
      // This notification comes when a choice is accepted, so moving through the open list does
      // not load a module at every step.
      if (code == CBN_SELENDOK) OnPdlSelected();
      break;
    case kSkipList:
      if (code == CBN_SELENDOK) {
        const LRESULT sel = SendDlgItemMessageW(hDlg, kSkipList, CB_GETCURSEL, 0, 0);
        if (sel < 0) break;
        m_bSkipMode = static_cast<BYTE>(SendDlgItemMessageW(hDlg, kSkipList, CB_GETITEMDATA, sel, 0) >> 16);
        ApplySkipBlankMode(m_bSkipMode);
      }
      break;
    case kGdiMode:
      m_bGdiMode = !m_bGdiMode;
      break;
    case kSmartDuplex:
      if (m_wPdlClass == kClassTpdl)
        m_bDuplex3 = !m_bDuplex3;
      else
        m_bDuplex0 = !m_bDuplex0;
      break;
    case kPrintArea:
      m_bPrintArea = !m_bPrintArea;
      break;
    case kMediaSwitch:
      m_bMediaSwitchOff = !m_bMediaSwitchOff;
      break;
    case kPassThrough: {
      // A click is the user's own choice, so it also replaces the remembered copy. The two
      // warnings below only inform: they can appear one after the other, and the choice stays.
      m_bPassThrough = m_bPassThroughSaved = !m_bPassThrough;
      const PDMAIN* pMain = static_cast<const PDMAIN*>(m_pData);
      auto warn = [&](UINT uText) {
        WCHAR text[kMessageTextChars] = {}, caption[kMessageCaptionChars] = {};
        if (pd) {
          pd->GetString(uText, text, kMessageTextChars, nullptr, 0);
          pd->GetString(kWarningCaption, caption, kMessageCaptionChars, nullptr, 0);
        }
        MessageBoxW(hDlg, text, caption, MB_OK | MB_ICONWARNING);
      };
      if (m_bPassThrough && pMain && pMain->Nup.wPagesPerSheet != 1) warn(kPassThroughNup);
      if (m_bPassThrough && pd && pd->IsVodirAvorPort()) warn(kPassThroughPort);
      break;
    }
    case kOldSkip:
      if (m_wPdlClass == kClassTpdl) {
        m_bSkip3Second = !m_bSkip3Second;
        if (!m_bSkip3Second) {
          if (m_bPrinterFolder) {
            EnableDlgItem(hDlg, kPassThrough);
            m_bPassThrough = m_bPassThroughSaved;
          }
          EnableDlgItem(hDlg, kGdiMode);
          m_bGdiMode = m_bGdi3;
        } else {
          // The old pass-through and GDI values are copied before they are cleared, so that
          // clearing this box again can put them back.
          m_bPassThroughSaved = m_bPassThrough;
          m_bPassThrough = 0;
          if (m_bPrinterFolder) {
            DisableDlgItem(hDlg, kPassThrough);
            Check(kPassThrough, false);
          }
          m_bGdi3 = m_bGdiMode;
          m_bGdiMode = 0;
          DisableDlgItem(hDlg, kGdiMode);
        }
      } else {
        m_bSkip0Second = !m_bSkip0Second;
        if (!m_bSkip0Second) {
          EnableDlgItem(hDlg, kGdiMode);
          m_bGdiMode = m_bGdi0;
        } else {
          m_bGdi0 = m_bGdiMode;
          m_bGdiMode = 0;
          DisableDlgItem(hDlg, kGdiMode);
        }
      }
      Check(kGdiMode, m_bGdiMode);
      break;
    case kModuleSettings:
      OpenModuleSettings();
      break;
    // PDF fields that change in the setup record while this dialog is open are covered by the
    // snapshot: cancelling the outer dialog puts them back, even after OK in the inner one.
    case kPdfSettings: {
      PDFSettingsDlg dlg;
      dlg.DoModal(hDlg, GetResourceInstance(), m_pData, m_pCtrlCollection);
      break;
    }
    case kXpsSettings: {
      XPSSettingsDlg dlg;
      dlg.DoModal(hDlg, GetResourceInstance(), m_pData, m_pCtrlCollection);
      break;
    }
    default:
      break;
  }
  return 1;
}
