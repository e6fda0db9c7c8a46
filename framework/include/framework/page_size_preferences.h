// How often each paper size was used, per user and printer: the lists the
// printing-preferences pages order the sizes by.
#pragma once

#include <vector>

#include "platform/types.h"

class CApiPrinterData;

#pragma pack(push, 1)
struct PaperSizeUseEntry {
  WORD wPaperSize;  // the media-size record's paper id
  DWORD dwCount;    // jobs that used it
};
#pragma pack(pop)
static_assert(sizeof(PaperSizeUseEntry) == 6);

inline constexpr DWORD kPageSizePreference = 1;   // the document's paper size
inline constexpr DWORD kPrintSizePreference = 2;  // the size printed on

class CPrintAndPagePreferenceManager {
 public:
  explicit CPrintAndPagePreferenceManager(CApiPrinterData* pPrinterData) : m_pPrinterData(pPrinterData) {}

  // A copy of the list of the kind (C heap, the caller frees it) and its
  // entry count; null (count untouched) without printer data, for another
  // kind, or when the value is missing or not whole entries.
  PaperSizeUseEntry* GetPreferences(DWORD dwKind, DWORD* pdwCount);
  // Writes the entries over the stored list of the kind, in its stored
  // length; nothing when it does not exist yet or when fewer than the
  // stored number of entries are given. False without printer data or
  // entries, for another kind, and when fewer entries are given.
  bool SavePreferences(const PaperSizeUseEntry* pEntries, DWORD dwCount, DWORD dwKind);
  // Both lists anew: every media size of the model in model order, count 0.
  bool InitializePreferences();
  static bool AddToList(const PaperSizeUseEntry* pEntries, std::vector<PaperSizeUseEntry>* pList, DWORD dwCount);
  // The entries one after the other, 6 bytes each, into pBuffer (room for
  // the whole list).
  static bool ListToBuffer(const std::vector<PaperSizeUseEntry>* pList, BYTE* pBuffer);

 private:
  CApiPrinterData* m_pPrinterData;
};
