// Job accounting and user login in the capabilities: the two features of
// the first build with their ParameterDefs, the stored account and login
// lists of every request, and the readers of those lists.
//
// Stored account codes and login passwords never reach a document: an
// account's AccountID is written empty, and the login reader does not even
// copy the password out of the stored list.
#define ZV_DEBUG_PREFIX "Unknown: "
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/printer_data_api.h"
#include "framework/settings/driver_control.h"
#include "framework/user_id_list.h"
#include "platform/strings.h"
#include "print_capabilities.h"
#include "pt_schema.h"
#include "pt_xml_handler.h"

using zv::com::ComPtr;
using namespace pt;

namespace {

namespace mh = model_header;

ModelHeader Header(CApiPrinterData* pd) { return ModelHeader(pd->GetModelHeader()); }

constexpr DWORD kMaxAccounts = 1000;
constexpr size_t kAccountEntry = IZvPrintCapabilities::kAccountEntrySize;
constexpr size_t kNarrowEntry = kManageList2AEntrySize;  // 56 bytes
constexpr size_t kIdChars = kListIdChars;                // 9 with the terminator
constexpr size_t kDescriptionAt = 18;
constexpr size_t kDescriptionChars = kListSecondChars;   // 33 with the terminator
constexpr size_t kNamesAt = 84;
constexpr size_t kNameSlots = 100;
constexpr size_t kNameChars = 128;

constexpr size_t kLoginEntry = IZvPrintCapabilities::kLoginEntrySize;
constexpr size_t kLoginUserIdBytes = 322;
constexpr size_t kLoginUserNameAt = 387;
constexpr size_t kLoginUserNameBytes = 129;

// String ids of the two features.
constexpr UINT kTextOff = 294;
constexpr UINT kCodePageUtf8 = 65001;
constexpr UINT kTextAccounting = 969;
constexpr UINT kTextAccountList = 921;
constexpr UINT kTextLogin = 3412;
constexpr UINT kTextLoginList = 3401;

struct ModeOption {
  const char16_t* local;  // null: psk:Off
  UINT text;
};

constexpr ModeOption kAccountingModes[] = {{nullptr, kTextOff},          {u"UseSpecificID", 930},
                                           {u"PromptOnly", 938},        {u"PromptAndValidate", 939},
                                           {u"DisplayList", 940},       {u"VerifyUsername", 1785}};
constexpr ModeOption kLoginModes[] = {{nullptr, kTextOff},
                                      {u"UseSpecificUserID", 3413},
                                      {u"PromptOnly", 3415},
                                      {u"PromptAndValidate", 3416},
                                      {u"VerifyUsername", 3417}};

std::u16string HexName(const char* prefix, const char* format, unsigned n) {
  char digits[16];
  std::snprintf(digits, sizeof digits, format, n);
  std::u16string out;
  for (const char* p = prefix; *p; ++p) out.push_back(static_cast<char16_t>(*p));
  for (const char* p = digits; *p; ++p) out.push_back(static_cast<char16_t>(*p));
  return out;
}

// A wide field of at most cch characters, up to its terminator.
std::u16string WideField(const BYTE* p, size_t cch) {
  std::u16string out;
  for (size_t i = 0; i < cch; ++i) {
    char16_t c;
    std::memcpy(&c, p + 2 * i, 2);
    if (!c) break;
    out.push_back(c);
  }
  return out;
}

// A byte field of at most cb bytes, up to its terminator, as UTF-16: the
// login list keeps UTF-8; bytes that are not UTF-8 are widened one for one.
std::u16string ByteField(const BYTE* p, size_t cb) {
  const size_t n = strnlen(reinterpret_cast<const char*>(p), cb);
  const std::string text(reinterpret_cast<const char*>(p), n);
  std::vector<WCHAR> wide(n + 1, 0);
  if (CUserIDList::CopyString(wide.data(), static_cast<int>(wide.size()), text.c_str(), kCodePageUtf8))
    return std::u16string(wide.data());
  std::u16string out;
  for (size_t i = 0; i < n; ++i) out.push_back(static_cast<char16_t>(p[i]));
  return out;
}

// Reads one value whole into pData; false when it is missing, empty or
// larger than cbLimit.
bool ReadWhole(CApiPrinterData* pd, const char* pszName, size_t cbLimit, std::vector<BYTE>* pData) {
  DWORD cb = 0;
  pd->GetPrinterRegData(pszName, nullptr, &cb);
  if (cb == 0 || cb > cbLimit) return false;
  try {
    pData->assign(cb, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  DWORD cbRead = cb;
  if (!pd->GetPrinterRegData(pszName, pData->data(), &cbRead) || cbRead > cb) return false;
  pData->resize(cbRead);
  return true;
}

// Makes every text of wide account entries end within its field.
void TerminateAccountTexts(BYTE* pEntries, size_t count) {
  static const BYTE kZero[2] = {};
  for (size_t i = 0; i < count; ++i) {
    BYTE* e = pEntries + i * kAccountEntry;
    std::memcpy(e + 2 * (kIdChars - 1), kZero, 2);
    std::memcpy(e + kDescriptionAt + 2 * (kDescriptionChars - 1), kZero, 2);
    for (size_t s = 0; s < kNameSlots; ++s) std::memcpy(e + kNamesAt + 2 * (kNameChars * s + kNameChars - 1), kZero, 2);
  }
}

// Narrow entries (code in 9 bytes, description from +9) as wide entries.
bool WidenNarrow(const std::vector<BYTE>& narrow, size_t count, BYTE* pOut) {
  BYTE* pWide = ManageList2AToManageList2W(static_cast<INT>(count), narrow.data());
  if (!pWide) return false;
  std::memcpy(pOut, pWide, count * kAccountEntry);
  std::free(pWide);
  return true;
}

// The stored accounts of one list form as wide entries: only whole entries
// that the value holds, at most the stored count (capped at 1000). False
// when no count or no value can be read; the count out is 0 then.
bool LoadAccounts(CApiPrinterData* pd, bool bSecondForm, DWORD* pnCount, std::vector<BYTE>* pEntries) {
  *pnCount = 0;
  pEntries->clear();
  DWORD count = 0, cb = sizeof(count);
  if (!pd->GetPrinterRegData("JtManageListCount", &count, &cb) || cb != sizeof(count)) {
    count = 0;
    cb = sizeof(count);
    if (!pd->GetPrinterRegData("ManageListCount", &count, &cb) || cb != sizeof(count)) return false;
  }
  if (count > kMaxAccounts) count = kMaxAccounts;
  if (count == 0) return false;

  std::vector<BYTE> data;
  const size_t cbWideLimit = kMaxAccounts * kAccountEntry;
  auto take = [&](size_t n) {
    try {
      pEntries->assign(n * kAccountEntry, 0);
    } catch (const std::bad_alloc&) {
      return false;
    }
    *pnCount = static_cast<DWORD>(n);
    return true;
  };
  if (ReadWhole(pd, bSecondForm ? "JtManageList2W" : "JtManageListW", cbWideLimit, &data) &&
      data.size() >= kAccountEntry) {
    if (!take(std::min<size_t>(count, data.size() / kAccountEntry))) return false;
    std::memcpy(pEntries->data(), data.data(), pEntries->size());
    TerminateAccountTexts(pEntries->data(), *pnCount);
    return true;
  }
  if (ReadWhole(pd, bSecondForm ? "JtManageList2A" : "JtManageListA", cbWideLimit, &data) &&
      data.size() >= kNarrowEntry) {
    if (!take(std::min<size_t>(count, data.size() / kNarrowEntry)) || !WidenNarrow(data, *pnCount, pEntries->data()))
      return *pnCount = 0, false;
    TerminateAccountTexts(pEntries->data(), *pnCount);
    return true;
  }
  // The older single values: the code in 8 bytes, the description behind it.
  for (const char* name : {"JtManageList", "ManageList"}) {
    if (!ReadWhole(pd, name, cbWideLimit, &data) || data.size() < kNarrowEntry) continue;
    const size_t n = std::min<size_t>(count, data.size() / kNarrowEntry);
    std::vector<BYTE> chunk(n * kNarrowEntry, 0);
    for (size_t i = 0; i < n; ++i) {
      const BYTE* src = data.data() + i * kNarrowEntry;
      BYTE* dst = chunk.data() + i * kNarrowEntry;
      std::memcpy(dst, src, strnlen(reinterpret_cast<const char*>(src), 8));
      std::memcpy(dst + kIdChars, src + 8, strnlen(reinterpret_cast<const char*>(src + 8), kDescriptionChars - 1));
    }
    if (!take(n) || !WidenNarrow(chunk, n, pEntries->data())) return *pnCount = 0, false;
    TerminateAccountTexts(pEntries->data(), n);
    return true;
  }
  return false;
}

// The reader of both list forms: with a null buffer the number of entries
// that can be read, else at most *pnCount of them.
int ReadAccounts(CApiPrinterData* pd, bool bSecondForm, DWORD* pnCount, BYTE* pBuffer, DWORD* pcbNeeded) {
  if (pcbNeeded) *pcbNeeded = 0;
  if (!pnCount) return 1;
  const DWORD room = *pnCount;
  *pnCount = 0;
  if (!pd || !pd->GetModelHeader()) return 1;
  // The model reads one form only.
  if (Header(pd).UsesManageCodeList2() != bSecondForm) return 1;
  DWORD count = 0;
  std::vector<BYTE> entries;
  if (!LoadAccounts(pd, bSecondForm, &count, &entries) || count == 0) return 1;
  if (pBuffer) {
    // Never more entries than the caller made room for.
    if (count > room) count = room;
    std::memcpy(pBuffer, entries.data(), static_cast<size_t>(count) * kAccountEntry);
  }
  if (pcbNeeded) *pcbNeeded = static_cast<DWORD>(count * kAccountEntry);
  *pnCount = count;
  return 0;
}

// The stored logins as 528-byte entries: user id and user name, the login
// code left empty (nothing here hands it out). The number of entries.
DWORD LoadLogins(CApiPrinterData* pd, std::vector<BYTE>* pEntries) {
  pEntries->clear();
  CUserIDList list;
  list.LoadList(pd);
  const int count = list.GetCount();
  if (count <= 0) return 0;
  try {
    pEntries->assign(static_cast<size_t>(count) * kLoginEntry, 0);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  for (int i = 0; i < count; ++i) {
    const UserIDEntry* e = list.GetAt(i);
    if (!e) continue;
    BYTE* out = pEntries->data() + static_cast<size_t>(i) * kLoginEntry;
    std::memcpy(out, e->szUserID, strnlen(e->szUserID, kLoginUserIdBytes - 1));
    std::memcpy(out + kLoginUserNameAt, e->szUserName, strnlen(e->szUserName, kLoginUserNameBytes - 1));
  }
  return static_cast<DWORD>(count);
}

// Appends the mode options, stopping at the first that fails; every option
// but Off refers to the ParameterDefs given.
HRESULT AddModes(IZvPrintCapabilities& caps, ZvPTXMLHandler* pXml, CApiPrinterData* pd, IXMLDOMElement* pFeature,
                 const ModeOption* pModes, size_t nModes, const char16_t* const (*pRefs)[2], size_t nRefs) {
  HRESULT hr = S_OK;
  for (size_t i = 0; i < nModes && SUCCEEDED(hr); ++i) {
    const ModeOption& m = pModes[i];
    ComPtr<IXMLDOMElement> option;
    hr = caps.AddTextOption(pXml, pd, pFeature, m.local ? kPriv : kPsk, m.local ? m.local : u"Off", m.text, &option);
    for (size_t r = 0; r < nRefs && m.local && SUCCEEDED(hr); ++r)
      hr = pXml->AddScoredParameterRef(option.Get(), kPriv, pRefs[r][0], pRefs[r][1]);
  }
  return hr;
}

// Raises the named private options of a feature to DeviceSettings.
void RaiseModes(IZvPrintCapabilities& caps, ZvPTXMLHandler* pXml, IXMLDOMElement* pFeature,
                std::initializer_list<const char16_t*> locals) {
  for (const char16_t* local : locals) {
    ComPtr<IXMLDOMElement> option;
    if (pXml->FindNamedElement(pFeature, kPsf, u"Option", kPriv, local, &option) == S_OK)
      caps.RaiseConstraint(pXml, option.Get(), 3);
  }
}

}  // namespace

int IZvPrintCapabilities::ReadManageList(CApiPrinterData* pPrinterData, DWORD* pnCount, BYTE* pBuffer,
                                         DWORD* pcbNeeded) {
  return ReadAccounts(pPrinterData, false, pnCount, pBuffer, pcbNeeded);
}

int IZvPrintCapabilities::ReadManageList2(CApiPrinterData* pPrinterData, DWORD* pnCount, BYTE* pBuffer,
                                          DWORD* pcbNeeded) {
  return ReadAccounts(pPrinterData, true, pnCount, pBuffer, pcbNeeded);
}

int IZvPrintCapabilities::ReadManageUserIDList(CApiPrinterData* pPrinterData, DWORD* pnCount, BYTE* pBuffer) {
  if (!pnCount) return 1;
  const DWORD room = *pnCount;
  *pnCount = 0;
  if (!pPrinterData) return 1;
  std::vector<BYTE> entries;
  const DWORD count = LoadLogins(pPrinterData, &entries);
  if (count == 0) return 1;
  const DWORD n = pBuffer ? (count < room ? count : room) : count;
  if (pBuffer) std::memcpy(pBuffer, entries.data(), static_cast<size_t>(n) * kLoginEntry);
  *pnCount = n;
  return 0;
}

HRESULT IZvPrintCapabilities::BuildJobAccounting(ZvPTXMLHandler* pXml, CApiPrinterData* pd) {
  if (!pXml || !pd) return E_INVALIDARG;
  if (!pd->GetModelHeader()) return S_FALSE;
  if (!Header(pd).Has(mh::kJobAccountingPage) && !Header(pd).OffersJobAccounting()) return S_OK;
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = NewFeature(pXml, pd, nullptr, kPriv, u"JobAccounting", u"PickOne", kTextAccounting, &feature);
  static constexpr const char16_t* kRefs[][2] = {{u"AccountID", u"JobAccountID"}};
  if (SUCCEEDED(hr)) hr = AddModes(*this, pXml, pd, feature.Get(), kAccountingModes, std::size(kAccountingModes), kRefs, 1);
  if (FAILED(hr)) {
    RemoveFeature(pXml, nullptr, kPriv, u"JobAccounting");
    return hr;
  }
  const bool bLong = Header(pd).UsesManageCodeList2();
  return ReplaceDef(pXml, kPriv, u"JobAccountID", u"string", u"0", nullptr, nullptr, nullptr, bLong ? u"8" : u"7", u"0",
                    nullptr, u"characters");
}

HRESULT IZvPrintCapabilities::BuildJobUserLogin(ZvPTXMLHandler* pXml, CApiPrinterData* pd) {
  if (!pXml || !pd) return E_INVALIDARG;
  if (!pd->GetModelHeader()) return S_FALSE;
  if (!Header(pd).OffersUserLogin()) return S_OK;
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = NewFeature(pXml, pd, nullptr, kPriv, u"JobUserLogin", u"PickOne", kTextLogin, &feature);
  static constexpr const char16_t* kRefs[][2] = {{u"UserID", u"JobUserLoginID"}, {u"Password", u"JobUserLoginPassword"}};
  if (SUCCEEDED(hr)) hr = AddModes(*this, pXml, pd, feature.Get(), kLoginModes, std::size(kLoginModes), kRefs, 2);
  if (FAILED(hr)) {
    RemoveFeature(pXml, nullptr, kPriv, u"JobUserLogin");
    return hr;
  }
  const bool bLong = Header(pd).LoginIdForm() != 0;
  const WORD wFixed = Header(pd).LoginIdExtended();
  const std::u16string idLength = wFixed ? zv::Utf8ToUtf16(std::to_string(wFixed)) : std::u16string(bLong ? u"64" : u"16");
  HRESULT hrId = ReplaceDef(pXml, kPriv, u"JobUserLoginID", u"string", u"0", nullptr, nullptr, nullptr,
                            idLength.c_str(), u"0", nullptr, u"characters");
  hr = ReplaceDef(pXml, kPriv, u"JobUserLoginPassword", u"string", u"0", nullptr, nullptr, nullptr,
                  bLong ? u"64" : u"16", u"0", nullptr, u"characters");
  return FAILED(hrId) ? hrId : hr;
}

HRESULT IZvPrintCapabilities::AddAccountIDOptions(ZvPTXMLHandler* pXml, CApiPrinterData* pd) {
  if (!pXml || !pd) return S_OK;
  if (!pd->GetModelHeader()) return S_FALSE;
  if (!Header(pd).Has(mh::kJobAccountingPage) && !Header(pd).OffersJobAccounting()) return S_OK;
  ComPtr<IXMLDOMElement> accounting;
  HRESULT hr = pXml->FindFeature(nullptr, kPriv, u"JobAccounting", &accounting);
  if (hr != S_OK) return hr;
  // The stored list is read once: the entries the reader would hand out.
  const bool bSecond = Header(pd).UsesManageCodeList2();
  DWORD count = 0;
  std::vector<BYTE> entries;
  if (!LoadAccounts(pd, bSecond, &count, &entries) || count == 0) {
    RaiseModes(*this, pXml, accounting.Get(), {u"PromptAndValidate", u"DisplayList", u"VerifyUsername"});
    return S_OK;
  }
  ComPtr<IXMLDOMElement> list;
  hr = NewFeature(pXml, pd, accounting.Get(), kPriv, u"JobAccountIDList", u"PickMany", kTextAccountList, &list);
  for (DWORD i = 0; i < count && SUCCEEDED(hr); ++i) {
    const BYTE* e = entries.data() + static_cast<size_t>(i) * kAccountEntry;
    const std::u16string description = WideField(e + kDescriptionAt, kDescriptionChars - 1);
    ComPtr<IXMLDOMElement> option;
    hr = pXml->AddOption(list.Get(), kPriv, HexName("AccountID", "%.4X", i).c_str(), &option);
    if (SUCCEEDED(hr)) hr = pXml->SetAttributeValue(option.Get(), nullptr, u"constrained", kPsk, u"None");
    if (SUCCEEDED(hr)) hr = SetDisplayText(pXml, option.Get(), description.c_str());
    if (SUCCEEDED(hr))
      hr = pXml->AddScoredProperty(option.Get(), kPriv, u"Description", kXsd, u"string", description.c_str());
    // The account code itself is a secret of the printer's setup.
    if (SUCCEEDED(hr)) hr = pXml->AddScoredProperty(option.Get(), kPriv, u"AccountID", kXsd, u"string", u"");
    ComPtr<IXMLDOMElement> names;
    if (SUCCEEDED(hr)) hr = pXml->AppendScoredProperty(option.Get(), kPriv, u"UserName", &names);
    for (unsigned s = 0; s < kNameSlots && SUCCEEDED(hr); ++s) {
      const std::u16string name = WideField(e + kNamesAt + 2 * kNameChars * s, kNameChars - 1);
      if (name.empty()) break;
      hr = pXml->AddScoredProperty(names.Get(), kPriv, HexName("UserName", "%.3X", s).c_str(), kXsd, u"string",
                                   name.c_str());
    }
  }
  return hr;
}

HRESULT IZvPrintCapabilities::AddUserIDOptions(ZvPTXMLHandler* pXml, CApiPrinterData* pd) {
  if (!pXml || !pd) return S_OK;
  if (!pd->GetModelHeader()) return S_FALSE;
  if (!Header(pd).OffersUserLogin()) return S_OK;
  ComPtr<IXMLDOMElement> login;
  HRESULT hr = pXml->FindFeature(nullptr, kPriv, u"JobUserLogin", &login);
  if (hr != S_OK) return hr;
  // The stored list is read once: the entries the reader would hand out.
  std::vector<BYTE> entries;
  const DWORD count = LoadLogins(pd, &entries);
  if (count == 0) {
    RaiseModes(*this, pXml, login.Get(), {u"PromptAndValidate", u"VerifyUsername"});
    return S_OK;
  }
  ComPtr<IXMLDOMElement> list;
  hr = NewFeature(pXml, pd, login.Get(), kPriv, u"JobUserIDList", u"PickMany", kTextLoginList, &list);
  for (DWORD i = 0; i < count && SUCCEEDED(hr); ++i) {
    const BYTE* e = entries.data() + static_cast<size_t>(i) * kLoginEntry;
    const std::u16string id = ByteField(e, kLoginUserIdBytes);
    const std::u16string user = ByteField(e + kLoginUserNameAt, kLoginUserNameBytes);
    ComPtr<IXMLDOMElement> option;
    hr = pXml->AddOption(list.Get(), kPriv, HexName("UserID", "%.4X", i).c_str(), &option);
    if (SUCCEEDED(hr)) hr = pXml->SetAttributeValue(option.Get(), nullptr, u"constrained", kPsk, u"None");
    if (SUCCEEDED(hr)) hr = SetDisplayText(pXml, option.Get(), id.c_str());
    if (SUCCEEDED(hr)) hr = pXml->AddScoredProperty(option.Get(), kPriv, u"UserID", kXsd, u"string", id.c_str());
    if (SUCCEEDED(hr)) hr = pXml->AddScoredProperty(option.Get(), kPriv, u"UserName", kXsd, u"string", user.c_str());
  }
  return hr;
}
