// Job-storage capability writers: JobStorage with its nested features, the
// job name, and the stored virtual mailboxes and user boxes of a request.
#define ZV_DEBUG_PREFIX "Unknown: "
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "framework/dm_constraint.h"
#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/printer_data_api.h"
#include "framework/user_box_list.h"
#include "framework/virtual_mailbox_list.h"
#include "print_capabilities.h"
#include "pt_schema.h"
#include "pt_xml_handler.h"

using zv::com::Bstr;
using zv::com::ComPtr;
using namespace pt;

namespace {

namespace mh = model_header;

// Performs no null check of its own; the methods below that call it first return when
// GetModelHeader() is null.
ModelHeader Header(CApiPrinterData* pd) { return ModelHeader(pd->GetModelHeader()); }

// Limits the record index that is scanned, not the number of boxes written, so records skipped as
// unlisted use it up too. The highest option name is therefore UserBox03E8 (record 1000).
constexpr DWORD kMaxListedUserBoxes = 1000;
// The default access code of a stored job.
constexpr char16_t kDefaultAccessCode[] = u"0000";
// Texts of the barcode's lower positions (ours: the position table names
// only the upper two).
constexpr UINT kTextLowerLeft = 257;
constexpr UINT kTextLowerRight = 258;

// Row shape shared by three tables: storage options, barcode positions and user box modes. Only
// the storage table sets refs; the other two leave it 0.
struct StorageOption {
  const char16_t* local;  // null: psk:None
  UINT text;
  int refs;  // bit 0 AccessCode, bit 1 UseAccessCode, bit 2 HPBSelection
};

// Keeps the low 16 bits and pads them to four uppercase digits, so prefix VMB with 10 gives
// VMB000A. The 24-byte buffer holds the prefix, the digits and the terminator; snprintf would cut
// a longer prefix short.
std::u16string Hex4(const char* prefix, unsigned n) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%s%.4X", prefix, n & 0xFFFFu);
  std::u16string out;
  for (const char* p = buf; *p; ++p) out.push_back(static_cast<char16_t>(*p));
  return out;
}

// A byte text of at most n bytes, each byte one character.
std::u16string ByteText(const BYTE* p, size_t n) {
  // Stops at the first zero byte or after n bytes, so a field filled to its end without a
  // terminator is not overrun. No code page is applied: byte 0xE9 becomes character U+00E9.
  std::u16string out;
  for (size_t i = 0; i < n && p[i]; ++i) out.push_back(static_cast<char16_t>(p[i]));
  return out;
}

// A wide text of at most n characters.
std::u16string WideText(const BYTE* p, size_t n) {
  std::u16string out;
  for (size_t i = 0; i < n; ++i) {
    // Records are plain bytes with no promised alignment, hence the copy instead of a char16_t
    // pointer. Since n counts characters, up to 2 * n bytes are read.
    char16_t c;
    std::memcpy(&c, p + 2 * i, 2);
    if (!c) break;
    out.push_back(c);
  }
  return out;
}

}  // namespace

// Writes the whole JobStorage feature with its nested features first, and the parameter
// definitions its options refer to last. AddVirtualMailBoxOptions and AddUserBoxOptions look this
// feature up later and do nothing without it, so it has to run before them. A model without a
// header or without job storage yields S_OK and an unchanged document.
HRESULT IZvPrintCapabilities::BuildJobStorage(ZvPTXMLHandler* pXml, CApiPrinterData* pd) {
  if (!pd->GetModelHeader()) return S_OK;
  bool bVmb = false, bUserBox = false;
  {
    // The checker lives only for this block; its two answers are copied out before anything is
    // written. If it cannot be allocated, job storage counts as unsupported.
    std::unique_ptr<CDMConstraint> checker(new (std::nothrow) CDMConstraint(pd));
    if (!checker || !checker->IsJobStorageSupported()) return S_OK;
    bVmb = checker->IsVirtualMailBoxSupported();
    bUserBox = checker->IsUserBoxSupported();
  }
  const ModelHeader header = Header(pd);
  const WORD wClass = header.ModelClass();
  const bool bRetention = header.Has(mh::kJobRetentionStorage);
  const bool bBarcode = header.PrintsStoredJobBarcode();
  const bool bHarbor = (wClass == 3 || wClass == 5) && header.Has(mh::kDeviceStorage);
  // Runs parallel to kOptions by index, so a row added or moved in one table must be added or
  // moved in the other. A model with nothing but retention storage gets entries 0 to 4: None,
  // QuickCopy, ProofHold, JobStorage and PrivatePrint.
  const bool conditions[12] = {true,
                               bRetention,
                               bRetention,
                               bRetention,
                               bRetention,
                               bBarcode,
                               bBarcode,
                               bBarcode && bVmb,
                               bHarbor,
                               bHarbor,
                               header.Has(mh::kNoForcedCollation),
                               bUserBox};
  static constexpr StorageOption kOptions[12] = {
      {nullptr, 1891, 0},         {u"QuickCopy", 464, 0},      {u"ProofHold", 465, 0},
      {u"JobStorage", 467, 3},    {u"PrivatePrint", 466, 1},   {u"Temporary", 470, 0},
      {u"Permanent", 471, 0},     {u"VirtualMailBox", 1104, 0}, {u"HarborPrintBox", 499, 4},
      {u"FormGallery", 477, 0},   {u"SharedDataBox", 475, 0},  {u"UserBox", 7023, 0}};

  ComPtr<IXMLDOMElement> storage;
  HRESULT hr = NewFeature(pXml, pd, nullptr, kPriv, u"JobStorage", u"PickOne", 463, &storage);
  // Collects the reference bits of the options really written, which later decides which
  // definitions are created. With JobStorage (3) and PrivatePrint (1) the result is 3: both access
  // code definitions are written and the HPBSelection one is not.
  int refs = 0;
  for (size_t i = 0; i < 12 && SUCCEEDED(hr); ++i) {
    if (!conditions[i]) continue;
    const StorageOption& o = kOptions[i];
    ComPtr<IXMLDOMElement> option;
    hr = AddTextOption(pXml, pd, storage.Get(), o.local ? kPriv : kPsk, o.local ? o.local : u"None", o.text, &option);
    if (SUCCEEDED(hr) && (o.refs & 1))
      hr = pXml->AddScoredParameterRef(option.Get(), kPriv, u"AccessCode", u"JobStorageAccessCode");
    if (SUCCEEDED(hr) && (o.refs & 2))
      hr = pXml->AddScoredParameterRef(option.Get(), kPriv, u"UseAccessCode", u"JobStorageUseAccessCode");
    if (SUCCEEDED(hr) && (o.refs & 4))
      hr = pXml->AddScoredParameterRef(option.Get(), kPriv, u"HPBSelection", u"JobStorageHPBSelection");
    if (SUCCEEDED(hr)) refs |= o.refs;
  }
  if (SUCCEEDED(hr)) hr = BuildJobBarcode(pXml, pd, storage.Get());
  // The prompt requires that OffersUserBox() is false, while BuildJobUserBox requires it to be
  // true, so one model never gets both nested features.
  if (SUCCEEDED(hr) && bBarcode && !header.OffersUserBox()) {
    ComPtr<IXMLDOMElement> prompt;
    hr = NewFeature(pXml, pd, storage.Get(), kPriv, u"JobStorageVMBPrompt", u"PickOne", 78, &prompt);
    if (SUCCEEDED(hr)) hr = AddOffOnOptions(pXml, pd, prompt.Get());
  }
  if (SUCCEEDED(hr)) hr = BuildJobUserBox(pXml, pd, storage.Get());
  // The nested features were created under JobStorage, so a failure in any of them drops the
  // feature as a whole. Returning here also leaves the existing parameter definitions untouched.
  if (FAILED(hr)) {
    RemoveFeature(pXml, nullptr, kPriv, u"JobStorage");
    return hr;
  }
  // The base file's definitions give way to the model's.
  struct Def {
    // The same bit values as StorageOption::refs; the two must be kept in step.
    int ref;
    const char16_t* name;
    const char16_t* def;
    const char16_t* maxLen;
    const char16_t* minLen;
    const char16_t* unit;
  };
  // Each default satisfies its own length limits: 0000 has exactly 4 characters, Off has 3 within
  // 2 to 3, and 001 has exactly 3.
  const Def defs[] = {{1, u"JobStorageAccessCode", kDefaultAccessCode, u"4", u"4", u"number"},
                      {2, u"JobStorageUseAccessCode", u"Off", u"3", u"2", u"characters"},
                      {4, u"JobStorageHPBSelection", u"001", u"3", u"3", u"number"}};
  // The old definition is removed even when the model writes no option that refers to it, so no
  // definition without a user stays behind. The removal also goes on for the remaining names after
  // a failed ReplaceDef.
  for (const Def& d : defs) {
    ComPtr<IXMLDOMElement> old;
    if (pXml->FindParameterDef(nullptr, kPriv, d.name, &old) == S_OK) pXml->RemoveChild(pXml->RootElement(), old.Get());
    if (!(refs & d.ref) || FAILED(hr)) continue;
    hr = ReplaceDef(pXml, kPriv, d.name, u"string", d.def, nullptr, nullptr, nullptr, d.maxLen, d.minLen,
                               nullptr, d.unit);
  }
  return hr;
}

// Returns S_OK without writing when the model prints no barcode or carries the kNoJobBarcode flag,
// so BuildJobStorage simply goes on. JobBarcode hangs under the given storage element, and the ID,
// position and orientation features hang under JobBarcode.
HRESULT IZvPrintCapabilities::BuildJobBarcode(ZvPTXMLHandler* pXml, CApiPrinterData* pd, IXMLDOMElement* pStorage) {
  if (!pd->GetModelHeader() || !Header(pd).PrintsStoredJobBarcode() || Header(pd).Has(mh::kNoJobBarcode)) return S_OK;
  ComPtr<IXMLDOMElement> barcode;
  HRESULT hr = NewFeature(pXml, pd, pStorage, kPriv, u"JobBarcode", u"PickOne", 250, &barcode);
  if (SUCCEEDED(hr)) hr = AddTextOption(pXml, pd, barcode.Get(), kPsk, u"None", 1891, nullptr);
  if (SUCCEEDED(hr)) hr = AddTextOption(pXml, pd, barcode.Get(), kPriv, u"FirstPageOnly", 251, nullptr);
  if (SUCCEEDED(hr)) hr = AddTextOption(pXml, pd, barcode.Get(), kPriv, u"AllPages", 252, nullptr);
  if (!barcode) return hr;
  ComPtr<IXMLDOMElement> id;
  hr = NewFeature(pXml, pd, barcode.Get(), kPriv, u"PrintBarcodeID", u"PickOne", 253, &id);
  if (SUCCEEDED(hr)) hr = AddOffOnOptions(pXml, pd, id.Get());
  ComPtr<IXMLDOMElement> position;
  hr = NewFeature(pXml, pd, barcode.Get(), kPriv, u"BarcodePosition", u"PickOne", 256, &position);
  static constexpr StorageOption kPositions[] = {{u"UpperLeft", 251, 0},
                                                 {u"UpperRight", 252, 0},
                                                 {u"LowerLeft", kTextLowerLeft, 0},
                                                 {u"LowerRight", kTextLowerRight, 0}};
  // Every row has a name in the private namespace, so the null fallback used by the storage table
  // is not needed here.
  for (const StorageOption& o : kPositions) {
    if (FAILED(hr)) break;
    hr = AddTextOption(pXml, pd, position.Get(), kPriv, o.local, o.text, nullptr);
  }
  ComPtr<IXMLDOMElement> orientation;
  hr = NewFeature(pXml, pd, barcode.Get(), kPriv, u"BarcodeOrientation", u"PickOne", 255, &orientation);
  if (SUCCEEDED(hr)) hr = AddTextOption(pXml, pd, orientation.Get(), kPriv, u"Horizontal", 444, nullptr);
  if (SUCCEEDED(hr)) hr = AddTextOption(pXml, pd, orientation.Get(), kPriv, u"Vertical", 445, nullptr);
  return hr;
}

// Creates the JobUserBox feature that AddUserBoxOptions later searches for inside JobStorage. It
// does not clean up after a failure itself: BuildJobStorage removes the enclosing feature.
HRESULT IZvPrintCapabilities::BuildJobUserBox(ZvPTXMLHandler* pXml, CApiPrinterData* pd, IXMLDOMElement* pStorage) {
  if (!pd->GetModelHeader() || !Header(pd).OffersUserBox()) return S_OK;
  ComPtr<IXMLDOMElement> box;
  HRESULT hr = NewFeature(pXml, pd, pStorage, kPriv, u"JobUserBox", u"PickOne", 7023, &box);
  // A null name stands for psk:Off in this table, not for psk:None as in the storage table.
  static constexpr StorageOption kModes[] = {{nullptr, 1891, 0},           {u"UseSpecificBox", 7012, 0},
                                             {u"PromptOnly", 7013, 0},     {u"DisplayList", 7014, 0},
                                             {u"VerifyUsername", 7015, 0}};
  for (const StorageOption& o : kModes) {
    if (FAILED(hr)) break;
    ComPtr<IXMLDOMElement> option;
    hr = AddTextOption(pXml, pd, box.Get(), o.local ? kPriv : kPsk, o.local ? o.local : u"Off", o.text, &option);
    // Off needs no box and so takes no parameters. The four other modes all refer to the same two
    // definitions, which is why both are written below without collecting reference bits.
    if (SUCCEEDED(hr) && o.local) hr = pXml->AddScoredParameterRef(option.Get(), kPriv, u"BoxNumber", u"JobUserBoxNumber");
    if (SUCCEEDED(hr) && o.local) hr = pXml->AddScoredParameterRef(option.Get(), kPriv, u"Password", u"JobUserBoxPassword");
  }
  if (FAILED(hr)) return hr;
  static constexpr const char16_t* kDefs[] = {u"JobUserBoxNumber", u"JobUserBoxPassword"};
  for (const char16_t* name : kDefs) {
    ComPtr<IXMLDOMElement> old;
    if (pXml->FindParameterDef(nullptr, kPriv, name, &old) == S_OK) pXml->RemoveChild(pXml->RootElement(), old.Get());
  }
  // An integer from 1 to 1000 in steps of 1, with 1 as the default.
  hr = ReplaceDef(pXml, kPriv, u"JobUserBoxNumber", u"integer", u"1", u"1000", u"1", u"1", nullptr,
                             nullptr, nullptr, u"number");
  // At most 16 characters, and an empty text is allowed. The default is the literal word
  // Undefined.
  if (SUCCEEDED(hr))
    hr = ReplaceDef(pXml, kPriv, u"JobUserBoxPassword", u"string", u"Undefined", nullptr, nullptr,
                               nullptr, u"16", u"0", nullptr, u"characters");
  return hr;
}

// Writes the JobJobName feature with two options, then replaces the three definitions they refer
// to. Unlike the storage writers it does not consult the model header.
HRESULT IZvPrintCapabilities::BuildJobJobName(ZvPTXMLHandler* pXml, CApiPrinterData* pd) {
  {
    // If the checker cannot be allocated, the feature is still written; only an explicit no from
    // the checker skips it. BuildJobStorage decides the opposite way.
    std::unique_ptr<CDMConstraint> checker(new (std::nothrow) CDMConstraint(pd));
    if (checker && !checker->IsJobNameSupported()) return S_OK;
  }
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = NewFeature(pXml, pd, nullptr, kPriv, u"JobJobName", u"PickOne", 247, &feature);
  if (SUCCEEDED(hr)) {
    // The two options keep separate results, so a failure in ApplicationDefined does not stop
    // CustomJobName from being tried. The first option's failure wins when both fail, and either
    // one removes the feature.
    ComPtr<IXMLDOMElement> app, custom;
    HRESULT h1 = AddTextOption(pXml, pd, feature.Get(), kPriv, u"ApplicationDefined", 248, &app);
    if (SUCCEEDED(h1))
      h1 = pXml->AddScoredParameterRef(app.Get(), kPriv, u"NoApplicationName", u"JobNameNoApplicationName");
    if (SUCCEEDED(h1)) h1 = pXml->AddScoredParameterRef(app.Get(), kPriv, u"OverwriteMode", u"JobNameOverwriteMode");
    hr = AddTextOption(pXml, pd, feature.Get(), kPriv, u"CustomJobName", 242, &custom);
    if (SUCCEEDED(hr)) hr = pXml->AddScoredParameterRef(custom.Get(), kPriv, u"CustomName", u"JobNameCustomName");
    // Both options point at the same JobNameOverwriteMode definition, so changing that definition
    // affects both.
    if (SUCCEEDED(hr)) hr = pXml->AddScoredParameterRef(custom.Get(), kPriv, u"OverwriteMode", u"JobNameOverwriteMode");
    if (FAILED(h1)) hr = h1;
  }
  if (FAILED(hr)) {
    RemoveFeature(pXml, nullptr, kPriv, u"JobJobName");
    return hr;
  }
  struct Def {
    const char16_t* name;
    const char16_t* def;
    const char16_t* maxLen;
  };
  static constexpr Def kDefs[] = {{u"JobNameNoApplicationName", u"On", u"3"},
                                  {u"JobNameCustomName", u"_Undefined_", u"80"},
                                  {u"JobNameOverwriteMode", u"AppendDateTime", u"32"}};
  // All three old definitions are removed before the first new one is written.
  for (const Def& d : kDefs) {
    ComPtr<IXMLDOMElement> old;
    if (pXml->FindParameterDef(nullptr, kPriv, d.name, &old) == S_OK) pXml->RemoveChild(pXml->RootElement(), old.Get());
  }
  for (const Def& d : kDefs) {
    if (FAILED(hr)) break;
    // Comparing pointers is enough because d refers to an element of kDefs itself. Only the first
    // definition needs at least 2 characters, which its default On just meets; the others need 1.
    const bool first = d.name == kDefs[0].name;
    hr = ReplaceDef(pXml, kPriv, d.name, u"string", d.def, nullptr, nullptr, nullptr, d.maxLen,
                               first ? u"2" : u"1", nullptr, u"characters");
  }
  return hr;
}

// Adds the stored mailboxes as a JobStorageVMBList feature inside an existing JobStorage. It
// serves models that print the barcode but offer no user box; for others, and when the list is
// empty or cannot be read, it returns S_OK and adds nothing.
HRESULT IZvPrintCapabilities::AddVirtualMailBoxOptions(ZvPTXMLHandler* pXml, CApiPrinterData* pd) {
  if (!pXml || !pd || !pd->GetModelHeader()) return S_OK;
  if (!Header(pd).PrintsStoredJobBarcode() || Header(pd).OffersUserBox()) return S_OK;
  ComPtr<IXMLDOMElement> storage;
  if (pXml->FindFeature(nullptr, kPriv, u"JobStorage", &storage) != S_OK) return S_OK;
  DWORD count = 0;
  // The list is read in two calls: a null buffer asks for the count, then a buffer of that many
  // records receives the data. Zero means success.
  if (ReadVirtualMailBoxList(pd, &count, nullptr) != 0 || count == 0) return S_OK;
  std::vector<BYTE> list(static_cast<size_t>(count) * zv::kVmbRecordSize, 0);
  if (ReadVirtualMailBoxList(pd, &count, list.data()) != 0) return S_OK;
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = NewFeature(pXml, pd, storage.Get(), kPriv, u"JobStorageVMBList", u"PickMany", 194, &feature);
  for (DWORD i = 0; i < count && SUCCEEDED(hr); ++i) {
    const BYTE* e = list.data() + i * zv::kVmbRecordSize;
    ComPtr<IXMLDOMElement> option;
    // Mailbox names count from zero, so the first is VMB0000, whereas user box names start at
    // UserBox0001.
    hr = pXml->AddOption(feature.Get(), kPriv, Hex4("VMB", i).c_str(), &option);
    if (SUCCEEDED(hr)) hr = pXml->SetAttributeValue(option.Get(), nullptr, u"constrained", kPsk, u"None");
    // The display text fills the record up to kVmbTextOffset. That offset is in bytes, and halving
    // it gives the limit in wide characters.
    if (SUCCEEDED(hr)) hr = SetDisplayText(pXml, option.Get(), WideText(e, zv::kVmbTextOffset / 2).c_str());
    if (SUCCEEDED(hr))
      hr = pXml->AddScoredProperty(option.Get(), kPriv, u"VirtualOutputTray", kXsd, u"string",
                                   ByteText(e + zv::kVmbTextOffset, zv::kVmbTextEnd - zv::kVmbTextOffset).c_str());
  }
  return hr;
}

// Lists the user boxes under JobUserBox, which BuildJobUserBox must have created already. Null
// arguments give E_INVALIDARG and a missing model header S_FALSE, unlike AddVirtualMailBoxOptions,
// which answers S_OK to both.
HRESULT IZvPrintCapabilities::AddUserBoxOptions(ZvPTXMLHandler* pXml, CApiPrinterData* pd) {
  if (!pXml || !pd) return E_INVALIDARG;
  if (!pd->GetModelHeader()) return S_FALSE;
  if (!Header(pd).OffersUserBox()) return S_OK;
  ComPtr<IXMLDOMElement> storage, box;
  if (pXml->FindFeature(nullptr, kPriv, u"JobStorage", &storage) != S_OK) return S_OK;
  if (pXml->FindFeature(storage.Get(), kPriv, u"JobUserBox", &box) != S_OK) return S_OK;
  DWORD count = 0;
  if (ReadUserBoxList(pd, &count, nullptr) != 0 || count == 0) return S_OK;
  std::vector<BYTE> list(static_cast<size_t>(count) * zv::kUserBoxSize, 0);
  if (ReadUserBoxList(pd, &count, list.data()) != 0) return S_OK;
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = NewFeature(pXml, pd, box.Get(), kPriv, u"JobUserBoxList", u"PickMany", 7016, &feature);
  DWORD listed = 0;
  for (DWORD i = 0; i < count && i < kMaxListedUserBoxes && SUCCEEDED(hr); ++i) {
    const BYTE* e = list.data() + i * zv::kUserBoxSize;
    // Skipped records still advance the index, so an option keeps the number of its record: with
    // records 1 and 3 listed, the names are UserBox0001 and UserBox0003.
    if (!e[zv::kUserBoxListedAt]) continue;
    ++listed;
    // One character less than the field size is read, which leaves its last position out; the
    // number and the user name below are read the same way.
    const std::u16string name = WideText(e + zv::kUserBoxNameAt, zv::kUserBoxNameChars - 1);
    ComPtr<IXMLDOMElement> option;
    hr = pXml->AddOption(feature.Get(), kPriv, Hex4("UserBox", i + 1).c_str(), &option);
    if (SUCCEEDED(hr)) hr = pXml->SetAttributeValue(option.Get(), nullptr, u"constrained", kPsk, u"None");
    if (SUCCEEDED(hr)) hr = SetDisplayText(pXml, option.Get(), name.c_str());
    // Parallel to kNames by index. The password entry is an empty text, yet the property is still
    // written, so every option carries the same five properties.
    const std::u16string values[5] = {
        name, ByteText(e + zv::kUserBoxNumberAt, zv::kUserBoxNumberSize - 1),
        // The stored password stays out of the document.
        std::u16string(), WideText(e + zv::kUserBoxUserAt, zv::kUserBoxUserChars - 1),
        e[zv::kUserBoxVerifyAt] ? u"True" : u"False"};
    static constexpr const char16_t* kNames[5] = {u"BoxName", u"BoxNumber", u"Password", u"UserName",
                                                  u"VerifyPassword"};
    for (int k = 0; k < 5 && SUCCEEDED(hr); ++k)
      hr = pXml->AddScoredProperty(option.Get(), kPriv, kNames[k], kXsd, u"string", values[k].c_str());
  }
  std::memset(list.data(), 0, list.size());
  // A list feature without options, or one cut short by an error, is taken out again; JobUserBox
  // itself stays.
  if (listed == 0 || FAILED(hr)) RemoveFeature(pXml, box.Get(), kPriv, u"JobUserBoxList");
  // Without a listed box, the two modes DisplayList and VerifyUsername are constrained rather than
  // deleted. Off, UseSpecificBox and PromptOnly keep their state.
  if (listed == 0) {
    static constexpr const char16_t* kRaised[] = {u"DisplayList", u"VerifyUsername"};
    for (const char16_t* local : kRaised) {
      ComPtr<IXMLDOMElement> option;
      if (pXml->FindNamedElement(box.Get(), kPsf, u"Option", kPriv, local, &option) == S_OK)
        RaiseConstraint(pXml, option.Get(), 3);
    }
    // Having no box to list is not an error, and a failure to create the list feature ends here as
    // S_OK too. Because listed is raised before its option is written, an error while writing a
    // box is still returned.
    hr = S_OK;
  }
  return hr;
}
