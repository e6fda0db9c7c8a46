// The PrintCapabilities builder of one printer: loads the driver's base
// PrintCapabilities file, reads the printer's model tables, lets the feature
// writers complete and trim the document once, holds the result and hands
// out independent copies.
//
// Results are HRESULTs; 1 (S_FALSE) means that a model table or the main
// private block is missing. Documents handed out belong to the caller.
#pragma once

#include <cstddef>
#include <vector>

#include "framework/pjl_text.h"
#include "framework/printer_common_data.h"
#include "platform/com.h"
#include "platform/devmode.h"
#include "platform/types.h"
#include "platform/xml.h"

class CApiPrinterData;
struct PrivateBlockHeader;
class ZvPTXMLHandler;
class IZvDM2PT;

class IZvPrintCapabilities {
 public:
  // Size of one copied section-19 (quality) record, header included.
  static constexpr size_t kQualityRecordSize = 46;
  // Characters of the base file's path, terminator included.
  static constexpr size_t kMaxPath = 260;

  // A feature writer: completes or trims one feature of the document.
  using Writer = HRESULT (IZvPrintCapabilities::*)(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  struct WriterRow {
    const char* pszWritten;  // the feature or property it writes, for the log
    Writer pfnWriter;        // null: the base file's feature stays as it is
  };
  static constexpr size_t kWriterCount = 47;
  // The feature writers in calling order.
  static const WriterRow kWriters[kWriterCount];

  IZvPrintCapabilities();
  IZvPrintCapabilities(const IZvPrintCapabilities&) = delete;
  IZvPrintCapabilities& operator=(const IZvPrintCapabilities&) = delete;
  virtual ~IZvPrintCapabilities();

  // A new copy of the completed document in *ppDoc, building it first when
  // no complete build is held. pDevMode (null: the printer's current one)
  // is used only by the first build.
  HRESULT BuildPrintCapabilities(HANDLE hPrinter, CApiPrinterData* pPrinterData, IXMLDOMDocument2** ppDoc,
                                 DEVMODEW* pDevMode);
  // The copy one request works on and gives up before the next: the same
  // document as BuildPrintCapabilities hands out, but the builder keeps it
  // and, on the next call, brings it back to the held document in place
  // (zv::xml::RestoreCopy) instead of copying the whole anew. A copy still
  // referenced then, or one that can't be brought back, is dropped and a
  // new one made, so the caller's changes never reach a later request.
  HRESULT GetWorkingCopy(HANDLE hPrinter, CApiPrinterData* pPrinterData, IXMLDOMDocument2** ppDoc,
                         DEVMODEW* pDevMode);
  // Cuts the held document down to the root features the stored lists are
  // written into (media size, job storage, job accounting and user login;
  // see UpdateOptionStates), dropping every other feature and every
  // parameter definition; the root's properties stay. For a caller that
  // asks only what the stored lists make of those features and need not
  // copy and walk the whole document for it. The working copy is dropped.
  // S_OK; E_UNEXPECTED without a completed build; the DOM's failure (the
  // held document is dropped then and the next request builds anew).
  HRESULT KeepStoredListFeatures();
  // The per-request option states on a copy, all at DeviceSettings: the
  // stored lists, then what the setup, the model and the administrator
  // exclude. 0; 1 when the DEVMODE (null: the printer's current one) has no
  // main private block.
  int UpdateOptionStates(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData, DEVMODEW* pDevMode);
  // Marks, at psk:PrintTicketSettings, the options of the capabilities copy
  // that a handed-in ticket conflicts with (caps_ticket_constraints.cpp).
  // 0 without a ticket; E_INVALIDARG without printer data or document;
  // E_OUTOFMEMORY without converters or DEVMODE copy; 1 when the document
  // can't be attached or the model tables can't be loaded; the converter's
  // failure for a ticket that doesn't convert (nothing marked); else the
  // last rule's result.
  HRESULT ApplyPrintTicketConstraints(CApiPrinterData* pPrinterData, IXMLDOMDocument2* pTicket,
                                      IXMLDOMDocument2* pCapabilities);
  // The rules of that pass on a DEVMODE the ticket was converted into (the
  // model tables loaded); the last rule's result.
  HRESULT ApplyTicketRules(CApiPrinterData* pPrinterData, ZvPTXMLHandler* pCaps, ZvPTXMLHandler* pTicket,
                           DEVMODEW* pConverted, IZvDM2PT* pDM2PT);

  // The base file beside the driver's data file: "ZVBASE2.xml" for a
  // configuration file whose name begins with "ZV", else "VQBASE2.xml".
  // 0 when the file can be opened (path in pszPath, kMaxPath characters),
  // else 1.
  int GetPrintCapabilitiesFileName(HANDLE hPrinter, WCHAR* pszPath, size_t cchPath);
  // Loads the base file unless a document is held: E_NOTIMPL when there is
  // none, the parser's error when it does not parse (nothing is held then).
  HRESULT LoadBaseDocument(HANDLE hPrinter);

  // The model tables; 0 when filled (or already filled), 1 on failure.
  int LoadPaperSources(CApiPrinterData* pPrinterData);
  int LoadMediaSizes(CApiPrinterData* pPrinterData);
  int LoadMediaTypes(CApiPrinterData* pPrinterData);
  int LoadOutputBins(CApiPrinterData* pPrinterData);
  int LoadQualityRecords(CApiPrinterData* pPrinterData);

  // The model-table helper of the printer, made on the first call (null
  // without a printer-data object; a later call tries again).
  CPrinterCommonData* GetCommonData(CApiPrinterData* pPrinterData);

  // Trimming steps of the first build.
  HRESULT RemovePagePoster(ZvPTXMLHandler* pXml);
  HRESULT RemoveStaple(ZvPTXMLHandler* pXml);
  HRESULT RemoveHolePunch(ZvPTXMLHandler* pXml);
  HRESULT RemoveBindingFeedingEdge(ZvPTXMLHandler* pXml);
  // Marks the staple positions that the binding and feeding edge (or the
  // lack of that rule) leave out, from the DEVMODE's main block (null: the
  // printer's current DEVMODE).
  HRESULT ConstrainStaplePositions(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData, DEVMODEW* pDevMode,
                                   int nLevel);
  // The staple row the binding word (main block +902) chooses under the
  // feeding-edge rule: 0 left, 1 right, 2 top, 3 bottom, -1 none.
  static int StapleEdgeRow(WORD w902);
  // Marks the resolutions the PDL's quality record, the setup or long paper
  // rule out.
  HRESULT ConstrainResolutions(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData, int nLevel);

  // ---- Option states. Levels: 0 psk:None, 1 psk:PrintTicketSettings,
  // 2 psk:AdminSettings, 3 psk:DeviceSettings; a mark only ever rises.
  // Each operation finds its feature among the root's children and marks
  // nothing (S_FALSE) without it.
  enum MarkKind : int {
    MarkDuplex,
    MarkStaple,
    MarkHolePunch,
    MarkBooklet,
    MarkScaling,
    MarkUncollated,
    MarkMirrorImage,
    MarkNegativeImage,
    MarkCoverFront,
    MarkCoverBack,
    MarkPageInsert,
    MarkPageInsertPrint,
    MarkTransparencyInterleaving,
    MarkJobStorage,
    MarkJobName,
    MarkReverseOrientation,
    MarkOffsetSeparation,
    MarkRotateSeparation,
    MarkEdgeSmoothingOff,
    MarkColorCorrection,
    MarkColorOutput,
  };
  static constexpr size_t kMarkRuleOptions = 4;
  struct MarkRule {
    MarkKind kind;
    const WCHAR* featureNs;
    const WCHAR* feature;
    const WCHAR* fallback;  // tried when the feature is absent (null: none)
    bool bAllBut;           // raise every option but those named, else only those
    const WCHAR* optionNs;
    const WCHAR* options[kMarkRuleOptions];
  };
  static constexpr size_t kMarkRuleCount = 21;
  static const MarkRule kMarkRules[kMarkRuleCount];
  HRESULT ApplyMarkRule(ZvPTXMLHandler* pXml, MarkKind kind, int nLevel);
  // Raises the feature's options named (bAllBut: all the others).
  HRESULT RaiseNamedOptions(ZvPTXMLHandler* pXml, IXMLDOMElement* pFeature, int nLevel, bool bAllBut,
                            const WCHAR* pszNs, const WCHAR* const* ppszLocals, size_t nLocals);
  HRESULT ConstrainDuplex(ZvPTXMLHandler* pXml, int nLevel);
  HRESULT ConstrainStaple(ZvPTXMLHandler* pXml, int nLevel);
  HRESULT ConstrainHolePunch(ZvPTXMLHandler* pXml, int nLevel);
  HRESULT ConstrainBooklet(ZvPTXMLHandler* pXml, int nLevel);
  HRESULT ConstrainScaling(ZvPTXMLHandler* pXml, int nLevel);
  HRESULT ConstrainUncollated(ZvPTXMLHandler* pXml, int nLevel);
  HRESULT ConstrainMirrorImage(ZvPTXMLHandler* pXml, int nLevel);
  HRESULT ConstrainNegativeImage(ZvPTXMLHandler* pXml, int nLevel);
  HRESULT ConstrainCovers(ZvPTXMLHandler* pXml, int nLevel);
  HRESULT ConstrainPageInsert(ZvPTXMLHandler* pXml, int nLevel);
  HRESULT ConstrainPageInsertPrint(ZvPTXMLHandler* pXml, int nLevel);
  HRESULT ConstrainTransparencyInterleaving(ZvPTXMLHandler* pXml, int nLevel);
  HRESULT ConstrainJobStorage(ZvPTXMLHandler* pXml, int nLevel);
  HRESULT ConstrainJobName(ZvPTXMLHandler* pXml, int nLevel);
  HRESULT ConstrainReverseOrientation(ZvPTXMLHandler* pXml, int nLevel);
  HRESULT ConstrainOffsetSeparation(ZvPTXMLHandler* pXml, int nLevel);
  HRESULT ConstrainRotateSeparation(ZvPTXMLHandler* pXml, int nLevel);
  HRESULT ConstrainEdgeSmoothingOff(ZvPTXMLHandler* pXml, int nLevel);
  HRESULT ConstrainColorCorrection(ZvPTXMLHandler* pXml, int nLevel);
  HRESULT ConstrainColorOutput(ZvPTXMLHandler* pXml, int nLevel);
  // Poster options of more than one sheet per page; N-up options of another
  // page count; the feeding edge's options but None inside the binding.
  HRESULT ConstrainPoster(ZvPTXMLHandler* pXml, int nLevel);
  HRESULT ConstrainNUp(ZvPTXMLHandler* pXml, int nLevel, int nPages);
  HRESULT ConstrainFeedingEdge(ZvPTXMLHandler* pXml, int nLevel);
  // The named JobStorage option.
  HRESULT ConstrainJobStorageOption(ZvPTXMLHandler* pXml, int nLevel, const WCHAR* pszNs, const WCHAR* pszLocal);
  // Every option but the one named (null: psk:Off).
  HRESULT ConstrainJobAccounting(ZvPTXMLHandler* pXml, int nLevel, const WCHAR* pszNs, const WCHAR* pszLocal);
  HRESULT ConstrainUserLogin(ZvPTXMLHandler* pXml, int nLevel, const WCHAR* pszNs, const WCHAR* pszLocal);
  // Off (bOff) or On of JobColorPageCount, at DeviceSettings whatever the
  // level asked.
  HRESULT ConstrainColorPageCount(ZvPTXMLHandler* pXml, int nLevel, bool bOff);
  // The modes the setup fixes: job accounting (0 Off, 1 UseSpecificID,
  // 2 PromptOnly, 3 PromptAndValidate, 4 DisplayList) from model header
  // +190 and setup +16, +20, +21; user login (0 Off, 1 UseSpecificUserID,
  // 2 PromptOnly, 3 PromptAndValidate, 4 VerifyUsername) from model header
  // +206 and setup +1021, +1022.
  static int AccountingMode(DWORD h190, DWORD s16, BYTE b20, BYTE b21);
  static int UserLoginMode(DWORD h206, BYTE b1021, BYTE b1022);
  // The main private block of the DEVMODE, or of the printer's current one.
  static const PrivateBlockHeader* MainBlockOf(CApiPrinterData* pPrinterData, DEVMODEW* pDevMode);

  // ---- Shared steps of the feature writers.
  HRESULT SetSelectionType(ZvPTXMLHandler* pXml, IXMLDOMElement* pFeature, const WCHAR* pszType);
  HRESULT SetDisplayName(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData, IXMLDOMElement* pElement,
                         UINT uStringId, bool bStrip);
  HRESULT SetDisplayText(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, const WCHAR* pszText);
  // The resource text of a string id (CPrinterData::GetString), kMaxPath
  // characters with its terminator, its mnemonic removed when asked.
  static void GetStringText(CApiPrinterData* pPrinterData, UINT uStringId, WCHAR* pszText, bool bStrip);
  HRESULT AddOffOnOptions(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData, IXMLDOMElement* pFeature);
  HRESULT RaiseConstraint(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, int nLevel);
  // An option with constrained psk:None (or the level given) and its
  // stripped display name.
  HRESULT AddTextOption(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData, IXMLDOMElement* pFeature,
                        const WCHAR* pszNs, const WCHAR* pszLocal, UINT uStringId, IXMLDOMElement** ppOut);
  // A replaced feature under the parent (null: the root) with its selection
  // type (null: none) and display name (0: none).
  HRESULT NewFeature(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData, IXMLDOMNode* pParent,
                     const WCHAR* pszNs, const WCHAR* pszLocal, const WCHAR* pszType, UINT uTextId,
                     IXMLDOMElement** ppOut);
  // Removes the named feature from the parent (null: the root).
  void RemoveFeature(ZvPTXMLHandler* pXml, IXMLDOMNode* pParent, const WCHAR* pszNs, const WCHAR* pszLocal);
  // A ParameterDef under the root in place of one of that name.
  static HRESULT ReplaceDef(ZvPTXMLHandler* pXml, const WCHAR* pszNs, const WCHAR* pszLocal, const WCHAR* pszDataType,
                            const WCHAR* pszDefault, const WCHAR* pszMax, const WCHAR* pszMin,
                            const WCHAR* pszMultiple, const WCHAR* pszMaxLength, const WCHAR* pszMinLength,
                            const WCHAR* pszMandatory, const WCHAR* pszUnitType);

  // ---- Name helpers and list readers.
  // Removes the keyboard mnemonic of a label (at most 259 characters).
  static void StripMnemonic(WCHAR* pszLabel);
  // The index into the media-type name table (shared with the DEVMODE to
  // PrintTicket converter) and whether the word is private.
  static int MediaTypeToMediaTypeIndex(int nMediaType, int* pbPrivate, CApiPrinterData* pPrinterData);
  // Stored lists: count only with a null buffer, else up to *pnCount entries
  // into the buffer (98-byte mailbox entries, 414-byte user boxes). 0 on
  // success, 1 when missing or unreadable.
  int ReadVirtualMailBoxList(CApiPrinterData* pPrinterData, DWORD* pnCount, BYTE* pBuffer);
  int ReadUserBoxList(CApiPrinterData* pPrinterData, DWORD* pnCount, BYTE* pBuffer);
  // Stored accounts (at most 1000) as kAccountEntrySize-byte wide entries
  // whatever form they are stored in, and the login list as
  // kLoginEntrySize-byte entries without their passwords. Without a buffer
  // *pnCount gets the number of whole entries the stored values hold; with
  // one, *pnCount is the room on entry and the entries read on return.
  // ReadManageList2 reads the second form (model header +198 mask 0x8000),
  // ReadManageList the first (1 on a model of the other form); *pcbNeeded
  // (may be null) the bytes delivered.
  static constexpr size_t kAccountEntrySize = 25696;
  static constexpr size_t kLoginEntrySize = 528;
  int ReadManageList(CApiPrinterData* pPrinterData, DWORD* pnCount, BYTE* pBuffer, DWORD* pcbNeeded);
  int ReadManageList2(CApiPrinterData* pPrinterData, DWORD* pnCount, BYTE* pBuffer, DWORD* pcbNeeded);
  int ReadManageUserIDList(CApiPrinterData* pPrinterData, DWORD* pnCount, BYTE* pBuffer);

  // ---- Feature writers (group 1, media, job storage).
  HRESULT BuildPageInputBin(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  HRESULT BuildPageMediaSize(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  HRESULT BuildPageMediaType(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  HRESULT BuildPageOutputBin(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  HRESULT BuildPageOrientation(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  HRESULT BuildJobBindAllDocuments(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  HRESULT BuildPageTrueTypeFontMode(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  HRESULT BuildJobLeanPrint(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  HRESULT BuildJobLeanPrintLevel(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  HRESULT BuildJobPageInsert(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  HRESULT BuildJobChapterPageInsert(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  HRESULT BuildJobTransparencyInterleaving(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  HRESULT BuildJobStorage(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  HRESULT BuildJobBarcode(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData, IXMLDOMElement* pStorage);
  HRESULT BuildJobUserBox(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData, IXMLDOMElement* pStorage);
  HRESULT BuildJobJobName(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  HRESULT BuildJobGlossMode(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  HRESULT BuildJobSeparation(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  HRESULT BuildJobBlackText(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  HRESULT BuildJobBlackGraphics(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  HRESULT BuildJobEdgeSmoothing(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  HRESULT BuildPagePatternScaling(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  // ---- Feature writers: resolution, colour correction and adjustment.
  HRESULT BuildPageResolution(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  HRESULT BuildJobColorCorrection(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  HRESULT BuildJobColorAdjustment(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  // ---- Feature writers: job accounting and user login.
  HRESULT BuildJobAccounting(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  HRESULT BuildJobUserLogin(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  // Dynamic writers of the per-request pass.
  HRESULT AddCustomPaperOptions(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  HRESULT AddVirtualMailBoxOptions(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  HRESULT AddAccountIDOptions(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  HRESULT AddUserIDOptions(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  HRESULT AddUserBoxOptions(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);

  // ---- Feature writers: output colour, the job features and properties of
  // the second group, finishing and page layout.
  HRESULT BuildPageOutputColor(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  HRESULT BuildJobPrintGraysWithBlackToner(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  HRESULT BuildPageColorTrapping(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  HRESULT BuildJobColorPageCount(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  HRESULT BuildJobPagesPerSheet(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  HRESULT BuildJobOutputOptimization(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  HRESULT BuildJobHardDiskSupport(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  HRESULT BuildJobRamSupport(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  HRESULT BuildJobUserName(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  HRESULT BuildJobNameSize(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  HRESULT BuildStapleOptions(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  HRESULT BuildHolePunchOptions(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  HRESULT BuildJobDisableFaceupReverse(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  HRESULT BuildManualDuplexInstruction(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  HRESULT BuildJobFold(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  HRESULT BuildJobFoldFace(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData, IXMLDOMElement* pFold);
  HRESULT BuildJobFoldOrder(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData, IXMLDOMElement* pFold);
  HRESULT BuildPageScaling(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  HRESULT BuildJobEmailNotification(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  HRESULT BuildJobSuspendMode(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  HRESULT BuildJobScreenMode(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  HRESULT BuildJobOverPrintMode(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  HRESULT BuildPageWatermark(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  HRESULT BuildJobSaveAndPrint(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  // ---- Option-state steps of the per-request and constraint passes.
  // Raises every psf:Option child of the feature except the one named
  // (namespace and local part) to at least the level (0 to 3); options
  // without a readable name stay. E_INVALIDARG without a feature.
  HRESULT ConstrainOtherOptions(ZvPTXMLHandler* pXml, IXMLDOMElement* pFeature, int nLevel, const WCHAR* pszNs,
                                const WCHAR* pszLocal);
  // The Property DeviceSupport "True" in JobCollateAllDocuments and
  // DocumentCollate where they are; the result of the last step.
  HRESULT MarkCollateDeviceSupport(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData);
  // A ticket with PageOrientation: the capabilities' PageImageableSize
  // written anew from the DEVMODE made from that ticket.
  HRESULT RefreshPageImageableSize(ZvPTXMLHandler* pCaps, ZvPTXMLHandler* pTicket, IZvDM2PT* pConverter,
                                   DEVMODEW* pDevMode);

  // The loaded tables (for the writers and the tests).
  const CommonRecordEntry* PaperSources(INT* pnCount) const;
  const CommonRecordEntry* MediaSizes(INT* pnCount) const;
  const CommonMediaTypeEntry* MediaTypes(INT* pnCount) const;
  const CommonRecordEntry* OutputBins(INT* pnCount) const;
  // The quality records, the index of the printer's PDL's record and its
  // u16 at +14.
  const std::vector<BYTE>& QualityRecords() const { return m_qualityRecords; }
  INT QualityIndex() const { return m_nQualityIndex; }
  WORD QualityValue() const { return m_wQualityValue; }
  bool IsBuilt() const { return m_bBuilt; }

 private:
  HRESULT FirstBuild(HANDLE hPrinter, CApiPrinterData* pPrinterData, ZvPTXMLHandler* pXml, DEVMODEW* pDevMode);
  void DropHeldDocument();
  void DropWorkingCopy();
  void ForgetTables();

  CPrinterCommonData* m_pCommonData = nullptr;
  IXMLDOMDocument2* m_pDoc = nullptr;
  IXMLDOMDocument2* m_pWork = nullptr;  // the working copy, while one is kept
  bool m_bBuilt = false;  // the held document went through a complete build
  CPTPCSupport* m_pSupport = nullptr;

  CommonRecordEntry* m_pPaperSources = nullptr;
  INT m_nPaperSources = 0;
  CommonRecordEntry* m_pMediaSizes = nullptr;
  INT m_nMediaSizes = 0;
  bool m_bMediaTypesLoaded = false;
  CommonMediaTypeEntry* m_pMediaTypes = nullptr;
  INT m_nMediaTypes = 0;
  CommonRecordEntry* m_pOutputBins = nullptr;
  INT m_nOutputBins = 0;
  std::vector<BYTE> m_qualityRecords;  // kQualityRecordSize bytes per record
  INT m_nQualityIndex = 0;
  WORD m_wQualityValue = 0;
};
