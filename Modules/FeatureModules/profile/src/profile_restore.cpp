// Restoring a stored profile on the Profile page: its DEVMODE, adapted to
// this printer's model and blocks and made the current one, and the
// printer values kept with it (profile_page.h).
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <new>
#include <vector>

#include "framework/ctrlset_collection_api.h"
#include "framework/custom_paper_store.h"
#include "framework/debug.h"
#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/printer_data_api.h"
#include "framework/profile_api.h"
#include "framework/ui_manager_api.h"
#include "framework/watermark_store.h"
#include "platform/spooler.h"
#include "profile/manage_profile.h"
#include "profile/profile_app_upkeep.h"
#include "profile/profile_devmode.h"
#include "profile/profile_page.h"
#include "profile/profile_values.h"
#include "profiles/jtprofzvp.h"

namespace {

// Puts a stored profile back into effect on a printer. ApplyProfileDevMode finds the profile's
// number, reads its DEVMODE from the value store, adapts it through RestoreDevMode, hands it to
// the printer data and then corrects what this model cannot do. RestoreProfilePrinterRegData
// separately copies the profile's other values to the user's or the printer's settings. Both work
// from the names ListProfileValues collects and share the value store that GetProfileStore creates
// on first use. The page's DEVMODE and private data pointers belong to the printer data, so they
// are fetched again after steps that may replace them.
constexpr char kDefaultDevModeValue[] = "Default DevMode";
constexpr char kDefaultProfileDevModeValue[] = "ZVP_0000_Default DevMode";
constexpr char kPrinterDriverDataKey[] = "PrinterDriverData";

// The UI language whose custom paper list is kept in the wide form.
constexpr BYTE kWideCustomPaperLanguage = 42;

// Public part plus the driver's private part, the extent of the whole DEVMODE: dmSize 220 with
// dmDriverExtra 1000 gives 1220. A null pointer counts as 0 bytes.
DWORD HeldSize(const DEVMODEW* p) { return p ? static_cast<DWORD>(p->dmSize) + p->dmDriverExtra : 0; }

// The index of the first media size whose paper code is dmPaperSize; 0
// when there is none.
WORD FindPaperSizeIndex(CApiPrinterData* pd, SHORT dmPaperSize) {
  const INT n = pd->GetMDRecordCount(MD_SECTION_MEDIA_SIZE);
  for (INT i = 0; i < n; ++i) {
    const ModelDataRecord* r = pd->GetMDRecord(MD_SECTION_MEDIA_SIZE, static_cast<WORD>(i));
    // The record's code is an unsigned WORD and dmPaperSize is signed, so the code is cast before
    // comparing; 40000 in the record matches -25536 in the DEVMODE. Without the cast, codes above
    // 32767 would never match.
    if (r && static_cast<SHORT>(ReadMDField<WORD>(r, offsetof(MDMediaSizeRecord, wValueId))) == dmPaperSize)
      return static_cast<WORD>(i);
  }
  // 0 is also the index of the first size, so a caller cannot tell a miss from a match there.
  return 0;
}

// Whether the stored custom paper number lies within the bounds of the
// model's first paper source; a number the list does not hold is not.
bool CustomPaperFits(CApiPrinterData* pd, const PDMAIN* pMain, size_t nNumber, bool bWide) {
  const ModelDataRecord* pSource = pd->GetMDRecord(MD_SECTION_PAPER_SOURCE, 0);
  if (bWide) {
    CPSNodeW head;
    LoadCPSListW(pd, pMain, &head);
    const CPSNodeW* p = CpsNth(&head, nNumber);
    // The answer is worked out before CpsFree because p points into the list. A null p, for a
    // number past the list's end, gives false.
    const bool bFits = p && IsCustomPaperInRange(p->rec.nWidth, p->rec.nLength, p->rec.nUnit, pSource);
    CpsFree(&head);
    return bFits;
  }
  CPSNode head;
  LoadCPSList(pd, pMain, &head);
  const CPSNode* p = CpsNth(&head, nNumber);
  const bool bFits = p && IsCustomPaperInRange(p->rec.nWidth, p->rec.nLength, p->rec.nUnit, pSource);
  CpsFree(&head);
  return bFits;
}

// The value names and sizes a profile lists.
struct ValueName {
  char sz[32];
};
// ListProfileValues passes the vector's storage as an array of char[32], which works only while
// the struct has no padding or further members.
static_assert(sizeof(ValueName) == 32, "a 32-byte name field");
struct ProfileValueList {
  std::vector<ValueName> names;
  std::vector<DWORD> sizes;
  size_t count = 0;
};

// Asks the store twice: first without buffers for the number of values, then with buffers of that
// size. Callers must loop to count and not to names.size(), since the second call may fill fewer
// entries than were allocated.
ProfileValueList ListProfileValues(JTPROFZVP* pStore, LPCSTR pszProfile, INT nRegNum) {
  ProfileValueList list;
  const INT n = pStore->GetProfileValueNames(pszProfile, nRegNum, nullptr, nullptr);
  if (n <= 0) return list;
  list.names.resize(static_cast<size_t>(n));
  list.sizes.assign(static_cast<size_t>(n), 0);
  const INT m = pStore->GetProfileValueNames(pszProfile, nRegNum, reinterpret_cast<char(*)[32]>(list.names.data()), list.sizes.data());
  // The second answer is held within the allocated range: with n = 5, an answer of 7 becomes 5 and
  // an answer of -1 becomes 0.
  list.count = static_cast<size_t>(std::clamp(m, 0, n));
  // A name that fills its field has no terminator, and callers treat these as C strings.
  for (auto& name : list.names) name.sz[31] = 0;
  return list;
}

}  // namespace

// Creates the store on the first call and keeps it in m_pValueStore, which owns it; callers only
// borrow the pointer. A failed allocation yields null, so callers test the result, and the next
// call tries again.
JTPROFZVP* ApiControlSetProfil::GetProfileStore() {
  if (!m_pValueStore) {
    CApiUIManager* pUI = m_pCollection ? m_pCollection->GetUIManager() : nullptr;
    m_pValueStore.reset(new (std::nothrow) JTPROFZVP(nullptr, m_wszPrinterName, INVALID_HANDLE_VALUE, pUI));
  }
  return m_pValueStore.get();
}

// Reads one DEVMODE value in two steps, size and then bytes, and passes it to ReadyStoredDevMode
// together with the expected size and the current DEVMODE. An empty vector means there is nothing
// to use, whether from a null argument, a missing value or stored bytes that were not accepted.
std::vector<BYTE> ReadProfileDevMode(JTPROFZVP* pStore, LPCSTR pszProfile, INT nRegNum, LPCSTR pszValueName,
                                     const DEVMODEW* pCurrent) {
  DebugPrint("GetProfileDevModeFromRegW - %s, %s\n", pszProfile ? pszProfile : "", pszValueName ? pszValueName : "");
  std::vector<BYTE> out;
  if (!pStore || !pszProfile || !pszValueName) return out;
  const INT nExpected = pStore->GetDefaultDevModeSize();
  DWORD cb = pStore->GetProfileValue(pszProfile, nRegNum, pszValueName, nullptr, nullptr, nullptr);
  if (cb == 0) return out;
  std::vector<BYTE> stored(cb, 0);
  DWORD dwType = REG_BINARY;
  pStore->GetProfileValue(pszProfile, nRegNum, pszValueName, stored.data(), &cb, &dwType);
  bool bGrown = false;
  // The read may change cb, so the length passed on is capped at what the buffer really holds. An
  // expected size that is zero or negative is passed as 0 rather than wrapping to a huge DWORD.
  out = ReadyStoredDevMode(stored.data(), std::min<DWORD>(cb, static_cast<DWORD>(stored.size())),
                           nExpected > 0 ? static_cast<DWORD>(nExpected) : 0, pCurrent, &bGrown);
  // A DEVMODE that had to be enlarged is written back under the same name and type, so the store
  // holds the enlarged form from then on.
  if (bGrown) {
    pStore->SetProfileValue(pszProfile, nRegNum, pszValueName, out.data(), static_cast<DWORD>(out.size()), dwType);
  }
  DebugPrint("GetProfileDevModeFromRegW - END\n");
  return out;
}

std::vector<BYTE> ApiControlSetProfil::GetProfileDevModeFromRegW(LPCSTR pszProfile, INT nRegNum,
                                                                 LPCSTR pszValueName) {
  return ReadProfileDevMode(GetProfileStore(), pszProfile, nRegNum, pszValueName, m_pDevMode);
}

// Converts the caller's DEVMODE in place, using the printer data's DEVMODE as the template, then
// remeasures the watermark. cbDevMode is the capacity of the caller's buffer and bounds each
// access to it. Without printer data or a template the DEVMODE stays as it was.
void ApiControlSetProfil::RestoreDevMode(DEVMODEW* pDevMode, DWORD cbDevMode, INT nRegNum, bool bCoverAndBin) {
  CApiPrinterData* pd = PrinterData();
  if (!pd || !pDevMode) return;
  const DEVMODEW* pTemplate = pd->GetDevModeW();
  if (!pTemplate) return;
  CApiUIManager* pUI = m_pCollection ? m_pCollection->GetUIManager() : nullptr;
  CProfileDevModeConverter converter(pd, m_pModelHeader ? m_pModelHeader : pd->GetModelHeader(), pUI);
  // The printer setup held by the page takes precedence; the printer data's copy serves only when
  // the page has none.
  converter.SetPageSettings(m_pPrinterSetup ? m_pPrinterSetup : pd->GetPrinterSetup(),
                            reinterpret_cast<const PDMAIN*>(pd->GetMainPrivateData()));
  const bool bFromTabs = converter.RestoreDevMode(pDevMode, cbDevMode, pTemplate, HeldSize(pTemplate), bCoverAndBin);
  // The default profile that needed blocks from the tabs is stored with
  // them, so that the next restore finds them in it.
  if (bFromTabs && nRegNum == 0) {
    DebugPrint("Save the new default devmode\n");
    JTPROFZVP* pStore = GetProfileStore();
    // Stores no more than the DEVMODE says it occupies and never reads past the buffer, even if
    // its size fields claim more.
    const DWORD cb = std::min(HeldSize(pDevMode), cbDevMode);
    if (!pStore || !pStore->SetPrinterRegData(kPrinterDriverDataKey, kDefaultProfileDevModeValue, pDevMode, cb,
                                              REG_BINARY))
      DebugPrint("RestorePlugIns - the default profile's DEVMODE was not stored\n");
  }
  RestoreWatermark(pDevMode, cbDevMode);
}

// Recomputes the watermark's text width and height for this printer, because the stored
// measurements may not match the text or record found here.
void ApiControlSetProfil::RestoreWatermark(DEVMODEW* pDevMode, DWORD cbDevMode) {
  PDMAIN* pMain = ProfileMain(pDevMode, cbDevMode);
  CApiPrinterData* pd = PrinterData();
  if (!pMain) return;
  // Cleared before any early return, so a disabled, missing or unknown watermark leaves zeros
  // instead of the profile's old measurements.
  pMain->nWatermarkTextWidth = 0;
  pMain->nWatermarkTextHeight = 0;
  PrivateBlockHeader* pBlock = GetPlugInAddr(pDevMode, cbDevMode, kBlockIdWatermark);
  WatermarkBlock mark{};
  // The block's own size must cover the structure before it is copied out. This return also comes
  // before the list is loaded, so there is nothing to free yet.
  if (!pd || !pBlock || pBlock->dwSize < sizeof(mark)) return;
  std::memcpy(&mark, pBlock, sizeof(mark));
  if (mark.Enabled != 1) return;
  // The profile's watermark as the printer's list holds it: a predefined
  // one by its number with its text in the UI language, any other by name.
  CWMarkLinkFromToReg list(pd, &pMain->header, 1);
  list.LoadList();
  WatermarkRecord record{};
  bool bRecord = false;
  // Numbers 0 to 3 are looked up by position. From 4 on the number is ignored and the stored name
  // decides, so a mark still resolves if its position in the list differs.
  if (mark.ListIndex < 4) {
    if (WatermarkNode* pNode = list.GetAt(static_cast<INT>(mark.ListIndex))) {
      record = pNode->record;
      WCHAR text[400] = {};
      // A string the resources lack leaves the stored text.
      if (record.dwTextId && pd->GetString(record.dwTextId, text, 400, nullptr, 0) > 0 && text[0]) {
        text[399] = 0;
        size_t n = 0;
        // The copy stops one short of the field's size, leaving room for the terminator; longer
        // text is cut.
        for (; n + 1 < std::size(record.szText) && text[n]; ++n) record.szText[n] = text[n];
        record.szText[n] = 0;
      }
      bRecord = true;
    }
  } else {
    // One element longer than the stored field and zero-filled, so a name that uses the whole
    // field is still terminated for the search.
    WCHAR name[std::size(mark.Name) + 1] = {};
    std::memcpy(name, mark.Name, sizeof(mark.Name));
    if (const WatermarkRecord* p = list.FindWatermark(name)) {
      record = *p;
      bRecord = true;
    }
  }
  if (bRecord) {
    LONG cx = 0, cy = 0;
    if (CWMSettings::MeasureText(pd, &record, pDevMode, &pMain->header, &cx, &cy)) {
      pMain->nWatermarkTextWidth = cx;
      pMain->nWatermarkTextHeight = cy;
    }
  }
  // The record was copied by value, so nothing used here points into the list any more. Each path
  // after LoadList must reach this call.
  list.FreeList();
}

// Writes the profile's values back one by one. False means a precondition failed or the profile is
// unknown; a value that is skipped or fails to write is at most logged, and the loop goes on, so
// true does not promise that each value was restored.
bool ApiControlSetProfil::RestoreProfilePrinterRegData(HKEY /*hRoot*/, LPCSTR pszProfile, WORD /*wUnused*/,
                                                       bool bSetUp) {
  if (!m_bInitialized && bSetUp) InitProfileData(nullptr, true);
  CApiPrinterData* pd = PrinterData();
  JTPROFZVP* pStore = GetProfileStore();
  if (!pd || !pStore || !m_pProfileStore || !m_pdMain || !pszProfile) return false;
  const ProfileListNode* pNode = m_pProfileStore->FindProfile(pszProfile);
  if (!pNode) return false;
  const INT nRegNum = pNode->nProfRegNum;
  const ProfileValueList list = ListProfileValues(pStore, pszProfile, nRegNum);
  const bool bServerData = m_pdMain->bProfilesPerUser == 0;
  const bool bThisClient = pd->IsThisClient();
  const WORD wMainVersion = m_pdMain->header.wVersion;
  for (size_t i = 0; i < list.count; ++i) {
    const char* pszName = list.names[i].sz;
    const DWORD cbListed = list.sizes[i];
    // Only the allow-list is written back, to the place its route says.
    const ProfileValueRestore target = RouteProfileValue(pszName, cbListed, m_bClient, bServerData);
    if (!target.pszTarget || target.route == ProfileValueRoute::kSkip) continue;
    DebugPrint("dwSize =  %ld\n", static_cast<long>(cbListed));
    if (cbListed == 0) continue;
    std::vector<BYTE> data(cbListed, 0);
    DWORD cb = cbListed;
    DWORD dwType = 0;
    pStore->GetProfileValue(pszProfile, nRegNum, pszName, data.data(), &cb, &dwType);
    // A value whose size no longer equals the listed one is skipped, since its route was chosen
    // from the listed size and the buffer was allocated to it.
    if (cb != cbListed) continue;
    RepairProfileValue(pszName, data.data(), cb, wMainVersion);
    // The administrator open is the access test for the printer's data.
    HANDLE hPrinter = nullptr;
    PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
    const bool bOpen = OpenPrinterW(m_wszPrinterName, &hPrinter, &admin) && hPrinter;
    DebugPrint("RestoreProfilePrinterRegData - %s\n", pszName);
    // The user route needs no printer handle. A user value met when IsThisClient is false falls
    // through to the printer's data, and is written there only if the administrator open
    // succeeded.
    if (target.route == ProfileValueRoute::kUserStore && bThisClient) {
      if (!pd->SetUserReg(target.pszTarget, data.data(), REG_BINARY, cb)) DebugPrint("SetUserReg Error %ld\n", 0L);
    } else if (bOpen) {
      if (!pd->SetPrinterRegData(target.pszTarget, REG_BINARY, data.data(), cb))
        DebugPrint("SetPrinterData Error %ld\n", 1L);
    }
    if (bOpen) ClosePrinter(hPrinter);
  }
  return true;
}

// Makes the profile's DEVMODE the current one. False is returned only when the stores or the
// profile are missing; a profile without a usable DEVMODE, or one the printer data refuses, still
// gives true and leaves the current settings in place.
bool ApiControlSetProfil::ApplyProfileDevMode(HKEY /*hRoot*/, LPCSTR pszProfile, WORD /*wUnused*/, BYTE bIdTracking,
                                              bool bSetUp) {
  if (!m_bInitialized && bSetUp) InitProfileData(nullptr, true);
  CApiPrinterData* pd = PrinterData();
  JTPROFZVP* pStore = GetProfileStore();
  if (!pd || !pStore || !m_pProfileStore || !pszProfile) return false;
  const ProfileListNode* pNode = m_pProfileStore->FindProfile(pszProfile);
  if (!pNode) return false;
  const INT nRegNum = pNode->nProfRegNum;
  const ProfileValueList list = ListProfileValues(pStore, pszProfile, nRegNum);
  bool bListed = false;
  for (size_t i = 0; i < list.count && !bListed; ++i) bListed = std::strcmp(list.names[i].sz, kDefaultDevModeValue) == 0;
  if (!bListed) return true;

  // a. The stored DEVMODE, used only when it is whole in its bytes.
  std::vector<BYTE> buffer = GetProfileDevModeFromRegW(pszProfile, nRegNum, kDefaultDevModeValue);
  if (buffer.empty()) return true;
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(buffer.data());
  const DWORD cbDevMode = static_cast<DWORD>(buffer.size());
  // b to d.
  if (PDMAIN* p = ProfileMain(pDevMode, cbDevMode)) {
    p->bIdTrackingUnlocked = bIdTracking;
    if (GetHostProcessKind() == 3 && (p->Color.wColorMode & 7) == 2) pDevMode->dmColor = DMCOLOR_MONOCHROME;
    if (p->dwResolution == 600 && p->dwQualityMode == 0 && pd->IsUniversalDriverInstalled()) p->dwQualityMode = 1;
    DebugPrint("MediaType = %d\n", static_cast<int>(pDevMode->dmMediaType));
    DebugPrint("MediaTypeIdx = %d\n", static_cast<int>(p->Paper.wMediaTypeIdx));
  }
  // e. The Quick Print tile order stays the printer's.
  SHORT keptTiles[20] = {};
  bool bKeptTiles = false;
  if (!m_pdMain) m_pdMain = reinterpret_cast<PDMAIN*>(pd->GetMainPrivateData());
  if (m_pdMain) {
    std::memcpy(keptTiles, m_pdMain->QuickPrintControlIds, sizeof(keptTiles));
    bKeptTiles = true;
  }
  // g.
  RestoreDevMode(pDevMode, cbDevMode, nRegNum, true);
  // h.
  if (m_bAnsiHost) {
    std::memset(pDevMode->dmDeviceName, 0, sizeof(pDevMode->dmDeviceName));
    // At most 31 characters are copied into the zeroed 32-character field, so the name stays
    // terminated and a longer one is cut.
    for (size_t i = 0; i < 31 && m_wszPrinterName[i]; ++i) pDevMode->dmDeviceName[i] = m_wszPrinterName[i];
  }
  // i. The rebuilt DEVMODE becomes the printer data's; the page takes its
  // pointers again.
  if (!pd->SetProfileDevModeW(pDevMode)) {
    DebugPrint("ApplyProfileDevMode - the profile's DEVMODE was not taken\n");
    return true;
  }
  // From here on the corrections go to the printer data's own DEVMODE; changes to the local buffer
  // would no longer have an effect.
  m_pDevMode = pd->GetDevModeW();
  m_pdMain = reinterpret_cast<PDMAIN*>(pd->GetMainPrivateData());
  const ModelDataRecord* pModel = m_pModelHeader ? m_pModelHeader : pd->GetModelHeader();
  const ModelHeader header(pModel);
  if (m_pdMain && m_pDevMode) {
    PDMAIN* m = m_pdMain;
    // j.
    if (!header.Has(model_header::kDualColor) && (m->Color.wColorMode & 7) == 5) m->Color.wColorMode &= static_cast<WORD>(~7u);
    // The two fold bits are cleared only if the model has neither folding unit; either one is
    // enough to keep them.
    if (!header.Has(model_header::kBiFoldUnit) && !header.Has(model_header::kTriFoldUnit)) m->Fold.dwFold &= ~0x3u;
    if (!header.Has(model_header::kRotateSeparation)) m->dwFlags &= ~(1u << 6);
    // k. A custom size the model's first paper source cannot take gives
    // way to the default paper.
    const INT nSizes = pd->GetMDRecordCount(MD_SECTION_MEDIA_SIZE);
    // Indexes past the model's own sizes denote custom papers: with 30 sizes, index 32 is custom
    // paper number 2, and index 29 is a built-in size that needs no check.
    if (nSizes >= 0 && static_cast<INT>(m->Paper.wDestPaperSizeIdx) >= nSizes) {
      const size_t nNumber = static_cast<size_t>(m->Paper.wDestPaperSizeIdx - nSizes);
      const bool bWide = LOBYTE(m_wLangID) == kWideCustomPaperLanguage;
      if (!CustomPaperFits(pd, m, nNumber, bWide)) {
        // The paper code must be set first, because the index on the next line is looked up from
        // it.
        m_pDevMode->dmPaperSize = DefaultPaperSizeFor(m->wDefaultPaper, pd->GetLanguageId());
        m->Paper.wPaperSizeIdx = FindPaperSizeIndex(pd, m_pDevMode->dmPaperSize);
        m->Paper.wDestPaperSizeIdx = 0;
      }
    }
  }
  // l.
  if (CApiUIManager* pUI = m_pCollection ? m_pCollection->GetUIManager() : nullptr) pUI->DevModeChanged();
  // m.
  m_pDevMode = pd->GetDevModeW();
  m_pdMain = reinterpret_cast<PDMAIN*>(pd->GetMainPrivateData());
  if (m_pdMain && bKeptTiles) std::memcpy(m_pdMain->QuickPrintControlIds, keptTiles, sizeof(keptTiles));
  return true;
}

bool ApiControlSetProfil::RefreshApplicationProfiles() {
  // The leading :: selects the free function; without it the name would resolve to this member.
  return ::RefreshApplicationProfiles(PrinterData(), GetProfileStore());
}

bool ApiControlSetProfil::PruneUserAppProfileList() {
  return RefreshApplicationProfilesIn(PrinterData(), GetProfileStore(), true);
}

// Hands over a callable instead of a finished reader, so MakeProfileReader runs only if and when
// the free function calls it. The lambda captures this, so it must not outlive the page object.
void ApiControlSetProfil::ResetColorDataSelection(LPCSTR pszProfile) {
  ::ResetColorDataSelection(PrinterData(), [this] { return MakeProfileReader(); }, pszProfile);
}
