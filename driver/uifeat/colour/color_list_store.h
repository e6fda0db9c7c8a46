// ColorListStore: the printer's stored colour-adjustment list
// (framework/color_list_record.h) loaded into a CColorAdjList, searched,
// applied to pdMain, built by default and saved.
//
// Where the values live: the printer's data when the process may open the
// printer with full access; otherwise the user's per-printer key, and a
// reader falls back to the printer's data when that key holds neither check
// value nor count. The names without the "Jt" prefix of older drivers are
// read as a fallback and deleted by every save.
#pragma once

#include "colour/color_adj_list.h"
#include "framework/color_list_record.h"
#include "framework/pdmain.h"
#include "platform/types.h"

class CApiPrinterData;

class ColorListStore {
 public:
  // Replaces the list's entries by the stored ones (entries with a negative
  // id are left out); false, with the list unchanged, when no usable list is
  // stored.
  static bool Load(CApiPrinterData* pPrinterData, CColorAdjList* pList);
  // Copies the stored entry with the id into *pEntry; true also when no
  // entry has it (*pEntry is then left as it was); false when no usable list
  // is stored.
  static bool FindEntry(CApiPrinterData* pPrinterData, INT nId, ColorAdjEntry* pEntry);
  // Mode, hue, sample picture and values of the entry into pdMain; the
  // selected id is not touched.
  static void ApplyEntry(const ColorAdjEntry& entry, PDMAIN* pMain);
  // Resets pdMain's adjustment to mode 3, hue 0, sample 2 and zero values,
  // and adds the four default entries (ids 0 to 3) built from it.
  static bool CreateDefaultList(PDMAIN* pMain, CColorAdjList* pList);
  // Writes the list (entries, count, check value) and then deletes the older
  // names, all in one store transaction. False for an empty list, without a
  // printer-data object, without memory or when a write fails; the stored
  // list, older names included, is then left as it was.
  static bool Save(CApiPrinterData* pPrinterData, const CColorAdjList& list);
  // Deletes a value of the older name set from the printer's registry key.
  static void DeleteLegacyValue(CApiPrinterData* pPrinterData, LPCSTR pszName);
};
