// The stored form of a profile's DEVMODE. The print size (pdMain +376) and
// the output tray (pdMain +404) are indexes into one model's media sizes
// and output bins; a stored profile keeps them as codes any model can
// read back: 1000 + paper code or 2000 + custom paper number for the print
// size, 1000 + bin code for the tray. Restoring turns the codes into this
// model's indexes and brings the paper source and the lean-print level to
// what the model offers.
//
// A profile DEVMODE is outside input (a stored value, a profile file): it
// is worked on only when its dmSize and dmDriverExtra lie within the bytes
// held, and its blocks are walked within dmDriverExtra.
#pragma once

#include "framework/pdmain.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "platform/devmode.h"
#include "platform/types.h"

#include <vector>

class CApiPrinterData;
class CApiUIManager;
class JTPROFZVP;
struct ModelDataRecord;

// The first private block with the id (any sub-id) of a DEVMODE held in
// cbDevMode bytes, or null. The walk ends at a block that is not one (bad
// signature), at a size of 0 or below a header, and at a block that would
// run past dmDriverExtra; a DEVMODE whose dmSize + dmDriverExtra exceed
// cbDevMode has no blocks.
PrivateBlockHeader* GetPlugInAddr(DEVMODEW* pDevMode, DWORD cbDevMode, WORD wBlockId);

// The profile DEVMODE's pdMain, or null when there is none of the whole
// size within the private area.
PDMAIN* ProfileMain(DEVMODEW* pDevMode, DWORD cbDevMode);

// The converter of one page: the printer's model data, the model header,
// and the UI manager that tells which tab index an output bin has.
class CProfileDevModeConverter {
 public:
  CProfileDevModeConverter(CApiPrinterData* pPrinterData, const ModelDataRecord* pModelHeader, CApiUIManager* pUIManager)
      : m_pPrinterData(pPrinterData), m_pModelHeader(pModelHeader), m_pUIManager(pUIManager) {}

  // Print size, then output tray, to their stored codes.
  void ConvertDevMode(DEVMODEW* pDevMode, DWORD cbDevMode);
  void ConvertPrintSize(DEVMODEW* pDevMode, DWORD cbDevMode);
  void ConvertOutputBin(DEVMODEW* pDevMode, DWORD cbDevMode);

  // The codes back to this model's indexes.
  void RestorePrintSize(DEVMODEW* pDevMode, DWORD cbDevMode);
  void RestoreOutputBin(DEVMODEW* pDevMode, DWORD cbDevMode);
  // A paper source the model lacks becomes its first one.
  void RestorePaperSize(DEVMODEW* pDevMode, DWORD cbDevMode);
  // The lean-print level to what the model offers.
  void RestoreLeanPrint(DEVMODEW* pDevMode, DWORD cbDevMode);
  // The cover, insert and chapter switches the language or the model does
  // not offer, a paper source the model lacks (with its source-bound
  // settings), and duplex from pdMain when dmDuplex says simplex.
  void RestoreCoverMode(DEVMODEW* pDevMode, DWORD cbDevMode);
  // Monochrome when the printer's setup says so.
  void RestoreColorMode(DEVMODEW* pDevMode, DWORD cbDevMode);

  // The restore steps in their order: print size; with bCoverAndBin the
  // covers and the output tray; lean print, paper source, colour mode; then
  // the blocks on the current layout (pTemplate). With PDL class 7 the
  // current DEVMODE's prolog, epilog and security switches go off. True
  // when a tab gave a block.
  bool RestoreDevMode(DEVMODEW* pDevMode, DWORD cbDevMode, const DEVMODEW* pTemplate, DWORD cbTemplate,
                      bool bCoverAndBin);

  // The page's current settings, which some steps keep: its setup record
  // (the PDL class) and its pdMain.
  void SetPageSettings(const PRINTER_SETUP* pSetup, const PDMAIN* pCurrentMain) {
    m_pPageSetup = pSetup;
    m_pCurrentMain = pCurrentMain;
  }

 private:
  CApiPrinterData* m_pPrinterData;
  const ModelDataRecord* m_pModelHeader;
  CApiUIManager* m_pUIManager;
  const PRINTER_SETUP* m_pPageSetup = nullptr;
  const PDMAIN* m_pCurrentMain = nullptr;
};

// Rebuilds a profile DEVMODE's private area on the layout of the current
// DEVMODE (pTemplate, cbTemplate bytes): each block the template carries
// comes from the profile when it has one of that id (of whatever size),
// else from the tabs through the UI manager (pUIManager may be null), else
// stays the template's; a block only the profile has is dropped. The public
// part stays the profile's, with the template's dmSize and a dmDriverExtra
// that covers the blocks written. Nothing is written past cbRoom, the
// profile buffer's size: a rebuilt area that does not fit is cut after its
// last whole block. *pbFromTabs tells whether a tab gave a block. False
// (the profile left as it was) when either DEVMODE is not whole in its
// bytes or the working copy cannot be made.
bool RestorePlugInBlocks(DEVMODEW* pProfile, DWORD cbRoom, const DEVMODEW* pTemplate, DWORD cbTemplate,
                         CApiUIManager* pUIManager, bool* pbFromTabs);

// A stored profile DEVMODE of cbStored bytes made ready for use: refused
// (empty) unless its dmSize and dmDriverExtra lie within the bytes stored;
// a DEVMODE shorter than the store's size cbExpected grows to it, zero
// behind the bytes stored, with the current DEVMODE's dmSize and
// dmDriverExtra (*pbGrown then tells the caller to store it again).
std::vector<BYTE> ReadyStoredDevMode(const BYTE* pStored, DWORD cbStored, DWORD cbExpected, const DEVMODEW* pCurrent,
                                     bool* pbGrown);

// A profile's stored DEVMODE (the value pszValueName of the profile in
// pStore) made ready as ReadyStoredDevMode does against pCurrent; a grown
// one is stored again. Empty when there is none or it does not fit.
std::vector<BYTE> ReadProfileDevMode(JTPROFZVP* pStore, LPCSTR pszProfile, INT nRegNum, LPCSTR pszValueName,
                                     const DEVMODEW* pCurrent);

// Whether a custom paper size lies within the bounds of the model's first
// paper source (its record, or null: not in range). Bounds in tenths of a
// millimetre; a size of unit 0 (thousandths of an inch) is compared with
// the bounds turned into that unit on a grid of ten.
bool IsCustomPaperInRange(LONG nWidth, LONG nLength, LONG nUnit, const ModelDataRecord* pFirstSource);
// The paper a profile's out-of-range custom size gives way to: by pdMain
// +400, Letter (language 1033) or A4, or DL; -1 for any other value.
SHORT DefaultPaperSizeFor(WORD wDefaultPaper, WORD wLanguage);

// Brings the printer data's current settings back to the model's quality
// defaults before a profile is saved (and after one is applied when the
// setup record asks for it): resolution, quality mode, colour adjustment,
// monitor simulation and colour matching, the watermark off unless a
// security package is off, and a storage mode of 10 that the model does not
// keep. False without a current DEVMODE and pdMain.
bool ResetQualitySettings(CApiPrinterData* pPrinterData);

// Stored codes.
inline constexpr WORD kProfileCodeBase = 1000;
inline constexpr WORD kProfileCustomSizeBase = 2000;
