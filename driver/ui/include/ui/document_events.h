// The document events: what the graphics engine's DrvDocumentEvent calls
// run around every printer device context of the printing process, the
// values they keep for the process, and the per-thread printer-data objects
// they all use.
#pragma once

#include <vector>

#include "framework/printer_setup.h"
#include "framework/tab_print.h"
#include "platform/devmode.h"
#include "platform/types.h"

class CPrinterData;

namespace zv::ui {

// The device context the engine names when it asks what the library wants
// to be called for (the filter) and for the events of no real context.
inline const HDC kAllOnesDc = reinterpret_cast<HDC>(~uintptr_t{0});

// At most this many printer-data objects stay in a thread's cache.
inline constexpr size_t kMostCachedPrinters = 12;

// The values the document events keep for the whole process (no lock: the
// last CREATEDCPRE of the process wins, whatever printer it was for).
struct DocumentEventValues {
  // The first input DEVMODE of the document reader, sized by it once;
  // later ones are copied into it as far as it holds them.
  std::vector<BYTE> creationDevMode;
  // From the pdMain of the last DEVMODE CREATEDCPRE handed out.
  DWORD dwPopupTrigger1 = 0;  // bit 1 of the word at 64
  DWORD dwPopupTrigger2 = 0;  // bit 0 of the word at 68
  DWORD dwPreview = 0;        // the byte at 997
  // The printer-data object's setup record at the last CREATEDCPRE.
  bool bSetupCopied = false;
  PRINTER_SETUP setup{};
  // Set by a cancelled print-time prompt: the next start of a document
  // of the process is refused.
  bool bRefuseNextStart = false;
};
DocumentEventValues& EventValues();

// DrvDocumentEvent for every device context but the all-ones one.
INT HandleDocumentEvent(HANDLE hPrinter, HDC hdc, INT iEsc, ULONG cbIn, void* pvIn, ULONG cbOut, void* pvOut);

// The calling thread's printer-data object of the printer (by handle and
// name; the name from the handle when none is given), most recently used
// first; a new bound object when none matches. Null without a thread cache.
// The caller never frees it.
CPrinterData* GetPrinterClass(HANDLE hPrinter, LPCWSTR pszPrinterName, bool bAccess, bool bPermission);

// The start of a document (start_document.cpp): 1 goes on, 0 without
// printer-data object, model header or pdMain, -1 with
// ERROR_PRINT_CANCELLED when a prompt was cancelled.
INT StartDocumentEvent(HANDLE hPrinter, HDC hdc, ULONG cbIn, void* pvIn);

// The outline paths of the watermark text and of the index-tab texts for
// the rendering core (outline_paths.cpp), sent with escape 12001 as tagged
// data: the watermark's flattened path (id 2: count, points, types; a block
// of 20 bytes for an empty text), and the index-tab texts of the entries
// marked for printing as TabOutlineRecords compressed into one block (id 4).
// pDevMode gives the vertical resolution of the tab texts. Nothing is sent
// without printer data, block, font or memory.
void SendWatermarkOutline(HANDLE hPrinter, HDC hdc, const DEVMODEW* pDevMode);
void SendTabTextOutlines(HANDLE hPrinter, HDC hdc, const DEVMODEW* pDevMode);
// The blocks the two send (input of escape 12001); empty when nothing is to
// be sent.
std::vector<BYTE> WatermarkOutlineBlock(CPrinterData* pData);
std::vector<BYTE> TabOutlinesBlock(CPrinterData* pData, const DEVMODEW* pDevMode);

// One index-tab entry of the document settings' list.
struct TabEntryNode {
  TabEntry entry;
  TabEntryNode* pNext;
};
inline constexpr size_t kMaxTabEntries = 50;
// The index-tab entries of the printer data's DEVMODE, whole entries only
// and at most kMaxTabEntries, in stored order; null when there are none.
// The caller frees the list with FreeTabEntries.
TabEntryNode* ReadTabEntries(CPrinterData* pData);
void FreeTabEntries(TabEntryNode* pHead);

}  // namespace zv::ui
