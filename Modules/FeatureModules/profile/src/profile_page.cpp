// The Profile tab's sheet answers and data set-up (profile_page.h).
#include "profile/profile_page.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "framework/ctrlset_collection_api.h"
#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/profile_first_run.h"
#include "framework/ui_manager_api.h"
#include "platform/loader.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/version.h"
#include "profiles/jtprofzvp.h"

namespace {

// Model header +250: the model's generation, when +198 bit 30 says so.
constexpr DWORD kModelGenerationWord = 250;

// The page's icon in the resource module.
constexpr ULONG_PTR kProfilePageIcon = 103;

// The low byte is the key of the language tests below: 3081 is 0x0C09 and gives 9. The whole byte
// is kept, so values such as 192 and 193 can occur.
BYTE Primary(WORD wLang) { return LOBYTE(wLang); }

// A null text matches nothing, so a missing port name can be passed directly.
bool StartsWith(const char16_t* s, const char16_t* prefix) {
  if (!s) return false;
  while (*prefix) {
    if (*s++ != *prefix++) return false;
  }
  return true;
}

// Folds A to Z only; other letters stay as they are, which is enough for the file names searched
// for.
char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// Narrow text of a wide one in the code page, cut to cb - 1 bytes and
// terminated.
void ToNarrow(UINT nCodePage, LPCWSTR pszWide, LPSTR pszOut, int cb) {
  if (!pszOut || cb <= 0) return;
  pszOut[0] = 0;
  if (!pszWide) return;
  std::vector<char> buf(1024, 0);
  // The last byte of the buffer is held back. Text that does not fit in 1023 bytes with its
  // terminator makes the conversion fail, and the output stays empty.
  const int n = WideCharToMultiByte(nCodePage, 0, pszWide, -1, buf.data(), static_cast<int>(buf.size()) - 1,
                                    nullptr, nullptr);
  if (n <= 0) return;
  buf[buf.size() - 1] = 0;
  std::strncpy(pszOut, buf.data(), static_cast<size_t>(cb) - 1);
  pszOut[cb - 1] = 0;
}

}  // namespace

// Gives the dialog template, the code page and the reading direction for a language. It reads no
// state, so the caller must supply the version and platform answers.
ProfileTemplateChoice ChooseProfileTemplate(BYTE bPrimary, bool bNarrowDefault, DWORD dwMajorVersion, bool bWestern) {
  // The template of the languages that have none of their own: 11912 with bNarrowDefault,
  // otherwise 11124.
  const WORD t = bNarrowDefault ? 11912 : 11124;
  const bool bVista = dwMajorVersion > 5;
  const bool bWindows10 = dwMajorVersion > 9;
  switch (bPrimary) {
    case 1:
    case 41:
      return {11908, 1256, true};
    case 2:
    case 25:
      return {t, 1251, false};
    case 3:
      return {t, 1252, false};
    case 5:
    case 14:
    case 21:
    case 24:
      return {t, 1250, false};
    case 8:
      return {t, 1253, false};
    case 9:
      // On major version 6 this gives 11904; on version 5 it falls back to t, for example 11912
      // with bNarrowDefault.
      return {bVista ? WORD{11904} : t, 1252, false};
    case 13:
      return {11908, 1255, true};
    case 17:
      return {11911, 932, false};
    case 18:
      return {bWindows10 ? WORD{11909} : WORD{11910}, 949, false};
    case 27:
      return {t, 852, false};
    case 30:
      return {t, 874, false};
    case 31:
      return {t, 1254, false};
    case 39:
      return {t, 1257, false};
    case 42:
      return {t, 1258, false};
    case 192:
      return {11907, 936, false};
    case 193:
      return {bWindows10 ? WORD{11909} : WORD{11906}, 950, false};
    default:
      // The one place bWestern counts; the languages with a case above are settled without it.
      return {(bVista && bWestern) ? WORD{11904} : t, 1252, false};
  }
}

// Half of the spare room, but at least 1: a 32 pixel bitmap in a 48 pixel control starts at 8. In
// a control of 32 pixels or less it starts at 1 and is not moved to a negative place.
LONG BitmapOffset(LONG cxControl, LONG cxBitmap) {
  const LONG room = cxControl - cxBitmap;
  return room > 1 ? room / 2 : 1;
}

// Looks for the names anywhere in the lower-cased path, folders included, and the first match in
// this order wins. 0 stands for any other host and for a null path.
INT HostProcessKindOf(LPCWSTR pszModulePath) {
  if (!pszModulePath) return 0;
  std::u16string path(pszModulePath);
  for (char16_t& c : path) c = Lower(c);
  if (path.find(u"explorer.exe") != std::u16string::npos) return 1;
  if (path.find(u"excel.exe") != std::u16string::npos) return 2;
  if (path.find(u"chrome.exe") != std::u16string::npos) return 3;
  return 0;
}

CApiPrinterData* ApiControlSetProfil::PrinterData() const {
  return m_pCollection ? m_pCollection->GetPrinterData() : nullptr;
}

// Asks for the size first, then fills the caller's buffer. The result and the strings it points to
// live in that buffer, so it must outlive them and stay unchanged.
const PRINTER_INFO_2W* ApiControlSetProfil::PrinterInfo2(std::vector<BYTE>* pBuffer) const {
  CApiPrinterData* pd = PrinterData();
  if (!pd || !pBuffer) return nullptr;
  DWORD cbNeeded = 0;
  pd->GetPrinterInfo(2, nullptr, 0, &cbNeeded);
  // A failed size query leaves less than the fixed structure, and is caught here before anything
  // is read as one.
  if (cbNeeded < sizeof(PRINTER_INFO_2W)) return nullptr;
  pBuffer->assign(cbNeeded, 0);
  if (!pd->GetPrinterInfo(2, pBuffer->data(), cbNeeded, &cbNeeded)) return nullptr;
  return reinterpret_cast<const PRINTER_INFO_2W*>(pBuffer->data());
}

void ApiControlSetProfil::GetDefaultExtent(SIZE* pExtent) {
  if (pExtent) *pExtent = m_extent;
}

ULONG_PTR ApiControlSetProfil::GetPageData(BYTE* pbIsHandle) {
  if (pbIsHandle) *pbIsHandle = 0;
  return kProfilePageIcon;
}

// Both buffers must hold 260 characters. Without printer data the answer is still true, with both
// texts empty.
bool ApiControlSetProfil::LoadResString(UINT nStringId, LPWSTR pszWide, LPSTR pszNarrow) {
  if (!pszWide || !pszNarrow) return false;
  pszWide[0] = 0;
  pszNarrow[0] = 0;
  CApiPrinterData* pd = PrinterData();
  if (!pd) return true;
  pd->GetString(nStringId, pszWide, 260, nullptr, 0);
  pszWide[259] = 0;
  // Uses the page's code page, so SelectTemplateAndCodePage must have run before.
  ToNarrow(m_nCodePage, pszWide, pszNarrow, 260);
  return true;
}

INT ApiControlSetProfil::GetHostProcessKind() {
  WCHAR szPath[MAX_PATH] = {};
  // A null module means the executable of the process, not this library. A failure counts as an
  // unknown host.
  if (GetModuleFileNameW(nullptr, szPath, MAX_PATH) == 0) return 0;
  szPath[MAX_PATH - 1] = 0;
  return HostProcessKindOf(szPath);
}

// Sets the page up once; later calls return 1 at the first line and ignore their arguments. The
// failure exits come before m_bInitialized is set, so a failed set-up can be tried again. The
// order matters: the language gives the code page, and the pointers must be final before the store
// is built on them.
INT ApiControlSetProfil::InitProfileData(CProfilLinkFromToReg* pStore, bool bLoad) {
  if (m_bInitialized) return 1;
  CApiPrinterData* pd = PrinterData();
  if (!pd) return 0;
  m_pDevMode = pd->GetDevModeW();
  m_pdMain = reinterpret_cast<PDMAIN*>(pd->GetMainPrivateData());
  m_pPrinterSetup = pd->GetPrinterSetup();
  if (!m_pDevMode || !m_pdMain || !m_pPrinterSetup) return 0;

  const INT nHost = GetHostProcessKind();
  // The printer's handle is taken when the host is Explorer; elsewhere the page holds the invalid
  // value, which must not be used as a printer.
  m_hPrinter = nHost == 1 ? pd->GetPrinterHandle() : INVALID_HANDLE_VALUE;
  CApiUIManager* pUI = m_pCollection->GetUIManager();
  m_nPlatformKind = pUI ? pUI->GetPlatform() : 0;
  m_bAnsiHost = m_nPlatformKind == kUIPlatformAnsi;

  const LPCWSTR pszName = pd->GetFullPrinterName();
  std::memset(m_wszPrinterName, 0, sizeof(m_wszPrinterName));
  if (pszName) {
    // Stops at 259 characters, so the last one stays the zero written by memset.
    for (size_t i = 0; i < 259 && pszName[i]; ++i) m_wszPrinterName[i] = pszName[i];
  }
  // The template and the code page of the page's language.
  m_wTemplate = SelectTemplateAndCodePage();
  m_bSharePort = false;
  std::memcpy(m_wszKeyName, m_wszPrinterName, sizeof(m_wszKeyName));

  // A first answer, withdrawn below for a connection that prints to a share, http or ipp port.
  m_bClient = pd->IsThisClient();
  if (StartsWith(m_wszPrinterName, u"\\\\")) {
    // A connection whose printer prints to a share, an http or an ipp port
    // keeps its profiles as a local printer does.
    std::vector<BYTE> info;
    // pInfo points into info, so the port name is read inside this block.
    if (const PRINTER_INFO_2W* pInfo = PrinterInfo2(&info)) {
      const char16_t* pszPort = pInfo->pPortName;
      if (StartsWith(pszPort, u"\\\\") || StartsWith(pszPort, u"http") || StartsWith(pszPort, u"ipp")) {
        m_bClient = false;
        m_bSharePort = true;
        // Backslashes become commas: \\server\printer is kept as ,,server,printer.
        // m_wszPrinterName keeps its backslashes.
        for (WCHAR& c : m_wszKeyName) {
          if (c == u'\\') c = u',';
        }
      }
    }
  }

  if (!pd->UserKeyExists(true)) {
    // The user's profile values and the default DEVMODE, the settings the
    // sheet was opened with kept. Saving the default may have given the
    // printer data a new buffer: the page's pointers are fetched again
    // before the store is bound to them, and the sheet's other pages are
    // told.
    DEVMODEW* before = m_pDevMode;
    profile_first_run::SaveDefaultKeepingCurrent(pd, "ApiControlSetProfil::InitProfileData()");
    m_pDevMode = pd->GetDevModeW();
    m_pdMain = reinterpret_cast<PDMAIN*>(pd->GetMainPrivateData());
    m_pPrinterSetup = pd->GetPrinterSetup();
    if (!m_pDevMode || !m_pdMain || !m_pPrinterSetup) return 0;
    // The flags are built again because the DEVMODE may now be another buffer.
    pd->BuildPolicyFlags(m_pDevMode);
    // Compares addresses, not contents: the other pages are told only when the buffer itself has
    // moved.
    if (m_pDevMode != before && pUI) pUI->DevModeChanged();
  }

  // A store passed in is borrowed and must outlive the page's use of it; one made here belongs to
  // m_pOwnStore.
  if (pStore) {
    m_pProfileStore = pStore;
  } else {
    m_pOwnStore.reset(new (std::nothrow) CProfilLinkFromToReg(m_pdMain, m_pDevMode, pd, m_pCollection, 0));
    m_pProfileStore = m_pOwnStore.get();
    if (!m_pProfileStore) return 0;
  }
  m_bServerStore = m_pdMain->bProfilesPerUser == 0;

  // The count is asked for before the load, so it is known even when bLoad is false.
  m_dwProfilCount = static_cast<DWORD>(m_pProfileStore->GetProfileCount());
  if (bLoad) m_pProfileStore->LoadProfiles();
  m_pProfileStore->SetRemoved(false);
  m_pModelHeader = pd->GetModelHeader();
  m_pPrinterData = pd;
  m_bMayWrite = pd->HasWritePermission();
  m_bInitialized = true;
  m_bOutsideExplorer = nHost != 1;

  // An empty store gets one default profile. This comes last because AddDefaultProfile needs the
  // store and the code page, and the count is read again after it.
  if (m_dwProfilCount == 0 && AddDefaultProfile(pd->IsThisClient() ? 1 : 0))
    m_dwProfilCount = static_cast<DWORD>(m_pProfileStore->GetProfileCount());
  return 1;
}

// Gives the language for texts, the user's choice before the printer data's. For the languages
// listed it also clears the stored choice flag, so the call can change the printer setup.
WORD ApiControlSetProfil::GetSettingsLanguage() {
  CApiPrinterData* pd = PrinterData();
  if (pd) m_pPrinterSetup = pd->GetPrinterSetup();
  // Without printer data the fallback 3081 is used, whose low byte is 9.
  const WORD wLang = pd ? pd->GetLanguageId() : 3081;
  const BYTE b = Primary(wLang);
  // The page's present language is tested as well, so the result depends on what m_wLangID held
  // before the call.
  const BYTE page = Primary(m_wLangID);
  const bool bNoOverride = b == 1 || b == 13 || b == 17 || b == 18 || b == 192 || b == 193 || page == 1 ||
                           page == 8 || page == 25 || page == 30 || page == 42;
  if (bNoOverride) {
    if (m_pPrinterSetup) m_pPrinterSetup->bUserSetChange = 0;
    return wLang;
  }
  if (m_pPrinterSetup && m_pPrinterSetup->bUserSetChange) return LOWORD(m_pPrinterSetup->dwUserLangID);
  return wLang;
}

// Tells whether a profile name may be shown as known. If no store exists yet it makes and loads
// one, which the page then keeps.
bool ApiControlSetProfil::IsProfileAvailable(LPCSTR pszName) {
  CApiPrinterData* pd = PrinterData();
  if (!m_pdMain || !m_pDevMode || !m_pCollection || !pd || !pszName) return false;
  if (!m_pProfileStore) {
    m_pOwnStore.reset(new (std::nothrow) CProfilLinkFromToReg(m_pdMain, m_pDevMode, pd, m_pCollection, 0));
    m_pProfileStore = m_pOwnStore.get();
    if (!m_pProfileStore) return false;
    m_dwProfilCount = static_cast<DWORD>(m_pProfileStore->GetProfileCount());
    m_pProfileStore->LoadProfiles();
  }
  ProfileListNode* pHead = m_pProfileStore->GetListHead();
  // The head is not a profile itself; the walk starts at the node after it, and an empty list
  // falls through to the last line.
  for (ProfileListNode* p = pHead ? pHead->pNext : nullptr; p; p = p->pNext) {
    if (std::strncmp(p->strProfileName, pszName, sizeof(p->strProfileName)) == 0) {
      const bool bHideUnregistered = m_pPrinterSetup && (m_pPrinterSetup->dwProfileFlags & 1);
      // The first node with the name decides. With bit 0 of dwProfileFlags set, a profile whose
      // nProfRegNum is 0 counts as not available.
      return !(bHideUnregistered && p->nProfRegNum == 0);
    }
  }
  // A name missing from the list is still accepted on a client whose DEVMODE load state is not 0.
  return pd->IsThisClient() && pd->GetLoadDevModeState() != 0;
}

// Takes the shortcut mark out of a label in place, by the language in m_wLangID. The buffer must
// hold 260 bytes, since a zero may be written at index 259.
void ApiControlSetProfil::StripMnemonic(LPSTR pszLabel) {
  if (!pszLabel) return;
  const size_t cch = strnlen(pszLabel, 259);
  pszLabel[cch] = 0;
  const BYTE b = Primary(m_wLangID);
  if (b == 1 || b == 13 || b == 17 || b == 18 || b == 30 || b == 41 || b == 192 || b == 193) {
    // These languages put the shortcut in brackets after the text: "Name(&P)" becomes "Name". A
    // label without "(&" is left as it is.
    char* p = std::strstr(pszLabel, "(&");
    if (!p) return;
    // The four characters "(&X)", or what is left of them at the end.
    const size_t cut = std::min<size_t>(4, std::strlen(p));
    std::memmove(p, p + cut, std::strlen(p + cut) + 1);
    return;
  }
  char* p = std::strchr(pszLabel, '&');
  // The length plus one takes the terminator along: "&Print" becomes "Print". Only the first mark
  // goes.
  if (p) std::memmove(p, p + 1, std::strlen(p + 1) + 1);
}

// Also stores the printer data's language in m_wLangID, over any user choice; a caller that needs
// the old value must save it.
bool ApiControlSetProfil::IsWesternLanguage() {
  if (CApiPrinterData* pd = PrinterData()) m_wLangID = pd->GetLanguageId();
  const BYTE b = Primary(m_wLangID);
  if (b == 7 || b == 9 || b == 10 || b == 16 || b == 19) return true;
  // Languages 12 and 22 count as western except for one full language id each, so the low byte
  // alone is not enough here.
  if (b == 12) return m_wLangID != 3084;
  if (b == 22) return m_wLangID != 2070;
  return false;
}

// Builds a record from the default name and description in the page's code page, adds it and
// saves. Nothing is saved when the add fails, and true means both steps worked.
bool ApiControlSetProfil::AddDefaultProfile(INT nStoreKind) {
  CApiPrinterData* pd = PrinterData();
  if (!pd || !m_pProfileStore) return false;
  // Zeroed, so the fields not filled here go to the store as 0.
  ProfileTableRecord record{};
  WCHAR szText[260] = {};
  pd->GetString(kProfileStringDefaultName, szText, 260, nullptr, 0);
  szText[259] = 0;
  ToNarrow(m_nCodePage, szText, record.szName, sizeof(record.szName));
  std::memset(szText, 0, sizeof(szText));
  pd->GetString(kProfileStringDefaultDescription, szText, 260, nullptr, 0);
  szText[259] = 0;
  ToNarrow(m_nCodePage, szText, record.szDescription, sizeof(record.szDescription));
  return m_pProfileStore->AddProfile(&record, nStoreKind) && m_pProfileStore->SaveProfiles();
}

// Points the store at the place m_bServerStore names; the caller sets that flag first. Count and
// load come after SetServerStore, so that they read the new place.
bool ApiControlSetProfil::SwitchProfileStore() {
  if (!m_pProfileStore) return m_bServerStore;
  m_pProfileStore->SetServerStore(m_bServerStore);
  m_dwProfilCount = static_cast<DWORD>(m_pProfileStore->GetProfileCount());
  if (m_dwProfilCount != 0) {
    m_pProfileStore->LoadProfiles();
  } else {
    m_pProfileStore->LoadProfiles();  // an empty list, as a load starts one
    CApiPrinterData* pd = PrinterData();
    // Kind 1 is for a client's own store; the server store, and a printer that is no client, get
    // 0.
    const INT nKind = (pd && pd->IsThisClient() && !m_bServerStore) ? 1 : 0;
    if (AddDefaultProfile(nKind)) m_dwProfilCount = static_cast<DWORD>(m_pProfileStore->GetProfileCount());
  }
  return m_bServerStore;
}

// True when the driver version or the model name differs from the present printer's. Missing data
// gives false, so a profile that cannot be judged is not called foreign.
bool ApiControlSetProfil::IsOtherModelProfile(LPCSTR pszModelName, WORD wDriverVersion) {
  CApiPrinterData* pd = PrinterData();
  if (!pd || !m_pDevMode || !m_pdMain || !m_pPrinterSetup || !pszModelName) return false;
  const DEVMODEW* pDevMode = pd->GetDevModeW();
  if (!pDevMode) return false;
  if (pDevMode->dmDriverVersion != wDriverVersion) return true;
  char szName[260] = {};
  // A universal driver's own name does not tell the model, so the selected model is compared,
  // first from the printer data and then from the registry value.
  if (pd->GetUniversalDriverFlag() != 0) {
    const LPCWSTR pszSelected = pd->GetSelectedUniversalModel();
    if (pszSelected && pszSelected[0]) {
      ToNarrow(m_nCodePage, pszSelected, szName, sizeof(szName));
      return std::strcmp(szName, pszModelName) != 0;
    }
    DWORD cb = 0;
    // The first call asks for the size only. A value that is there but empty names no model, and
    // the profile is accepted.
    if (pd->GetPrinterRegData("UniversalModelName", nullptr, &cb) && cb == 0) return false;
    WCHAR szWide[260] = {};
    // One character is held back for the terminator.
    cb = sizeof(szWide) - sizeof(WCHAR);
    // A failed read leaves an empty name, which differs from every model name that is not empty.
    if (!pd->GetPrinterRegData("UniversalModelName", szWide, &cb)) szWide[0] = 0;
    szWide[259] = 0;
    ToNarrow(m_nCodePage, szWide, szName, sizeof(szName));
    return std::strcmp(szName, pszModelName) != 0;
  }
  ToNarrow(m_nCodePage, pd->GetDriverName(), szName, sizeof(szName));
  return std::strcmp(szName, pszModelName) != 0;
}

bool ApiControlSetProfil::IsWinNT4() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof(info);
  if (!GetVersionExA(&info)) return false;
  // Platform 2 is the NT family, which keeps other systems with major version 4 out.
  return info.dwPlatformId == 2 && info.dwMajorVersion == 4;
}

// Settles the page's language and from it the code page, reading direction and returned template.
// It must run before any text is narrowed, as the conversions use m_nCodePage.
WORD ApiControlSetProfil::SelectTemplateAndCodePage() {
  CApiPrinterData* pd = PrinterData();
  if (pd) {
    m_pPrinterSetup = pd->GetPrinterSetup();
    m_wLangID = pd->GetLanguageId();
  }
  const BYTE b = Primary(m_wLangID);
  // For these languages a user's choice is not followed, and the flag that records it is cleared
  // below.
  const bool bNoOverride =
      b == 17 || b == 18 || b == 192 || b == 193 || b == 30 || b == 42 || b == 25 || b == 8 || b == 1 || b == 13;
  if (m_pPrinterSetup) {
    if (bNoOverride) {
      m_pPrinterSetup->bUserSetChange = 0;
    } else if (m_pPrinterSetup->bUserSetChange) {
      m_wLangID = LOWORD(m_pPrinterSetup->dwUserLangID);
    }
  }
  CApiUIManager* pUI = m_pCollection ? m_pCollection->GetUIManager() : nullptr;
  m_nPlatformKind = pUI ? pUI->GetPlatform() : 0;
  m_bAnsiHost = m_nPlatformKind == kUIPlatformAnsi;
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof(info);
  // A failed query gives 0, which selects the templates of the older systems.
  const DWORD dwMajor = GetVersionExA(&info) ? info.dwMajorVersion : 0;
  // The western test reads the printer data's language; the page's (the
  // override) decides the row.
  const WORD wLang = m_wLangID;
  const bool bWestern = IsWesternLanguage();
  // IsWesternLanguage has just overwritten m_wLangID; without this line the user's choice would be
  // lost before the template is chosen.
  m_wLangID = wLang;
  const ProfileTemplateChoice c = ChooseProfileTemplate(Primary(m_wLangID), m_bAnsiHost || IsWinNT4(), dwMajor, bWestern);
  m_nCodePage = c.nCodePage;
  m_bRightToLeft = c.bRightToLeft;
  return c.wTemplate;
}

bool ApiControlSetProfil::IsNewGenerationModel() {
  CApiPrinterData* pd = PrinterData();
  const ModelDataRecord* pModel = pd ? pd->GetModelHeader() : nullptr;
  if (!pModel) return false;
  const ModelHeader header(pModel);
  const DWORD c = header.Field(model_header::kDeviceClassBits);
  const DWORD g = header.Has(model_header::kSeriesFromModelNumber) ? ReadMDField<WORD>(pModel, kModelGenerationWord)
                                                                    : header.Field(model_header::kFamilyBits);
  // Generation 70 is left out although it lies above the limit of 62: with c at 3, 62 and 71 pass,
  // 61 and 70 do not.
  return c >= 3 && g >= 62 && g != 70;
}

// Builds the page's one line for the settings summary, title and profile name. The list belongs to
// the page and is emptied and filled again by the next call, so callers must not free it or keep
// its nodes.
CTreeList* ApiControlSetProfil::GetSettingNodes() {
  CApiPrinterData* pd = PrinterData();
  if (!pd || !m_pCollection) return nullptr;
  // Fetches only what is missing, so the call also works before InitProfileData has run.
  if (!m_pDevMode) m_pDevMode = pd->GetDevModeW();
  if (!m_pdMain) m_pdMain = reinterpret_cast<PDMAIN*>(pd->GetMainPrivateData());
  if (!m_pPrinterSetup) m_pPrinterSetup = pd->GetPrinterSetup();
  if (!m_pModelHeader) m_pModelHeader = pd->GetModelHeader();
  if (!m_pDevMode || !m_pdMain || !m_pPrinterSetup || !m_pModelHeader) return nullptr;
  if (m_pSettingNodes) {
    m_pSettingNodes->RemoveAll();
  } else {
    m_pSettingNodes.reset(new (std::nothrow) CTreeList());
    if (!m_pSettingNodes) return nullptr;
  }
  // Must come before StripMnemonic, which picks its rule by this language.
  m_wLangID = GetSettingsLanguage();
  WCHAR szTitle[260] = {};
  pd->GetString(11, szTitle, 260, nullptr, 0);
  szTitle[259] = 0;
  char szName[sizeof(m_pdMain->szProfileName)] = {};
  // One byte less than the field is copied into a zeroed buffer, so the name is terminated even if
  // the field is full.
  std::memcpy(szName, m_pdMain->szProfileName, sizeof(szName) - 1);
  WCHAR szValue[260] = {};
  if (szName[0] && IsProfileAvailable(szName)) {
    MultiByteToWideChar(m_nCodePage, 0, szName, -1, szValue, 259);
  } else {
    // The name of no known profile: the summary and pdMain name the
    // settings as "current".
    WCHAR szCurrent[260] = {};
    pd->GetString(562, szCurrent, 260, nullptr, 0);
    szCurrent[259] = 0;
    char szNarrow[260] = {};
    ToNarrow(m_nCodePage, szCurrent, szNarrow, sizeof(szNarrow));
    // The text comes from a button or menu label form, so its shortcut mark is removed before it
    // is shown and stored.
    StripMnemonic(szNarrow);
    MultiByteToWideChar(m_nCodePage, 0, szNarrow, -1, szValue, 259);
    // Cleared first, so that no rest of a longer old name stays behind the new one; the copy is
    // cut to leave the last byte 0.
    std::memset(m_pdMain->szProfileName, 0, sizeof(m_pdMain->szProfileName));
    std::memcpy(m_pdMain->szProfileName, szNarrow, std::min(std::strlen(szNarrow), sizeof(m_pdMain->szProfileName) - 1));
  }
  szValue[259] = 0;
  if (!m_pSettingNodes->Insert(nullptr, szTitle, szValue, 0, 0)) return nullptr;
  return m_pSettingNodes.get();
}
