// The tab base's constraint and settings rules over pdMain.
//
// Every tab of the property sheet re-evaluates the same finishing, quality and
// layout rules when a page is entered, left or changed: which options the
// model, the paper and the other settings still allow (the availability bits
// the pages store in pdMain), which choices must be switched off, and which
// fields follow from others. The rules live here as free functions over one
// TabRuleData so that the tab base (CAPIMainControlSet) forwards to them and
// tests drive them without windows.
//
// Model records come from the printer-data object (model header, sections 3,
// 5, 6, 16, 19, 21 and 2), through CPrinterCommonData where it caches them.
// Indexes taken from pdMain (output bin +404, paper size +376, paper source
// +368, media type +370) are checked against their model tables before a
// record is read; an index outside its table reads as "no record".
#pragma once

#include <string>

#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/printer_setup.h"
#include "platform/types.h"

class CApiPrinterData;
class CPrinterCommonData;

namespace tabrules {

// What a rule works on. pPrinterData gives the model data, the setup record
// and the printer-data values; pCommonData (optional) its cached tables;
// pDevMode (optional) the DEVMODE that pMain belongs to (public fields and
// the other private blocks); pMain the block the rule reads and writes.
struct TabRuleData {
  CApiPrinterData* pPrinterData = nullptr;
  CPrinterCommonData* pCommonData = nullptr;
  DEVMODEW* pDevMode = nullptr;
  PDMAIN* pMain = nullptr;
};

// ---- Model tests --------------------------------------------------------------

// The model name (model header) holds "Generic".
bool IsGenericModel(CApiPrinterData* pPrinterData);
// Device class 3 or more, model family 62 or more, but not family 70.
bool IsNewerModelFamily(CApiPrinterData* pPrinterData);
// The printer has a storage device for job storage; false without model
// header or setup record.
bool HasJobStorage(const ModelDataRecord* pHeader, const PRINTER_SETUP* pSetup);
// The printer-data password value (such as "IDTPassword") deciphers to a
// non-empty password.
bool HasStoredPassword(CApiPrinterData* pPrinterData, LPCSTR pszValueName);
// The password a printer-data value holds, deciphered from its first
// nMaxWidth bytes (0: the whole value); empty when none is stored or the
// value cannot be read. The caller wipes it after use.
std::string ReadStoredPasswordValue(CApiPrinterData* pPrinterData, LPCSTR pszValueName, int nMaxWidth = 0);
// The cached section-21 records (per-PDL paper dimensions) and their count;
// false when there are none.
bool GetOptionRecords(CPrinterCommonData* pCommonData, ModelDataRecord*** pppRecords, INT* pnCount);

// What ScanInstalledOptions records on a page. The scan only sets fields.
struct InstalledOptions {
  DWORD dwFinisherOption = 0;   // option code 6822, 6823, 1060 or 1136 seen last
  bool bFinisherInstalled = false;  // a 6822 or 6823 option is installed
  bool bOption1060 = false;
  bool bOption1136 = false;
  bool bOption6817 = false;
  bool bOption1089 = false;
};
// Walks the installed device options in list order (see the source for the
// stop rules) and records what it finds into *pOptions.
void ScanInstalledOptions(CPrinterCommonData* pCommonData, InstalledOptions* pOptions);

// ---- Constraints (availability tests) -----------------------------------------

// Re-evaluates the finishing and duplex constraints, writes the availability
// bits (duplex +64 bit 3, booklet +68 bit 1, stapling +430 bit 8), switches
// off duplex, booklet or stapling when it is no longer available and keeps
// +676 equal to the setup's PDL class. False without pdMain, model header or
// setup record. (The pages store the punch and feed-edge bits themselves.)
bool ApplyConstraints(const TabRuleData& data);
// Duplex possible; writes +64 bit 3.
bool IsDuplexAvailable(const TabRuleData& data);
// Booklet possible; writes +68 bit 1.
bool IsBookletAvailable(const TabRuleData& data);
// Stapling possible at the output bin +404 (its finisher has a stapler, and
// with booklet on also a folding unit).
bool IsStapleAvailable(const TabRuleData& data);
bool IsStapleAllowedForPaperSize(const TabRuleData& data);
bool IsPunchAvailable(const TabRuleData& data);
// Not for PDL class 7, without the model's finishing edge (word 210 bit 17),
// or with stapling on at position 1; the pages store the answer in +902 bit 8.
bool IsFeedEdgeAvailable(const TabRuleData& data);
bool IsBiFoldAvailable(const TabRuleData& data);
bool IsTriFoldAvailable(const TabRuleData& data);
// Rotated collation possible; when not, clears +16 bit 6.
bool IsRotateCollateAvailable(const TabRuleData& data);
// The selected paper size can be fed both ways.
bool IsRotatablePaperSize(const TabRuleData& data);
// The custom paper is longer than the model's limit; writes +1028 (1 or 0).
bool IsLongPaper(const TabRuleData& data);
// The staple list of model class 1 may offer its third (saddle) item.
bool IsSaddleItemAllowed(const TabRuleData& data);
// An enabled output bin of type 69 (or 34 on device classes 3-5) leads to a
// finisher with a folding unit.
bool HasFoldingOutputTray(const TabRuleData& data);
bool IsCarbonCopyAvailable(const TabRuleData& data);
// The batch-copy option (+2908) can be offered.
bool IsHostBufferingAvailable(const TabRuleData& data);
// LeanPrint can be offered.
bool IsColorModeOptionAvailable(const TabRuleData& data);
// 0 reverse order not available, 1 available, 2 available only forced on.
INT IsReverseOrderAvailable(const TabRuleData& data);

// ---- Rules that write pdMain --------------------------------------------------

// +902 bits 10-11 from the orientation and pages per sheet; clears the
// margin shift of the unused edge.
void UpdateFeedEdgeOrientation(const TabRuleData& data);
// Flag 0: pages per sheet give way to covers, inserts, tab inserts and
// backing sheets; flag 1: those give way to pages per sheet.
void ResolveNupPublishingConflict(PRINTER_SETUP* pSetup, PDMAIN* pMain, INT nFlag);
// Switches the poster off (+16 bit 28, and the poster block when given)
// unless pages per sheet is 1, scaling 100 %, and neither duplex, booklet nor
// a gutter is set.
void CheckPosterConflicts(PRINTER_SETUP* pSetup, PDMAIN* pMain, PrivateBlockHeader* pPosterBlock = nullptr);
// LeanPrint not allowed for this model, colour mode or PDL class.
bool IsLeanPrintRestricted(CApiPrinterData* pPrinterData, const PDMAIN* pMain);
// Clears LeanPrint and its dependants when restricted; with LeanPrint on,
// adjusts the quality mode.
void ResolveLeanPrintConflicts(CApiPrinterData* pPrinterData, PDMAIN* pMain);
// Quality mode 3 for LeanPrint with a PDL quality record of 9, 10 or 11, or
// for PDL class 7.
void AdjustQualityForPdl(const TabRuleData& data);
// Resolution and quality fields from the model's table for the PDL class.
void ApplyPdlQualityDefaults(const TabRuleData& data);
// The job-storage word +240 follows the model's storage and the resolution.
void AdjustStorageMode(const TabRuleData& data);
// Clear the on-flag +20 of block 60000 (Basic) or 60003 (Imaging) when the
// settings no longer fit what that feature needs.
void UpdateBasicDefaultFlag(const TabRuleData& data);
void UpdateImagingDefaultFlag(const TabRuleData& data);
// The imaging fields the security package needs.
void ApplyImagingDefaults(const TabRuleData& data);

// ---- Buffering ------------------------------------------------------------------

// The whole document must be buffered by the driver.
bool CheckBufferingReq(const ModelDataRecord* pHeader, const PDMAIN* pMain, const PRINTER_SETUP* pSetup);
// CheckBufferingReq plus collated copies on a printer that cannot collate.
bool IsBufferingReq(const ModelDataRecord* pHeader, const PDMAIN* pMain, const PRINTER_SETUP* pSetup,
                    CApiPrinterData* pPrinterData = nullptr);

}  // namespace tabrules
