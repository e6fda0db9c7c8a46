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
class ZvPTXMLHandler;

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
  // The per-request option states on a copy (0; 1 when the DEVMODE has no
  // main private block). Marks nothing yet.
  int UpdateOptionStates(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData, DEVMODEW* pDevMode);
  // The options a handed-in ticket conflicts with. Marks nothing yet.
  HRESULT ApplyPrintTicketConstraints(CApiPrinterData* pPrinterData, IXMLDOMDocument2* pTicket,
                                      IXMLDOMDocument2* pCapabilities);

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
  // Marks the staple positions that the binding and feeding edge rule out.
  // Marks nothing yet.
  HRESULT ConstrainStaplePositions(ZvPTXMLHandler* pXml, CApiPrinterData* pPrinterData, DEVMODEW* pDevMode,
                                   int nLevel);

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
  void ForgetTables();

  CPrinterCommonData* m_pCommonData = nullptr;
  IXMLDOMDocument2* m_pDoc = nullptr;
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
