// The watermark list store: load and merge of the shared and the per-user
// records, the predefined watermarks, fonts, colours and the save.
#include "framework/watermark_store.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "framework/debug.h"
#include "framework/model_header_words.h"
#include "framework/modeldata/record.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "framework/ui/dialog_helpers.h"
#include "platform/devmode.h"
#include "platform/memory.h"
#include "platform/registry.h"
#include "platform/screen.h"
#include "platform/strings.h"
#include "platform/transaction.h"
#include "platform/version.h"
#include "platform/wingdi.h"
#include "platform/wingdi_text.h"

namespace {

// Every stored record is this size when written; AppendStored copes with values whose records are
// shorter or longer.
constexpr DWORD kRecordSize = sizeof(WatermarkRecord);
// Room, in characters, of each buffer handed to LoadResString. That method writes a terminator at
// index 259 without knowing the buffer's size, so a smaller buffer would be overrun.
constexpr DWORD kResChars = 260;
constexpr double kPi = 3.14159265358979323846;

// A palette colour and the string resource that names it. COLORREF holds blue in the high byte and
// red in the low one, so 0x0000FF is red and 0xFF0000 is blue.
struct ColourEntry {
  COLORREF cr;
  UINT uNameId;
};
// Entries 0 to 8: the colour palette; 9 to 18: the grey palette.
constexpr ColourEntry kColours[19] = {
    {0x000000, 1870}, {0xC8C8C8, 1871}, {0x0000FF, 1872}, {0x00FFFF, 1873}, {0x00FF00, 1874},
    {0xFFFF00, 1875}, {0xFF0000, 1876}, {0xFF00FF, 1877}, {0x000000, 1878}, {0xE6E6E6, 1900},
    {0xCCCCCC, 1901}, {0xB3B3B3, 1902}, {0x999999, 1903}, {0x808080, 1904}, {0x666666, 1905},
    {0x4D4D4D, 1906}, {0x333333, 1907}, {0x1A1A1A, 1908}, {0x000000, 1909},
};
// The default colours repeat palette entries 1 and 15, value and name id together. Change a pair
// only along with its kColours entry, or FixColours will no longer recognise the colour.
constexpr COLORREF kColourDefault = 0xC8C8C8;
constexpr UINT kColourDefaultId = 1871;
constexpr COLORREF kGreyDefault = 0x4D4D4D;
constexpr UINT kGreyDefaultId = 1906;

// Stops at cchMax even when there is no terminator, so it can measure fixed fields that are filled
// to the end.
size_t WideLength(const WCHAR* p, size_t cchMax) {
  size_t n = 0;
  while (n < cchMax && p[n]) ++n;
  return n;
}

// The view points into the record and copies nothing: it must not outlive the record or be kept
// across a change of the name.
std::u16string_view NameOf(const WatermarkRecord& r) {
  return std::u16string_view(r.szName, WideLength(r.szName, kWMarkNameChars));
}

// Copies a wide text up to its terminator, cut to the field and terminated;
// the rest of the field is cleared.
void PutWide(WCHAR* pField, size_t cchField, const WCHAR* pszText) {
  // The field is cleared before the text is read, so pszText must not lie inside pField. At most
  // cchField - 1 characters are copied, which leaves a zero at the end; cchField must be at least
  // 1.
  std::memset(pField, 0, cchField * sizeof(WCHAR));
  if (!pszText) return;
  const size_t n = WideLength(pszText, cchField - 1);
  std::memcpy(pField, pszText, n * sizeof(WCHAR));
}

// The same contract as PutWide, counted in bytes: a null text leaves the field empty, and a long
// one is cut to cbField - 1 bytes.
void PutAnsi(char* pField, size_t cbField, const char* pszText) {
  std::memset(pField, 0, cbField);
  if (!pszText) return;
  const size_t n = strnlen(pszText, cbField - 1);
  std::memcpy(pField, pszText, n);
}

// Reads a field of the private block by its byte offset. A null block, or one whose dwSize ends
// before the field does, reads as 0: the BYTE at 1000 needs a dwSize of at least 1001. The copy
// also spares the field any alignment.
template <typename T>
T MainField(const PrivateBlockHeader* pMain, DWORD offset) {
  T value{};
  if (pMain && pMain->dwSize >= offset + sizeof(T))
    std::memcpy(&value, reinterpret_cast<const BYTE*>(pMain) + offset, sizeof(T));
  return value;
}

// The records a stored value holds: count records of data size / count bytes;
// a count below 1 makes the whole value one record; a count above the data
// size is not believed, and the value's whole 948-byte records are read.
void StoredLayout(size_t cbData, DWORD dwCount, size_t* pcRecords, size_t* pcbRecord) {
  // The zero count is handled first because the last branch divides by it. With 3792 bytes, a
  // count of 4 gives four records of 948 bytes, a count of 0 gives one record of 3792, and a count
  // of 5000 is refused and gives 3792 / 948 = 4 records.
  if (dwCount == 0) {
    *pcRecords = cbData ? 1 : 0;
    *pcbRecord = cbData;
  } else if (dwCount > cbData) {
    *pcRecords = cbData / kRecordSize;
    *pcbRecord = kRecordSize;
  } else {
    *pcRecords = dwCount;
    *pcbRecord = cbData / dwCount;
  }
}

// A property's field: offset and size; kind 1 a wide text, 2 an ANSI text;
// size 0 names no field.
struct FieldPlace {
  DWORD offset;
  // In bytes for text fields too, so SetField divides it by the size of a WCHAR before it calls
  // PutWide.
  DWORD size;
  // Kind 0 is copied as raw bytes, exactly size of them.
  BYTE kind;
};
// Indexed by property number; 7 and 12 name no field. The offsets are plain numbers that must
// follow the layout of WatermarkRecord, so a change to that structure has to be repeated here.
constexpr FieldPlace kFields[27] = {
    {80, 80, 1},  {0, 80, 1},   {164, 40, 2}, {204, 4, 0},  {208, 76, 1},  {288, 4, 0}, {292, 4, 0},
    {0, 0, 0},    {296, 4, 0},  {300, 1, 0},  {304, 4, 0},  {308, 4, 0},   {0, 0, 0},   {312, 1, 0},
    {316, 4, 0},  {320, 1, 0},  {324, 4, 0},  {328, 4, 0},  {332, 2, 0},   {334, 1, 0}, {336, 4, 0},
    {410, 520, 1}, {408, 1, 0}, {932, 4, 0},  {936, 4, 0},  {940, 1, 0},   {944, 4, 0},
};

}  // namespace

// Texts read from a store may fill their fields completely. Setting the last element to zero
// bounds each of them, at the cost of the last character of a text that used the whole field.
void TerminateWatermarkTexts(WatermarkRecord* p) {
  if (!p) return;
  p->szName[kWMarkNameChars - 1] = 0;
  p->szText[kWMarkNameChars - 1] = 0;
  p->szFontName[kWMarkFontBytes - 1] = 0;
  p->szColorName[kWMarkColorNameChars - 1] = 0;
  p->szImagePath[kWMarkImagePathChars - 1] = 0;
}

// ---- CWMSettings ------------------------------------------------------------------

CWMSettings::CWMSettings(CApiPrinterData* pPrinterData) : m_pPrinterData(pPrinterData) {}

// The result points into m_record, so a write through it changes the definition directly, without
// the cutting and terminating that SetField does.
void* CWMSettings::GetFieldAddress(INT nProperty) {
  if (nProperty < 0 || nProperty > 26 || kFields[nProperty].size == 0) return nullptr;
  return reinterpret_cast<BYTE*>(&m_record) + kFields[nProperty].offset;
}

bool CWMSettings::SetField(INT nProperty, const void* pValue) {
  // Property 8 has an address but cannot be set through this method.
  if (!pValue || nProperty == 8) return false;
  BYTE* pField = static_cast<BYTE*>(GetFieldAddress(nProperty));
  if (!pField) return false;
  const FieldPlace& f = kFields[nProperty];
  if (f.kind == 1) {
    PutWide(reinterpret_cast<WCHAR*>(pField), f.size / sizeof(WCHAR), static_cast<const WCHAR*>(pValue));
  } else if (f.kind == 2) {
    PutAnsi(reinterpret_cast<char*>(pField), f.size, static_cast<const char*>(pValue));
  } else {
    // The caller's value must be at least as large as the field: property 18 reads 2 bytes from
    // pValue, property 3 reads 4.
    std::memcpy(pField, pValue, f.size);
  }
  return true;
}

// ---- CWMarkLinkFromToReg: the list ---------------------------------------------------

struct CWMarkLinkFromToReg::SaveResult {
  bool bSaved;          // every write made succeeded and was committed
  bool bSharedWritten;  // the shared records reached printer data
};

CWMarkLinkFromToReg::CWMarkLinkFromToReg(CApiPrinterData* pPrinterData, PrivateBlockHeader* pMain, BYTE bNoSave)
    : m_pPrinterData(pPrinterData), m_pMain(pMain), m_bNoSave(bNoSave) {}

CWMarkLinkFromToReg::~CWMarkLinkFromToReg() { FreeList(); }

// Deletes the head node as well, so the next AddTail or LoadList has to create one. Pointers
// obtained from FindWatermark, GetAt or CollectRecords are dangling after this.
void CWMarkLinkFromToReg::FreeList() {
  WatermarkNode* p = m_pHead;
  while (p) {
    // The link is read before the node that holds it is deleted.
    WatermarkNode* pNext = p->pNext;
    delete p;
    p = pNext;
  }
  m_pHead = nullptr;
  m_pFirstShared = nullptr;
  m_dwCount = 0;
}

// Appends a copy of the record. The head is an empty node that stands before the first watermark;
// it is created on first use and not counted in m_dwCount. Names are not compared here and
// m_pFirstShared is not set: callers that need either do it themselves.
WatermarkNode* CWMarkLinkFromToReg::AddTail(const WatermarkRecord* pRecord, BYTE bUser) {
  if (!pRecord) return nullptr;
  if (!m_pHead) {
    m_pHead = new (std::nothrow) WatermarkNode{};
    if (!m_pHead) return nullptr;
  }
  auto* pNode = new (std::nothrow) WatermarkNode{};
  if (!pNode) return nullptr;
  pNode->record = *pRecord;
  TerminateWatermarkTexts(&pNode->record);
  pNode->bUser = bUser;
  WatermarkNode* pLast = m_pHead;
  while (pLast->pNext) pLast = pLast->pNext;
  pLast->pNext = pNode;
  ++m_dwCount;
  return pNode;
}

// Returns the first node with this name, ignoring case. An empty name is never found, even when a
// record with an empty name is in the list.
WatermarkNode* CWMarkLinkFromToReg::FindNode(LPCWSTR pszName) const {
  if (!pszName || !pszName[0] || !m_pHead) return nullptr;
  const std::u16string_view name(pszName, WideLength(pszName, kWMarkNameChars));
  for (WatermarkNode* p = m_pHead->pNext; p; p = p->pNext)
    if (zv::EqualsI(NameOf(p->record), name)) return p;
  return nullptr;
}

// The record stays the property of its node: changes to it change the list, and the pointer ends
// with the removal of the node.
WatermarkRecord* CWMarkLinkFromToReg::FindWatermark(LPCWSTR pszName) const {
  WatermarkNode* p = FindNode(pszName);
  return p ? &p->record : nullptr;
}

// Returns 0 both for a shared record and for a name that is not in the list.
BYTE CWMarkLinkFromToReg::IsEditable(LPCWSTR pszName) const {
  WatermarkNode* p = FindNode(pszName);
  return p ? p->bUser : 0;
}

// Overwrites the record in place, so the node keeps its position and its address. pszName only
// finds the node; the new name comes from pRecord and is not checked against the other nodes.
WatermarkNode* CWMarkLinkFromToReg::Replace(LPCWSTR pszName, const WatermarkRecord* pRecord, BYTE bUser) {
  WatermarkNode* p = FindNode(pszName);
  if (!p || !pRecord) return nullptr;
  p->record = *pRecord;
  TerminateWatermarkTexts(&p->record);
  p->bUser = bUser;
  return p;
}

// Counts from 0 over shared and per-user nodes alike, without the head; an index past the end
// gives null.
WatermarkNode* CWMarkLinkFromToReg::GetAt(INT nIndex) const {
  if (nIndex < 0 || !m_pHead) return nullptr;
  WatermarkNode* p = m_pHead->pNext;
  for (INT i = 0; p && i < nIndex; ++i) p = p->pNext;
  return p;
}

namespace {

// Unlinks pNode (after pPrev) and moves the first shared node on when it
// was that node.
void Unlink(WatermarkNode* pPrev, WatermarkNode* pNode, WatermarkNode** ppFirstShared) {
  // Because the head node precedes the first watermark, pPrev always exists and the first
  // watermark needs no special case.
  pPrev->pNext = pNode->pNext;
  // This must happen before the delete, as the search for the next shared node starts from the
  // link of the node being removed. With no shared node left the pointer becomes null.
  if (*ppFirstShared == pNode) {
    WatermarkNode* p = pNode->pNext;
    while (p && p->bUser) p = p->pNext;
    *ppFirstShared = p;
  }
  delete pNode;
}

}  // namespace

INT CWMarkLinkFromToReg::RemoveByName(LPCWSTR pszName) {
  if (!m_pHead) return 0;
  // Unlike FindNode, a null or empty name is accepted here and matches the first record whose name
  // is empty.
  const std::u16string_view name(pszName ? pszName : u"", pszName ? WideLength(pszName, kWMarkNameChars) : 0);
  for (WatermarkNode* pPrev = m_pHead; pPrev->pNext; pPrev = pPrev->pNext) {
    if (zv::EqualsI(NameOf(pPrev->pNext->record), name)) {
      Unlink(pPrev, pPrev->pNext, &m_pFirstShared);
      --m_dwCount;
      // Returning at once matters: only the first match is removed, and the loop does not go on
      // from a changed link.
      return 1;
    }
  }
  return 0;
}

INT CWMarkLinkFromToReg::RemoveAt(INT nIndex) {
  if (nIndex < 0 || !m_pHead) return 0;
  WatermarkNode* pPrev = m_pHead;
  // Stops at the node before the wanted one, which Unlink needs. For index 0 that is the head
  // itself.
  for (INT i = 0; pPrev->pNext && i < nIndex; ++i) pPrev = pPrev->pNext;
  // Covers an empty list as well as an index at or past the end.
  if (!pPrev->pNext) return 0;
  Unlink(pPrev, pPrev->pNext, &m_pFirstShared);
  --m_dwCount;
  return 1;
}

// ---- Stored values ------------------------------------------------------------------

bool CWMarkLinkFromToReg::SaveUserList(const WatermarkRecord* pRecords, DWORD cbRecords, DWORD dwCount) {
  if (!m_pPrinterData) return false;
  // An empty list is written as a value of zero bytes; this byte only supplies a valid address for
  // it.
  static const BYTE kNone = 0;
  const void* pData = (pRecords && cbRecords) ? static_cast<const void*>(pRecords) : &kNone;
  // The count goes first and the data is tried only when that worked. The two values belong
  // together, which is why WriteList runs inside a transaction: a failure between them is undone
  // there.
  const bool bCount = m_pPrinterData->SetUserReg(kWMarkCountValue, &dwCount, REG_DWORD, sizeof(dwCount));
  const bool bData = bCount && m_pPrinterData->SetUserReg(kWMarkDataValue, pData, REG_BINARY, cbRecords);
  if (!bCount || !bData) DebugPrint("CWMarkLinkFromToReg::SaveUserList(): the per-user list was not written\n");
  return bCount && bData;
}

// Asks for the size only, with a null buffer; 0 stands for no per-user records and makes LoadList
// skip them.
DWORD CWMarkLinkFromToReg::GetUserDataSize() {
  DWORD cb = 0;
  if (!m_pPrinterData || !m_pPrinterData->GetUserReg(kWMarkDataValue, nullptr, &cb)) return 0;
  return cb;
}

DWORD CWMarkLinkFromToReg::GetUserCount() {
  DWORD dwCount = 0;
  DWORD cb = sizeof(dwCount);
  // A value of another size than a DWORD is treated like a missing one and gives 0.
  if (!m_pPrinterData || !m_pPrinterData->GetUserReg(kWMarkCountValue, &dwCount, &cb) || cb != sizeof(dwCount))
    return 0;
  return dwCount;
}

// On entry *pcbBuffer is the room in pBuffer, on success the bytes read, on failure 0.
bool CWMarkLinkFromToReg::ReadUserData(LPVOID pBuffer, LPDWORD pcbBuffer) {
  if (!m_pPrinterData || !pBuffer || !pcbBuffer) return false;
  const DWORD cbRoom = *pcbBuffer;
  // The size was asked for in an earlier call, so the value is checked against the room again
  // before its length is used.
  if (!m_pPrinterData->GetUserReg(kWMarkDataValue, pBuffer, pcbBuffer) || *pcbBuffer > cbRoom) {
    *pcbBuffer = 0;
    return false;
  }
  return true;
}

// ---- Load -------------------------------------------------------------------------------

bool CWMarkLinkFromToReg::AppendStored(const BYTE* pData, size_t cbData, DWORD dwCount, BYTE bUser,
                                       DWORD* pdwAppended) {
  size_t cRecords = 0, cbRecord = 0;
  // A null pData counts as no bytes, which yields no records whatever the count says, so the loop
  // never touches the pointer.
  StoredLayout(pData ? cbData : 0, dwCount, &cRecords, &cbRecord);
  if (pdwAppended) *pdwAppended = static_cast<DWORD>(cRecords);
  // Shorter stored records are completed with zeros and longer ones are cut. A record of 900 bytes
  // leaves the last 48 bytes of the structure zero; of one of 1000 bytes the last 52 are skipped.
  const size_t cbTake = cbRecord < kRecordSize ? cbRecord : kRecordSize;
  for (size_t i = 0; i < cRecords; ++i) {
    WatermarkRecord record{};
    std::memcpy(&record, pData + i * cbRecord, cbTake);
    TerminateWatermarkTexts(&record);
    // The stored angle is replaced by the one for the current paper and the flag is cleared, so
    // the loaded record carries a fixed angle. If the paper cannot be read the whole load fails,
    // not just this record.
    if (record.bAngleFollowsPaper == 1) {
      if (!SetAngleFromPaper(&record)) return false;
      record.bAngleFollowsPaper = 0;
    }
    // Shared records are added without a look at names. A per-user record is added only if its
    // name is not yet listed, so the earlier record wins; one with an empty name is always added,
    // since FindNode finds no empty name.
    if (!bUser) {
      record.bWorking = 0;
      WatermarkNode* pNode = AddTail(&record, 0);
      if (!pNode) return false;
      // Set once, by the first shared record; LoadList starts its font check here.
      if (!m_pFirstShared) m_pFirstShared = pNode;
    } else if (!FindNode(record.szName) && !AddTail(&record, 1)) {
      return false;
    }
  }
  return true;
}

// Rebuilds the list from the stores. A false return can leave part of the records in it, so
// callers should not rely on its content then.
bool CWMarkLinkFromToReg::LoadList() {
  ZV_TRACE_SCOPE("CWMarkLinkFromToReg::LoadList()");
  FreeList();
  m_pHead = new (std::nothrow) WatermarkNode{};
  if (!m_pHead) return false;
  if (!m_pPrinterData) return false;

  DWORD dwShared = 0;
  {
    // The stores are read, and the predefined records saved when none were
    // found, without another process writing in between.
    zv::state::StoreTransaction transaction;

    bool bPredefined = false;
    DWORD dwCount = 0;
    DWORD cb = sizeof(dwCount);
    const bool bCount = m_pPrinterData->GetPrinterRegData(kWMarkCountValue, &dwCount, &cb) && cb == sizeof(dwCount);
    DWORD cbData = 0;
    m_pPrinterData->GetPrinterRegData(kWMarkDataValue, nullptr, &cbData);
    std::unique_ptr<BYTE[]> pShared;
    size_t cbShared = 0;
    // A missing count, a count of 0 or missing data each lead to the predefined records. They are
    // built in a byte buffer laid out like a stored value, so AppendStored can take both sources
    // the same way.
    if (!bCount || dwCount == 0 || cbData == 0) {
      bPredefined = true;
      dwCount = kWMarkPredefinedCount;
      cbShared = kWMarkPredefinedCount * kRecordSize;
      pShared.reset(new (std::nothrow) BYTE[cbShared]);
      if (!pShared) return false;
      CreateDefaultWatermarks(reinterpret_cast<WatermarkRecord*>(pShared.get()));
    } else {
      pShared.reset(new (std::nothrow) BYTE[cbData]);
      if (!pShared) return false;
      // If the read fails or the value has grown since its size was asked for, cbShared stays 0
      // and no shared record is loaded. The predefined ones are not substituted, so nothing
      // overwrites the stored value.
      DWORD cbRead = cbData;
      if (m_pPrinterData->GetPrinterRegData(kWMarkDataValue, pShared.get(), &cbRead) && cbRead <= cbData)
        cbShared = cbRead;
    }

    std::unique_ptr<BYTE[]> pUser;
    DWORD cbUser = GetUserDataSize();
    DWORD dwUserCount = 0;
    if (cbUser != 0) {
      dwUserCount = GetUserCount();
      pUser.reset(new (std::nothrow) BYTE[cbUser]);
      if (!pUser) return false;
      // Per-user records that cannot be read are left out; the load still goes on with the shared
      // ones.
      if (!ReadUserData(pUser.get(), &cbUser)) cbUser = 0;
    }

    // The shared records have to come first: the name check for per-user records compares against
    // what is already listed, and the font loop below expects the shared nodes in one run.
    if (!AppendStored(pShared.get(), cbShared, dwCount, 0, &dwShared)) return false;
    if (cbUser != 0 && !AppendStored(pUser.get(), cbUser, dwUserCount, 1, nullptr)) return false;

    if (bPredefined && !m_bNoSave) {
      const SaveResult saved = SaveInTransaction(true);
      if (!saved.bSaved) DebugPrint("CWMarkLinkFromToReg::LoadList(): the predefined watermarks were not saved\n");
    }
    // A transaction that did not begin or could not be committed does not fail the load, because
    // the list in memory is complete by now.
    if (transaction.Status() == ERROR_SUCCESS) {
      if (const LONG rc = transaction.Commit(); rc != ERROR_SUCCESS)
        DebugPrint("CWMarkLinkFromToReg::LoadList(): the store transaction failed (%ld)\n", static_cast<long>(rc));
    }
  }

  char szDefault[kWMarkFontBytes] = {};
  LanguageDefaultFont(szDefault, sizeof(szDefault));
  // The faces must be listed before IsListedFace is asked. If no screen device context can be had,
  // the list stays empty and every shared record gets the default face.
  ListTrueTypeFaces();
  WatermarkNode* p = m_pFirstShared;
  // Only shared records have their face replaced, and only in memory; the predefined ones were
  // already saved above. Per-user records keep the face they name, installed or not.
  for (DWORD i = 0; p && i < dwShared; ++i, p = p->pNext) {
    DebugPrint("Fontname is [%s]\n", p->record.szFontName);
    if (!IsListedFace(p->record.szFontName)) PutAnsi(p->record.szFontName, kWMarkFontBytes, szDefault);
  }

  // FixColours settles each record's colour id first; AdjustColourIds judges by those ids alone.
  FixColours();
  AdjustColourIds();
  return true;
}

// ---- Save ---------------------------------------------------------------------------------

CWMarkLinkFromToReg::SaveResult CWMarkLinkFromToReg::WriteList(bool bMarker) {
  // Relies on SaveInTransaction having checked m_pPrinterData. One call writes either the per-user
  // or the shared records, not both.
  DWORD dwUser = 0, dwShared = 0;
  if (m_pHead)
    for (const WatermarkNode* p = m_pHead->pNext; p; p = p->pNext) (p->bUser ? dwUser : dwShared)++;
  // The stored count is consulted as well so that deleting the last per-user record is saved. With
  // 2 records stored and none left in the list, dwUser is 0 but the per-user branch still runs and
  // writes an empty list.
  const bool bUser = dwUser != 0 || GetUserCount() != 0;
  const DWORD dwCount = bUser ? dwUser : dwShared;
  // Computed in 64 bits, because the stores take a DWORD size: at 948 bytes a record, 4530557
  // records would already wrap around.
  const unsigned long long cbAll = static_cast<unsigned long long>(dwCount) * kRecordSize;
  if (cbAll > 0xFFFFFFFFull) return {false, false};
  std::unique_ptr<WatermarkRecord[]> pRecords(dwCount ? new (std::nothrow) WatermarkRecord[dwCount] : nullptr);
  if (dwCount && !pRecords) return {false, false};
  // The copy uses the same test on bUser as the counting above, so it fills exactly dwCount
  // elements.
  DWORD i = 0;
  if (m_pHead)
    for (const WatermarkNode* p = m_pHead->pNext; p; p = p->pNext)
      if ((p->bUser != 0) == bUser) pRecords[i++] = p->record;
  const DWORD cb = static_cast<DWORD>(cbAll);

  if (bUser) return {SaveUserList(pRecords.get(), cb, dwCount), false};

  // The shared records, through the printer's own handle with full access.
  if (m_pPrinterData->IsThisClient()) return {true, false};
  // A client, or a printer without an own handle, has nowhere to write the shared records. That is
  // reported as saved but not as shared-written, so the caller does not treat it as an error.
  HANDLE hOwn = m_pPrinterData->GetOwnHandle();
  if (!hOwn) return {true, false};
  // With no shared records only the count is written and the old data stays. The count of 0 is
  // enough for LoadList to go back to the predefined records.
  bool bOk = m_pPrinterData->SetPrinterReg(kWMarkCountValue, REG_DWORD, &dwCount, sizeof(dwCount), hOwn);
  if (bOk && dwCount != 0)
    bOk = m_pPrinterData->SetPrinterReg(kWMarkDataValue, REG_BINARY, pRecords.get(), cb, hOwn);
  if (bOk && bMarker && dwCount != 0) {
    // The marker is set only together with shared records that were written successfully, and only
    // LoadList asks for it, when it saves the predefined ones.
    const DWORD dwOne = 1;
    bOk = m_pPrinterData->SetPrinterReg(kWMarkPredefValue, REG_DWORD, &dwOne, sizeof(dwOne), hOwn);
  }
  if (!bOk) DebugPrint("CWMarkLinkFromToReg::SaveList(): the shared list was not written\n");
  return {bOk, bOk && dwCount != 0};
}

// Wraps WriteList so that count, data and marker become visible together or not at all. Each
// failure, the commit included, is reported with both members false.
CWMarkLinkFromToReg::SaveResult CWMarkLinkFromToReg::SaveInTransaction(bool bMarker) {
  if (!m_pPrinterData) return {false, false};
  zv::state::StoreTransaction transaction;
  if (transaction.Status() != ERROR_SUCCESS) {
    DebugPrint("CWMarkLinkFromToReg::SaveList(): the store transaction did not begin (%ld)\n",
               static_cast<long>(transaction.Status()));
    return {false, false};
  }
  const SaveResult result = WriteList(bMarker);
  if (!result.bSaved) return {false, false};  // the end of the transaction undoes the writes made
  if (const LONG rc = transaction.Commit(); rc != ERROR_SUCCESS) {
    DebugPrint("CWMarkLinkFromToReg::SaveList(): the store transaction failed (%ld)\n", static_cast<long>(rc));
    return {false, false};
  }
  return result;
}

bool CWMarkLinkFromToReg::SaveList() {
  ZV_TRACE_SCOPE("CWMarkLinkFromToReg::SaveList()");
  // Passes no marker. m_bNoSave is not consulted either: it holds back the saves in LoadList and
  // ResetToDefaults, while an explicit call here writes.
  return SaveInTransaction(false).bSaved;
}

bool CWMarkLinkFromToReg::ResetToDefaults() {
  std::unique_ptr<WatermarkRecord[]> pRecords(new (std::nothrow) WatermarkRecord[kWMarkPredefinedCount]);
  if (!pRecords) return false;
  CreateDefaultWatermarks(pRecords.get());
  for (DWORD i = 0; i < kWMarkPredefinedCount; ++i) {
    WatermarkNode* pNode = AddTail(&pRecords[i], 0);
    if (!pNode) return false;
    if (i == 0) m_pFirstShared = pNode;
  }
  // With m_bNoSave set the records stay in memory and the result is still success.
  return m_bNoSave || SaveList();
}

// ---- Predefined records, language and paper --------------------------------------------

INT CWMarkLinkFromToReg::LoadResString(UINT uStringId, LPWSTR pszWide, LPSTR pszAnsi) {
  if (!pszWide || !pszAnsi) return 0;
  pszWide[0] = 0;
  pszAnsi[0] = 0;
  if (m_pPrinterData && m_pPrinterData->GetString(uStringId, pszWide, kResChars, nullptr, 0) < 0) pszWide[0] = 0;
  pszWide[kResChars - 1] = 0;
  zv::ui::CopyString(pszAnsi, kResChars, pszWide, CP_ACP, true);
  return 1;
}

// A language chosen by the user takes precedence over the printer's own. Callers look at the low
// byte, which for 0x0411 is 17, Japanese.
WORD CWMarkLinkFromToReg::DefaultsLanguage() {
  const PRINTER_SETUP* pSetup = m_pPrinterData ? m_pPrinterData->GetPrinterSetup() : nullptr;
  if (pSetup && pSetup->bUserSetChange != 0) return LOWORD(pSetup->dwUserLangID);
  return m_pPrinterData ? m_pPrinterData->GetLanguageId() : 0;
}

void CWMarkLinkFromToReg::LanguageDefaultFont(char* pszFont, size_t cbFont) {
  struct FarEastFont {
    BYTE bLanguage;
    const char* pszFace;
    // String resource that holds the face name to use on Windows versions with a major number
    // below 5.
    UINT uOlderId;
  };
  static constexpr FarEastFont kFonts[] = {
      {17, "MS PGothic", 1885}, {18, "Gulim", 1888}, {192, "SimSun", 1886}, {193, "MingLiU", 1887}};
  const BYTE bLanguage = LOBYTE(DefaultsLanguage());
  // 30 is the Thai primary language. Languages in kFonts override this choice in the loop below.
  const char* pszFace = bLanguage == 30 ? "Microsoft Sans Serif" : "Arial";
  UINT uOlderId = 0;
  for (const FarEastFont& f : kFonts)
    if (f.bLanguage == bLanguage) {
      pszFace = f.pszFace;
      uOlderId = f.uOlderId;
    }
  OSVERSIONINFOW v{};
  v.dwOSVersionInfoSize = sizeof(v);
  // If the version cannot be read, the system counts as a current one and the built-in face name
  // is used.
  const bool bOlder = GetVersionExW(&v) && v.dwMajorVersion < 5;
  if (bOlder && uOlderId) {
    WCHAR szWide[kResChars];
    char szAnsi[kResChars];
    LoadResString(uOlderId, szWide, szAnsi);
    PutAnsi(pszFont, cbFont, szAnsi);
    return;
  }
  PutAnsi(pszFont, cbFont, pszFace);
}

// Gives the slope of the paper's diagonal in whole degrees. False means that the DEVMODE or the
// paper is missing; *pnAngle is then 0.
bool CWMarkLinkFromToReg::PaperDiagonalAngle(INT* pnAngle) {
  *pnAngle = 0;
  if (!m_pPrinterData) return false;
  const DEVMODEW* pDevMode = m_pPrinterData->GetDevModeW();
  if (!pDevMode) return false;
  const ModelDataRecord* pPaper = m_pPrinterData->GetSourceMediaSize();
  if (!pPaper) return false;
  const double a = ReadMDField<WORD>(pPaper, 24);
  const double b = ReadMDField<WORD>(pPaper, 26);
  // Any orientation value other than 1 is calculated as landscape. With 210 in a and 297 in b,
  // portrait gives atan(297 / 210), rounded to 55 degrees, and landscape atan(210 / 297), rounded
  // to 35. Only the ratio counts, so the unit does not matter.
  const bool bPortrait = pDevMode->dmOrientation == 1;
  const double divisor = bPortrait ? a : b;
  // A zero side gives an angle of 0 and still counts as success, so a load does not fail because
  // of it.
  if (divisor == 0) return true;
  const double radians = std::atan((bPortrait ? b : a) / divisor);
  *pnAngle = static_cast<INT>(std::lround(radians * 360.0 / 2.0 / kPi));
  return true;
}

// Leaves the record's angle untouched on failure.
bool CWMarkLinkFromToReg::SetAngleFromPaper(WatermarkRecord* pRecord) {
  INT nAngle = 0;
  if (!PaperDiagonalAngle(&nAngle)) {
    DebugPrint("CWMarkLinkFromToReg::LoadList(): no DEVMODE or paper for the angle\n");
    return false;
  }
  pRecord->nAngle = nAngle;
  return true;
}

// Tells what the model can do; IsColourOutput tells what the current settings let it do.
bool CWMarkLinkFromToReg::IsColourModel() {
  return m_pPrinterData && ModelHeaderWords(m_pPrinterData->GetModelHeader()).IsColorDevice();
}

// Starts from the model and then looks for a setting that rules colour out. Without setup data the
// flags read as 0 and rule out nothing.
bool CWMarkLinkFromToReg::IsColourOutput() {
  if (!IsColourModel()) return false;
  const ModelHeaderWords header(m_pPrinterData->GetModelHeader());
  const PRINTER_SETUP* pSetup = m_pPrinterData->GetPrinterSetup();
  const DWORD dwOptions = pSetup ? pSetup->dwOptionFlags : 0;
  const DWORD dwAdmin = pSetup ? pSetup->sAdminFlags.dwFlags : 0;
  if (header.Has(model_header::kColourLockOption) && (dwOptions & (1u << 10))) return false;
  // A private block too short to reach offset 1000 reads as 0 here, so with the admin bit set it
  // also means no colour.
  if ((dwAdmin & (1u << 7)) && MainField<BYTE>(m_pMain, 1000) == 0) return false;
  // Only the low three bits are compared. A missing private block gives mode 0, which leaves
  // colour on.
  const WORD wMode = MainField<WORD>(m_pMain, 408) & 7u;
  if (wMode == 2) return false;
  if (wMode == 3 && (MainField<WORD>(m_pMain, 428) & (1u << 6))) return false;
  return true;
}

void CWMarkLinkFromToReg::LoadColourName(UINT uId, WCHAR* pszName) {
  WCHAR szWide[kResChars];
  char szAnsi[kResChars];
  LoadResString(uId, szWide, szAnsi);
  PutWide(pszName, kWMarkColorNameChars, szWide);
}

// Colour, name id and name are set together so that they cannot contradict each other;
// crLastChosen is left to the caller.
void CWMarkLinkFromToReg::SetDefaultColour(WatermarkRecord* pRecord, bool bColour) {
  pRecord->crColor = bColour ? kColourDefault : kGreyDefault;
  pRecord->dwColorNameId = bColour ? kColourDefaultId : kGreyDefaultId;
  LoadColourName(pRecord->dwColorNameId, pRecord->szColorName);
}

void CWMarkLinkFromToReg::CreateDefaultWatermarks(WatermarkRecord* pRecords) {
  if (!pRecords) return;
  // pRecords must have room for kWMarkPredefinedCount records. They are cleared before anything
  // can fail, so without paper data the caller gets all-zero records with empty names.
  std::memset(static_cast<void*>(pRecords), 0, kWMarkPredefinedCount * sizeof(WatermarkRecord));
  INT nAngle = 0;
  if (!PaperDiagonalAngle(&nAngle)) return;

  char szFont[kWMarkFontBytes] = {};
  LanguageDefaultFont(szFont, sizeof(szFont));
  const bool bColourModel = IsColourModel();
  const bool bJapanese = LOBYTE(DefaultsLanguage()) == 17;
  struct Predefined {
    UINT uTextId;
    DWORD dwSize;
    // MeasureText reads this field as the style: 2 is italic, 4 bold, 6 both. The second row is
    // therefore italic and the last two are bold.
    DWORD dwValue292;
    // Keeps names apart where two rows share string 1910, since the list finds records by name. In
    // Japanese the second row has its own string, 1914, and needs no suffix.
    const char16_t* pszSuffix;
  };
  const Predefined kRows[kWMarkPredefinedCount] = {
      {1910, 120, 0, bJapanese ? u"" : u" 1"},
      {bJapanese ? 1914u : 1910u, 100, 2, bJapanese ? u"" : u" 2"},
      {1911, 150, 4, u""},
      {1913, 180, 4, u""},
  };
  for (DWORD i = 0; i < kWMarkPredefinedCount; ++i) {
    WatermarkRecord& r = pRecords[i];
    const Predefined& row = kRows[i];
    PutAnsi(r.szFontName, kWMarkFontBytes, szFont);
    r.nAngle = nAngle;
    if (bColourModel) {
      r.crColor = kColourDefault;
      r.dwColorNameId = kColourDefaultId;
    } else {
      // On a model without colour the fourth record is lighter than the others; value and id are
      // those of palette entry 11.
      r.crColor = i == 3 ? 0xB3B3B3 : kGreyDefault;
      r.dwColorNameId = i == 3 ? 1902 : kGreyDefaultId;
    }
    LoadColourName(r.dwColorNameId, r.szColorName);
    r.dwValue296 = 2;
    r.bFlag320 = 1;
    r.bFlag334 = 1;
    r.bFlag335 = 1;
    r.dwValue324 = 1;
    r.crLastChosen = r.crColor;
    for (COLORREF& c : r.acrCustom) c = 0xFFFFFF;
    r.dwSize = row.dwSize;
    r.dwValue292 = row.dwValue292;

    WCHAR szText[kResChars];
    char szAnsi[kResChars];
    LoadResString(row.uTextId, szText, szAnsi);
    r.dwTextId = row.uTextId;
    PutWide(r.szText, kWMarkNameChars, szText);
    // The suffix goes into the name alone, so the watermark's text does not show it. PutWide then
    // cuts the joined name to its field.
    std::u16string name(szText, WideLength(szText, kResChars));
    name += row.pszSuffix;
    PutWide(r.szName, kWMarkNameChars, name.c_str());
  }
}

// ---- Fonts ------------------------------------------------------------------------------

void CWMarkLinkFromToReg::ListTrueTypeFaces() {
  // Starts the face list afresh, so repeated loads do not add to it.
  m_dwFaces = 0;
  HDC hdc = GetDC(nullptr);
  if (!hdc) return;
  EnumerateFaceFamilies(
      hdc, true, [](LPCWSTR pszFace, void* p) { static_cast<CWMarkLinkFromToReg*>(p)->AddFaceName(pszFace); }, this);
  ReleaseDC(nullptr, hdc);
}

namespace {
// Lives on the stack of EnumerateFaceFamilies, which is enough because the enumeration has
// finished when EnumFontFamiliesExW returns.
struct FaceEnumeration {
  bool bTrueTypeOnly;
  void (*pfnFace)(LPCWSTR, void*);
  void* pContext;
};
}  // namespace

void CWMarkLinkFromToReg::EnumerateFaceFamilies(HDC hdc, bool bTrueTypeOnly, void (*pfnFace)(LPCWSTR, void*),
                                                void* pContext) {
  if (!hdc || !pfnFace) return;
  FaceEnumeration e{bTrueTypeOnly, pfnFace, pContext};
  LOGFONTW lf{};
  // With this character set and an empty face name all families are reported for every character
  // set they support, so the same name can arrive several times; AddFaceName drops the repeats.
  lf.lfCharSet = DEFAULT_CHARSET;
  EnumFontFamiliesExW(hdc, &lf, &CWMarkLinkFromToReg::EnumFaceProc, reinterpret_cast<LPARAM>(&e), 0);
}

int CWMarkLinkFromToReg::EnumFaceProc(const LOGFONTW* plf, const TEXTMETRICW*, DWORD dwType, LPARAM lParam) {
  const auto* e = reinterpret_cast<const FaceEnumeration*>(lParam);
  if (plf && (!e->bTrueTypeOnly || (dwType & TRUETYPE_FONTTYPE))) e->pfnFace(plf->lfFaceName, e->pContext);
  // A nonzero result keeps the enumeration going, also after a face that was passed over.
  return 1;
}

void CWMarkLinkFromToReg::AddFaceName(LPCWSTR pszFace) {
  // Faces beyond the limit are dropped, and IsListedFace then reports them as not installed.
  if (m_dwFaces >= kWMarkMaxFaces) return;
  WCHAR szFace[LF_FACESIZE + 1] = {};
  PutWide(szFace, LF_FACESIZE + 1, pszFace);
  char szName[kWMarkFaceBytes] = {};
  zv::ui::CopyString(szName, sizeof(szName), szFace, CP_ACP, true);
  // Comparison with the records happens in ANSI, so the name is converted before it is checked and
  // stored. A name that converts to nothing is left out.
  if (!szName[0] || IsListedFace(szName)) return;
  std::memcpy(m_aFaces[m_dwFaces++], szName, sizeof(szName));
}

// Case matters here, unlike in the comparison of watermark names.
bool CWMarkLinkFromToReg::IsListedFace(const char* pszFont) const {
  for (DWORD i = 0; i < m_dwFaces; ++i)
    if (std::strncmp(m_aFaces[i], pszFont, kWMarkFaceBytes) == 0) return true;
  return false;
}

// ---- Colours ----------------------------------------------------------------------------

void CWMarkLinkFromToReg::FixColours() {
  if (!m_pHead) return;
  // The palette names are loaded once, in the current language, rather than again for each record.
  WCHAR aNames[19][kWMarkColorNameChars];
  for (size_t i = 0; i < 19; ++i) LoadColourName(kColours[i].uNameId, aNames[i]);
  const bool bColour = IsColourOutput();
  for (WatermarkNode* p = m_pHead->pNext; p; p = p->pNext) {
    WatermarkRecord& r = p->record;
    // The first entry with the colour wins: black is in the table three times and is always found
    // as entry 0.
    int nEntry = -1;
    for (int i = 0; i < 19 && nEntry < 0; ++i)
      if (kColours[i].cr == r.crColor) nEntry = i;
    // Without colour output, a colour outside the palette or one of entries 2 to 7 becomes the
    // default grey: 0x0000FF turns into 0x4D4D4D. Entries 0, 1 and 8 and the greys keep their
    // value.
    if (!bColour && (nEntry < 0 || (nEntry >= 2 && nEntry <= 7))) {
      r.crColor = kGreyDefault;
      r.dwColorNameId = kGreyDefaultId;
    }
    WCHAR szWide[kResChars] = {};
    // An id with a string is accepted, and the stored name is refreshed in the current language.
    if (m_pPrinterData && m_pPrinterData->GetString(r.dwColorNameId, szWide, kResChars, nullptr, 0) > 0) {
      PutWide(r.szColorName, kWMarkColorNameChars, szWide);
      continue;
    }
    // The id has no string, so the record's stored name is looked up among the palette names, with
    // case. An empty name is excluded, as it would match a palette entry whose own string is
    // missing.
    const std::u16string_view name(r.szColorName, WideLength(r.szColorName, kWMarkColorNameChars));
    int nMatch = -1;
    for (int i = 0; i < 19 && nMatch < 0; ++i)
      if (!name.empty() && name == std::u16string_view(aNames[i], WideLength(aNames[i], kWMarkColorNameChars)))
        nMatch = i;
    // A matched name repairs only the id and keeps the colour value; without a match all three
    // fields fall back to the default.
    if (nMatch >= 0)
      r.dwColorNameId = kColours[nMatch].uNameId;
    else
      SetDefaultColour(&r, bColour);
  }
}

void CWMarkLinkFromToReg::AdjustColourIds() {
  if (!m_pHead || !IsColourModel()) return;
  const bool bColour = IsColourOutput();
  for (WatermarkNode* p = m_pHead->pNext; p; p = p->pNext) {
    const DWORD id = p->record.dwColorNameId;
    // An id from the palette that does not suit the output is replaced by the default. 0xC8C8C8
    // with id 1871 passes FixColours without colour output, and here becomes 0x4D4D4D with id
    // 1906.
    if (bColour ? (id >= 1900 && id <= 1909) : (id >= 1870 && id <= 1878)) SetDefaultColour(&p->record, bColour);
  }
}

// ---- Arrays of the list's records and names ---------------------------------------------

bool CWMarkLinkFromToReg::CollectRecords(CPointerArray<WatermarkRecord>* pArray) const {
  // The records belong to the list's nodes: an array that frees its
  // elements would free them a second time.
  if (!pArray || pArray->OwnsElements()) return false;
  // An empty list is a success that adds nothing.
  if (!m_pHead) return true;
  // The array receives the addresses of the records inside the nodes, so edits through it reach
  // the list, and it must not be used after those nodes are removed. On failure the entries added
  // so far remain.
  for (WatermarkNode* p = m_pHead->pNext; p; p = p->pNext)
    if (pArray->Append(&p->record) == 0) return false;
  return true;
}

bool CWMarkLinkFromToReg::GetNames(CPointerArray<WatermarkNameEntry>* pArray) const {
  // The reverse of CollectRecords: the entries are created by the array and hold copies of the
  // names, so the array has to be one that frees its elements.
  if (!pArray || !pArray->OwnsElements()) return false;
  if (!m_pHead) return true;
  for (WatermarkNode* p = m_pHead->pNext; p; p = p->pNext) {
    WatermarkNameEntry* pEntry = pArray->Add(0);
    if (!pEntry) return false;
    PutWide(pEntry->szName, kWMarkNameChars, p->record.szName);
  }
  return true;
}

// ---- A new definition ---------------------------------------------------------------------

bool CWMSettings::MakeDefaultDefinition(CApiPrinterData* pPrinterData, PrivateBlockHeader* pMain) {
  // Cleared before any check, so a failed call leaves an empty definition instead of the previous
  // one.
  std::memset(static_cast<void*>(&m_record), 0, sizeof m_record);
  if (!pPrinterData) return false;
  // The list's own rules for the language, its face, the colours and the
  // strings; the helper list stays empty.
  std::unique_ptr<CWMarkLinkFromToReg> pRules(new (std::nothrow) CWMarkLinkFromToReg(pPrinterData, pMain, 1));
  if (!pRules) return false;
  WatermarkRecord& r = m_record;
  WCHAR szText[kResChars];
  char szAnsi[kResChars];
  pRules->LoadResString(1912, szText, szAnsi);
  PutWide(r.szName, kWMarkNameChars, szText);
  PutWide(r.szText, kWMarkNameChars, szText);
  r.bImage = 0;
  pRules->LanguageDefaultFont(r.szFontName, kWMarkFontBytes);
  // The colour follows what the model can do, while the image choice further down follows the
  // current output settings.
  pRules->SetDefaultColour(&r, pRules->IsColourModel());
  r.crLastChosen = r.crColor;
  // 7 is the German primary language; it starts at size 120, the others at 150.
  r.dwSize = LOBYTE(pRules->DefaultsLanguage()) == 7 ? 120 : 150;
  r.dwValue936 = 100;  // image scale, percent
  r.bFlag940 = 1;      // image fitted to the page
  r.dwValue944 = 25;   // image opacity, percent
  r.dwChoiceIndex = pRules->IsColourOutput() ? 1 : 0;  // image in colour
  return true;
}

// ---- Text extent ------------------------------------------------------------------------

bool CWMSettings::MeasureText(CApiPrinterData* pPrinterData, const WatermarkRecord* pRecord, const DEVMODEW* pDevMode,
                              const PrivateBlockHeader* pMain, LONG* pcxText, LONG* pcyText) {
  // The results are zeroed before the arguments are checked, so they are defined on every failure.
  if (pcxText) *pcxText = 0;
  if (pcyText) *pcyText = 0;
  if (!pPrinterData || !pRecord || !pDevMode || !pMain || !pcxText || !pcyText) return false;
  // The face: at most the field's bytes, terminated.
  char szFace[kWMarkFontBytes + 1] = {};
  // The field is copied whole and the extra byte ends it, since a record passed in here need not
  // have a terminated face name.
  std::memcpy(szFace, pRecord->szFontName, kWMarkFontBytes);
  WCHAR szWideFace[LF_FACESIZE] = {};
  // A name that cannot be converted, or does not fit a LOGFONT face, becomes empty and leaves the
  // choice of font to GDI.
  if (szFace[0] && MultiByteToWideChar(CP_ACP, 0, szFace, -1, szWideFace, LF_FACESIZE) == 0) szWideFace[0] = 0;
  szWideFace[LF_FACESIZE - 1] = 0;
  const DWORD dwStyle = pRecord->dwValue292;
  const bool bBold = dwStyle == 4 || dwStyle == 6;
  const bool bItalic = dwStyle == 2 || dwStyle == 6;
  // Sizes beyond what a font can take are not measured.
  const LONG lPoints = static_cast<LONG>(std::min<DWORD>(pRecord->dwSize, 0x7FFF));
  HDC hDisplay = GetDC(nullptr);
  HDC hdc = CreateCompatibleDC(hDisplay);
  if (hDisplay) ReleaseDC(nullptr, hDisplay);
  if (!hdc) return false;
  bool bMeasured = false;
  // The negative height asks for the character height without internal leading, at 960 units to
  // the inch. Size 72 gives 960 and size 150 gives 2000, so the returned extent is in 1/960 inch.
  if (HFONT hFont = CreateFontW(-MulDiv(lPoints, 960, 72), 0, 0, 0, bBold ? FW_BOLD : FW_NORMAL, bItalic ? 1 : 0, 0, 0,
                                DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                DEFAULT_PITCH, szWideFace)) {
    HGDIOBJ hOld = SelectObject(hdc, hFont);
    // The length is bounded by the field, so a text without a terminator is measured up to the
    // field's end.
    const int cch = static_cast<int>(WideLength(pRecord->szText, kWMarkNameChars));
    SIZE extent{0, 0};
    if (GetTextExtentPoint32W(hdc, pRecord->szText, cch, &extent)) {
      *pcxText = extent.cx;
      *pcyText = extent.cy;
      bMeasured = true;
    }
    // The old font goes back first, because a font still selected into a device context cannot be
    // deleted.
    SelectObject(hdc, hOld);
    DeleteObject(hFont);
  }
  DeleteDC(hdc);
  return bMeasured;
}
