// CDMConstraint: the DEVMODE constraint checker.
//
// Checks a driver DEVMODE against the printer's model data and setup record
// and corrects it in place, and answers yes/no questions about what the
// model and the current settings allow. It works without any dialog: every
// rule reads numbers of pdMain, of the public DEVMODE fields, of the setup
// record and of the model-data records. The PrintTicket converters run the
// whole check after they applied a ticket; the capabilities builder and the
// tab base ask single questions.
//
// DEVMODEs come from outside (applications, tickets, remote clients): the
// caller has checked that dmSize + dmDriverExtra bytes were received
// (devmode_check.h). Blocks are found with the bounded walk of
// private_block.h, and a fixed-offset field is read only from a block that
// IsPrivateBlockUsable accepts and that holds the field (pdMain: the whole
// current layout).
//
// Made by whoever needs it, used by one thread, deleted by its creator.
#pragma once

#include <memory>
#include <vector>

#include "framework/modeldata/record.h"
#include "framework/private_block.h"
#include "platform/types.h"

class CApiPrinterData;
class CPrinterCommonData;
struct CommonOptionEntry;
struct CommonRecordEntry;
struct CommonFinisherEntry;
struct PDMAIN;
struct PRINTER_SETUP;

class CDMConstraint {
 public:
  explicit CDMConstraint(CApiPrinterData* pPrinterData);
  virtual ~CDMConstraint();
  CDMConstraint(const CDMConstraint&) = delete;
  CDMConstraint& operator=(const CDMConstraint&) = delete;

  // ---- Whole-DEVMODE passes ------------------------------------------------
  // The full check. S_OK after the check; S_FALSE (the DEVMODE unchanged)
  // without pdMain, model header or setup record.
  HRESULT ResolveConstraints(DEVMODEW* pDevMode);
  // The finishing pass that ResolveConstraints runs.
  void ApplyConstraints(DEVMODEW* pDevMode);

  // ---- Finishing and paper rules -------------------------------------------
  // A null DEVMODE with bModelOnly asks the model and the setup alone; a null
  // DEVMODE without it answers no.
  bool IsDuplexAvailable(DEVMODEW* pDevMode, bool bModelOnly = false);
  bool IsDuplexPaperSize(DEVMODEW* pDevMode);
  bool IsBookletAvailable(DEVMODEW* pDevMode, bool bModelOnly = false);
  bool IsBookletPaperSize(DEVMODEW* pDevMode);
  bool IsStapleAllowedForPaperSize(DEVMODEW* pDevMode);
  bool IsStapleAvailable(DEVMODEW* pDevMode);
  bool IsPunchAvailable(DEVMODEW* pDevMode, bool bModelOnly = false);
  bool IsRotateCollateAvailable(DEVMODEW* pDevMode, bool bCheckSettings);
  bool IsRotatablePaperSize(DEVMODEW* pDevMode);
  bool IsFeedEdgeAvailable(DEVMODEW* pDevMode, bool bModelOnly = false);
  // 0 not available, 1 available, 2 available with buffering.
  INT IsReverseOrderAvailable(DEVMODEW* pDevMode, bool bModelOnly = false);
  bool IsPaperSizeAllowedForSource(DEVMODEW* pDevMode);
  // A custom size (unit code 0: thousandths of an inch, else tenths of a
  // millimetre) lies inside the limits of a paper source.
  bool IsCustomSizeInSourceRange(WORD wSourceIndex, LONG lWidth, LONG lLength, DWORD dwUnit);
  // The printer data's current DEVMODE holds a custom paper longer than the
  // model's limit; writes pdMain +1028.
  bool IsLongPaper();

  void ResolveFeedEdge(DEVMODEW* pDevMode);
  void ResolveBookletStaple(DEVMODEW* pDevMode);
  void ResolvePublishingConflicts(DEVMODEW* pDevMode);
  void ResolveNupPublishingConflict(DEVMODEW* pDevMode, bool bNupChosen);
  void UpdateFeedEdgeOrientation(DEVMODEW* pDevMode);
  void CheckPosterConflicts(DEVMODEW* pDevMode);
  void ResolveFinishingOutputBin(DEVMODEW* pDevMode);

  // ---- Quality defaults, default-state flags and paper sizes ---------------
  void ApplyPdlQualityDefaults(DEVMODEW* pDevMode);
  void UpdateBasicDefaultFlag(DEVMODEW* pDevMode);
  void UpdateImagingDefaultFlag(DEVMODEW* pDevMode);
  void ApplyImagingDefaults(DEVMODEW* pDevMode);
  // The fit percents from the print size to a destination size; returns
  // the smaller. Without pdMain both are 0.
  DWORD GetFitScale(DEVMODEW* pDevMode, WORD wDestIndex, DWORD* pdwHorizontal, DWORD* pdwVertical, bool bForceSize);
  DWORD UpdateFitScale(DEVMODEW* pDevMode);
  // Entry wIndex of the stored custom papers ("JtCPSData", 48 bytes each).
  bool GetCustomPaperRecord(DWORD dwIndex, BYTE* pRecord48);
  SHORT GetDefaultPaperCode(DEVMODEW* pDevMode);
  WORD FindPaperSizeIndex(DEVMODEW* pDevMode);

  // ---- Model-level capability tests ----------------------------------------
  bool HasStapleFinisher();
  bool IsPunchSupported();
  bool HasOffsetOption();
  bool IsOffsetAvailable();
  bool HasRotateSeparation();
  bool IsRotateSeparationAvailable();
  bool IsSeparationSupported();
  bool IsPunchRestrictedModel();
  bool IsJobStorageSupported();
  bool IsJobStorageAvailable();
  bool IsJobNameSupported();
  bool IsVirtualMailBoxSupported();
  bool IsVirtualMailBoxAvailable();
  bool IsUserBoxSupported();
  bool IsUserBoxAvailable();
  bool IsCodeJobAvailable();
  bool IsQuickCopyAvailable();
  bool IsStoredJobAvailable();
  bool IsProofHoldAvailable();
  bool IsPrivatePrintAvailable();
  bool IsLocalPort();

  // ---- Buffering ------------------------------------------------------------
  // buffering::CheckBufferingReq, plus collated copies on a printer that
  // can neither store nor collate the job itself.
  bool IsBufferingReq(const ModelDataRecord* pHeader, const PDMAIN* pMain, const PRINTER_SETUP* pSetup);

  // ---- Blocks ----------------------------------------------------------------
  // The bounded walk of the DEVMODE's private area for a usable block.
  PrivateBlockHeader* FindPrivateBlock(DEVMODEW* pDevMode, WORD wMainID, WORD wSubID);
  // pdMain of the DEVMODE: dmSize 220 and a block 1 of the whole current
  // layout; null otherwise.
  PDMAIN* FindMain(DEVMODEW* pDevMode);

 private:
  struct Rules;
  friend struct Rules;

  using Record = std::vector<BYTE>;

  bool LoadPaperSizeRecord(DEVMODEW* pDevMode);
  bool LoadPaperSourceRecord(DEVMODEW* pDevMode);
  bool LoadMediaTypeRecord(DEVMODEW* pDevMode);
  bool LoadOutputTrayRecord(DEVMODEW* pDevMode);
  bool LoadOutputUnitRecord(DEVMODEW* pDevMode);
  bool LoadOutputUnitTable();
  bool LoadOutputBinTable();
  void ScanInstalledOptions();
  CPrinterCommonData* GetModelTables();

  CApiPrinterData* m_pPrinterData = nullptr;
  bool m_bOptionA = false;  // a device option with string id 6822 or 6823 is installed
  WORD m_wOptionCode = 0;   // the last of 6822, 6823, 1060, 1136 found
  bool m_bOptionB = false;  // option 1060 installed
  bool m_bOptionC = false;  // option 1136 installed
  Record m_paperSize, m_paperSource, m_mediaType, m_outputTray, m_outputUnit;  // empty: none cached
  CommonOptionEntry* m_pOptions = nullptr;
  INT m_nOptions = 0;
  CommonRecordEntry* m_pBins = nullptr;
  INT m_nBins = 0;
  CommonFinisherEntry* m_pUnits = nullptr;
  INT m_nUnits = 0;
  bool m_bBinsLoaded = false, m_bUnitsLoaded = false;
  WORD m_wPaperSizeCount = 0;
  std::unique_ptr<CPrinterCommonData> m_pModelTables;
};
