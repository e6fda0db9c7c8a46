#include "colour/color_list_store.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "colour/printer_value.h"
#include "framework/printer_data_api.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "platform/transaction.h"

namespace {

// Where a read takes its values from.
enum class Store { Printer, User };

bool ReadValue(CApiPrinterData* pd, Store store, LPCSTR pszName, void* pData, DWORD* pcb) {
  return store == Store::User ? pd->GetUserReg(pszName, pData, pcb) : pd->GetPrinterRegData(pszName, pData, pcb);
}

// A 4-byte value under the name or, failing that, the older name; true when
// one of them was read with a non-zero size.
bool ReadWord(CApiPrinterData* pd, Store store, LPCSTR pszName, LPCSTR pszLegacy, DWORD* pdwValue) {
  for (LPCSTR name : {pszName, pszLegacy}) {
    DWORD v = 0, cb = sizeof(v);
    if (ReadValue(pd, store, name, &v, &cb) && cb > 0) {
      *pdwValue = v;
      return true;
    }
  }
  return false;
}

// The size of the list value under either name; 0 when neither is stored.
DWORD ListSize(CApiPrinterData* pd, Store store) {
  for (LPCSTR name : {kColorListName, kLegacyColorListName}) {
    DWORD cb = 0;
    ReadValue(pd, store, name, nullptr, &cb);
    if (cb > 0) return cb;
  }
  return 0;
}

// The stored list: its bytes, the entry count and the stride of its entries.
struct StoredList {
  std::vector<BYTE> bytes;
  DWORD dwCount = 0;
  size_t stride = 0;
};

bool ReadList(CApiPrinterData* pd, StoredList* pOut) {
  if (!pd) return false;
  Store store = Store::Printer;
  DWORD dwCount = 0, cbList = 0;
  if (pd->IsThisClient()) {
    DWORD dwCheck = 0;
    const bool bCheck = ReadWord(pd, Store::User, kColorListCheckName, kLegacyColorListCheckName, &dwCheck);
    if (bCheck && dwCheck == 0) return false;
    const bool bCount = ReadWord(pd, Store::User, kColorListLengthName, kLegacyColorListLengthName, &dwCount);
    if (bCheck || bCount) {
      store = Store::User;
      cbList = ListSize(pd, store);
    }
  }
  if (store == Store::Printer) {
    DWORD dwCheck = 0;
    if (!ReadWord(pd, store, kColorListCheckName, kLegacyColorListCheckName, &dwCheck) || dwCheck == 0) return false;
    if (!ReadWord(pd, store, kColorListLengthName, kLegacyColorListLengthName, &dwCount)) return false;
    cbList = ListSize(pd, store);
  }
  if (ColorListStride(cbList, dwCount) == 0) return false;
  try {
    pOut->bytes.assign(cbList, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  DWORD cbRead = cbList;
  if (!ReadValue(pd, store, kColorListName, pOut->bytes.data(), &cbRead)) {
    // The older value holds at most N entries of 104 bytes.
    const unsigned long long cbLegacy = static_cast<unsigned long long>(dwCount) * kColorAdjEntrySize;
    cbRead = cbLegacy < cbList ? static_cast<DWORD>(cbLegacy) : cbList;
    if (!ReadValue(pd, store, kLegacyColorListName, pOut->bytes.data(), &cbRead)) return false;
  }
  // The entries are placed by what was read: a value that shrank since its
  // size was asked gives no entry past its end.
  if (cbRead > cbList) cbRead = cbList;
  pOut->bytes.resize(cbRead);
  pOut->dwCount = dwCount;
  pOut->stride = ColorListStride(cbRead, dwCount);
  return pOut->stride != 0;
}

// Writes one value to the chosen store.
bool WriteValue(CApiPrinterData* pd, bool bUser, HANDLE hOwn, LPCSTR pszName, DWORD dwType, const void* pData,
                DWORD cb) {
  return bUser ? pd->SetUserReg(pszName, pData, dwType, cb) : pd->SetPrinterReg(pszName, dwType, pData, cb, hOwn);
}

}  // namespace

bool ColorListStore::Load(CApiPrinterData* pPrinterData, CColorAdjList* pList) {
  StoredList stored;
  if (!pList || !ReadList(pPrinterData, &stored)) return false;
  pList->RemoveAll();
  for (DWORD i = 0; i < stored.dwCount; ++i) {
    ColorAdjEntry e;
    ReadColorListEntry(stored.bytes.data(), stored.stride, i, &e);
    if (e.nId >= 0) pList->Add(e.nId, e.values, e.nMode, e.nHue, e.nSample, e.fHuePoints);
  }
  return true;
}

bool ColorListStore::FindEntry(CApiPrinterData* pPrinterData, INT nId, ColorAdjEntry* pEntry) {
  StoredList stored;
  if (!pEntry || !ReadList(pPrinterData, &stored)) return false;
  FindColorListEntry(stored.bytes.data(), stored.bytes.size(), stored.dwCount, nId, pEntry);
  return true;
}

void ColorListStore::ApplyEntry(const ColorAdjEntry& entry, PDMAIN* pMain) {
  if (pMain) ApplyColorAdjEntry(entry, *pMain);
}

bool ColorListStore::CreateDefaultList(PDMAIN* pMain, CColorAdjList* pList) {
  if (!pMain || !pList) return false;
  ColorAdjEntry e;
  CColorAdjList::InitEntry(&e);
  e.nMode = 3;
  e.nHue = 0;
  e.nSample = 2;
  ApplyColorAdjEntry(e, *pMain);
  bool bAll = true;
  for (INT id = 0; id < 4; ++id) bAll = pList->Add(id, e.values, e.nMode, e.nHue, e.nSample, e.fHuePoints) && bAll;
  return bAll;
}

bool ColorListStore::Save(CApiPrinterData* pPrinterData, const CColorAdjList& list) {
  if (list.IsEmpty() || !pPrinterData) return false;
  const DWORD dwCount = static_cast<DWORD>(list.GetCount());
  std::vector<BYTE> bytes;
  try {
    bytes.assign(static_cast<size_t>(dwCount) * kColorAdjEntrySize, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  size_t at = 0;
  for (const ColorAdjEntry& e : list.Entries()) {
    std::memcpy(&bytes[at], &e, kColorAdjEntryUsed);  // padding and link stay zero
    at += kColorAdjEntrySize;
  }
  const bool bUser = pPrinterData->IsThisClient();
  HANDLE hOwn = bUser ? nullptr : pPrinterData->GetOwnHandle();
  if (!bUser && !hOwn) return false;
  // One transaction: a save that fails anywhere leaves the stored list as it
  // was. Should the store not give one, the order still keeps a list: the
  // entries first, then the count and the check value that make them a list,
  // and the older names only once the new list is stored.
  zv::state::StoreTransaction transaction;
  const DWORD dwCheck = 1;
  if (!WriteValue(pPrinterData, bUser, hOwn, kColorListName, REG_BINARY, bytes.data(),
                  static_cast<DWORD>(bytes.size())) ||
      !WriteValue(pPrinterData, bUser, hOwn, kColorListLengthName, REG_DWORD, &dwCount, sizeof(dwCount)) ||
      !WriteValue(pPrinterData, bUser, hOwn, kColorListCheckName, REG_DWORD, &dwCheck, sizeof(dwCheck)))
    return false;
  for (LPCSTR name : {kLegacyColorListCheckName, kLegacyColorListLengthName, kLegacyColorListName})
    DeleteLegacyValue(pPrinterData, name);
  return transaction.Status() != ERROR_SUCCESS || transaction.Commit() == ERROR_SUCCESS;
}

void ColorListStore::DeleteLegacyValue(CApiPrinterData* pPrinterData, LPCSTR pszName) {
  zv::uifeat::DeletePrinterValue(pPrinterData, pszName);
}
