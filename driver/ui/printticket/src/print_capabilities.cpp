// PrintCapabilities builder.
#define ZV_DEBUG_PREFIX "Unknown: "
#include "print_capabilities.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "framework/debug.h"
#include "framework/file_checks.h"
#include "framework/dm_constraint.h"
#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "platform/fs.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "platform/xml_restore.h"
#include "pt_schema.h"
#include "pt_xml_handler.h"

using zv::com::Bstr;
using zv::com::ComPtr;
using namespace pt;

namespace {

constexpr WCHAR kEnvironment[] = u"Windows x64";
constexpr WCHAR kBaseFileZV[] = u"ZVBASE2.xml";
constexpr WCHAR kBaseFileVQ[] = u"VQBASE2.xml";

// Offsets in the copied quality records, header included.
constexpr DWORD kQualityPdl = 12;
constexpr DWORD kQualityValue = 14;
constexpr WORD kPdlClassAlias = 13;  // looked up as class 0

// Without printer data a null header pointer goes into ModelHeader, so callers can ask for a
// header without testing the object first.
ModelHeader Header(CApiPrinterData* pPrinterData) {
  return ModelHeader(pPrinterData ? pPrinterData->GetModelHeader() : nullptr);
}

// Gives the class that the quality records are matched against. A missing setup reads as class 0,
// the same as the alias: bPdlId 13 gives 0, bPdlId 5 gives 5, no setup gives 0.
BYTE PdlClass(CApiPrinterData* pPrinterData) {
  const PRINTER_SETUP* pSetup = pPrinterData ? pPrinterData->GetPrinterSetup() : nullptr;
  const BYTE b = pSetup ? pSetup->bPdlId : 0;
  return b == kPdlClassAlias ? 0 : b;
}

// The file name part of a path (behind its last backslash).
const WCHAR* FileNamePart(const WCHAR* psz) {
  // Starting at psz makes a name without a backslash come back whole. A null path comes back as
  // null, since the loop tests p before reading it, and a path ending in a backslash gives its
  // terminator.
  const WCHAR* name = psz;
  for (const WCHAR* p = psz; p && *p; ++p)
    if (*p == u'\\') name = p + 1;
  return name;
}

}  // namespace

// The feature writers in calling order. A row without a writer leaves the
// base file's feature as it is.
const IZvPrintCapabilities::WriterRow IZvPrintCapabilities::kWriters[kWriterCount] = {
    {"PageInputBin", &IZvPrintCapabilities::BuildPageInputBin},
    {"PageMediaSize", &IZvPrintCapabilities::BuildPageMediaSize},
    {"PageMediaType", &IZvPrintCapabilities::BuildPageMediaType},
    {"PageOutputBin", &IZvPrintCapabilities::BuildPageOutputBin},
    {"PageResolution", &IZvPrintCapabilities::BuildPageResolution},
    {"PageOrientation", &IZvPrintCapabilities::BuildPageOrientation},
    {"PageOutputColor", &IZvPrintCapabilities::BuildPageOutputColor},
    {"JobBindAllDocuments", &IZvPrintCapabilities::BuildJobBindAllDocuments},
    {"PageTrueTypeFontMode", &IZvPrintCapabilities::BuildPageTrueTypeFontMode},
    {"JobLeanPrint", &IZvPrintCapabilities::BuildJobLeanPrint},
    {"JobLeanPrintLevel", &IZvPrintCapabilities::BuildJobLeanPrintLevel},
    {"JobPageInsert", &IZvPrintCapabilities::BuildJobPageInsert},
    {"JobChapterPageInsert", &IZvPrintCapabilities::BuildJobChapterPageInsert},
    {"JobTransparencyInterleaving", &IZvPrintCapabilities::BuildJobTransparencyInterleaving},
    {"JobStorage", &IZvPrintCapabilities::BuildJobStorage},
    {"JobJobName", &IZvPrintCapabilities::BuildJobJobName},
    {"JobGlossMode", &IZvPrintCapabilities::BuildJobGlossMode},
    {"JobSeparation", &IZvPrintCapabilities::BuildJobSeparation},
    {"JobBlackText", &IZvPrintCapabilities::BuildJobBlackText},
    {"JobBlackGraphics", &IZvPrintCapabilities::BuildJobBlackGraphics},
    {"JobPrintGraysWithBlackToner", &IZvPrintCapabilities::BuildJobPrintGraysWithBlackToner},
    {"JobEdgeSmoothing", &IZvPrintCapabilities::BuildJobEdgeSmoothing},
    {"PagePatternScaling", &IZvPrintCapabilities::BuildPagePatternScaling},
    {"JobColorCorrection", &IZvPrintCapabilities::BuildJobColorCorrection},
    {"JobColorAdjustment", &IZvPrintCapabilities::BuildJobColorAdjustment},
    {"PageColorTrapping", &IZvPrintCapabilities::BuildPageColorTrapping},
    {"JobAccounting", &IZvPrintCapabilities::BuildJobAccounting},
    {"JobUserLogin", &IZvPrintCapabilities::BuildJobUserLogin},
    {"JobColorPageCount", &IZvPrintCapabilities::BuildJobColorPageCount},
    {"JobPagesPerSheet", &IZvPrintCapabilities::BuildJobPagesPerSheet},
    {"JobOutputOptimization", &IZvPrintCapabilities::BuildJobOutputOptimization},
    {"JobHardDiskSupport", &IZvPrintCapabilities::BuildJobHardDiskSupport},
    {"JobRamSupport", &IZvPrintCapabilities::BuildJobRamSupport},
    {"JobUserName", &IZvPrintCapabilities::BuildJobUserName},
    {"JobNameSize", &IZvPrintCapabilities::BuildJobNameSize},
    {"JobStapleAllDocuments", &IZvPrintCapabilities::BuildStapleOptions},
    {"JobHolePunch", &IZvPrintCapabilities::BuildHolePunchOptions},
    {"JobDisableFaceupReverse", &IZvPrintCapabilities::BuildJobDisableFaceupReverse},
    {"DocumentDuplex", &IZvPrintCapabilities::BuildManualDuplexInstruction},
    {"JobFold", &IZvPrintCapabilities::BuildJobFold},
    {"PageScaling", &IZvPrintCapabilities::BuildPageScaling},
    {"JobEmailNotification", &IZvPrintCapabilities::BuildJobEmailNotification},
    {"JobSuspendMode", &IZvPrintCapabilities::BuildJobSuspendMode},
    {"JobScreenMode", &IZvPrintCapabilities::BuildJobScreenMode},
    {"JobOverPrintMode", &IZvPrintCapabilities::BuildJobOverPrintMode},
    {"PageWatermark", &IZvPrintCapabilities::BuildPageWatermark},
    {"JobSaveAndPrint", &IZvPrintCapabilities::BuildJobSaveAndPrint},
};

// The nothrow form leaves m_pSupport null when memory is short. The code here calls
// CPTPCSupport::FindPrivateData as a static, so it works without this object.
IZvPrintCapabilities::IZvPrintCapabilities() : m_pSupport(new (std::nothrow) CPTPCSupport()) {}

IZvPrintCapabilities::~IZvPrintCapabilities() {
  {
    // The inner block keeps COM initialised while the documents are released and ends that scope
    // before the plain objects are deleted.
    zv::com::ComScope com;
    DropHeldDocument();
  }
  delete m_pSupport;
  delete m_pCommonData;
}

// Clearing m_bBuilt with the pointer makes the next BuildPrintCapabilities start again from the
// base file. The model tables stay loaded; ForgetTables is the step that clears them.
void IZvPrintCapabilities::DropHeldDocument() {
  DropWorkingCopy();
  if (m_pDoc) m_pDoc->Release();
  m_pDoc = nullptr;
  m_bBuilt = false;
}

// Gives back the builder's own reference only. A caller that still holds the copy keeps a valid
// document, which the builder no longer touches.
void IZvPrintCapabilities::DropWorkingCopy() {
  if (m_pWork) m_pWork->Release();
  m_pWork = nullptr;
}

// The table pointers came from m_pCommonData, so they are cleared together with it. The loaders
// for paper sources, media sizes and output bins take a non-null pointer to mean "loaded", so one
// left behind would be reused after its helper is gone. Pointers fetched earlier through
// PaperSources and its siblings must not be used after this.
void IZvPrintCapabilities::ForgetTables() {
  m_pPaperSources = m_pMediaSizes = m_pOutputBins = nullptr;
  m_nPaperSources = m_nMediaSizes = m_nOutputBins = m_nMediaTypes = 0;
  m_pMediaTypes = nullptr;
  m_bMediaTypesLoaded = false;
  m_qualityRecords.clear();
  m_nQualityIndex = 0;
  m_wQualityValue = 0;
  delete m_pCommonData;
  m_pCommonData = nullptr;
}

int IZvPrintCapabilities::GetPrintCapabilitiesFileName(HANDLE hPrinter, WCHAR* pszPath, size_t cchPath) {
  if (!pszPath || cchPath == 0) return 1;
  // The output is emptied first and filled at the very end, so any later failure leaves an empty
  // string rather than a partial path.
  pszPath[0] = 0;
  DWORD cbNeeded = 0;
  // This call passes no buffer and is expected to fail. Its result is ignored because only the
  // size it reports counts, and a size of 0 is the real error.
  GetPrinterDriverW(hPrinter, const_cast<LPWSTR>(kEnvironment), 2, nullptr, 0, &cbNeeded);
  if (cbNeeded == 0) {
    DebugPrint("CIZvPTProvider::GetPrintCapabilitiesFileName(): Error - GetDriverInfo() failed, error# %d\n",
               static_cast<int>(GetLastError()));
    return 1;
  }
  // The buffer holds the DRIVER_INFO_2W and also the strings its pointers lead to, so it must live
  // until the path has been copied out of it.
  std::vector<BYTE> info(cbNeeded);
  if (!GetPrinterDriverW(hPrinter, const_cast<LPWSTR>(kEnvironment), 2, info.data(), cbNeeded, &cbNeeded)) {
    DebugPrint("CIZvPTProvider::GetPrintCapabilitiesFileName(): Error - GetDriverInfo() failed, error# %d\n",
               static_cast<int>(GetLastError()));
    return 1;
  }
  const auto* pInfo = reinterpret_cast<const DRIVER_INFO_2W*>(info.data());
  // The data file supplies the folder of the base file, so without it there is nowhere to look.
  if (!pInfo->pDataFile) return 1;
  const WCHAR* pszConfig = pInfo->pConfigFile ? FileNamePart(pInfo->pConfigFile) : u"";
  // The comparison is case-sensitive. The second character is read only after the first matched,
  // so a short name is not read past its terminator. With data file "C:\d\a.dll" and configuration
  // file "C:\d\ZVui.dll" the path becomes "C:\d\ZVBASE2.xml".
  const WCHAR* pszBase = (pszConfig[0] == u'Z' && pszConfig[1] == u'V') ? kBaseFileZV : kBaseFileVQ;
  std::u16string path(pInfo->pDataFile);
  const size_t slash = path.find_last_of(u'\\');
  // A data file given without a folder: the base file alone.
  path = (slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1)) + pszBase;
  // size() leaves out the terminator, so a length equal to the limit is already too long. With
  // kMaxPath at 260 the longest path accepted has 259 characters.
  if (path.size() >= kMaxPath || path.size() >= cchPath) return 1;
  if (!zv::fw::CanReadFile(path)) return 1;
  std::memcpy(pszPath, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
  return 0;
}

// m_pDoc is set only on the last step, so a failure on the way leaves nothing held and a later
// call tries the file again. A document already held is kept and the file is not read.
HRESULT IZvPrintCapabilities::LoadBaseDocument(HANDLE hPrinter) {
  if (m_pDoc) return S_OK;
  WCHAR szPath[kMaxPath] = {};
  if (GetPrintCapabilitiesFileName(hPrinter, szPath, kMaxPath) != 0) return E_NOTIMPL;
  ComPtr<IXMLDOMDocument2> doc;
  HRESULT hr = CoCreateInstance(CLSID_DOMDocument60, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument2,
                                reinterpret_cast<void**>(&doc));
  if (FAILED(hr)) return hr;
  // Loading must be synchronous. Otherwise load could return before parsing ends, and the checks
  // below would judge an unfinished document.
  if (FAILED(hr = doc->put_async(VARIANT_FALSE))) return hr;
  VARIANT source;
  VariantInit(&source);
  source.vt = VT_BSTR;
  source.bstrVal = SysAllocString(szPath);
  if (!source.bstrVal) return E_OUTOFMEMORY;
  VARIANT_BOOL ok = VARIANT_FALSE;
  hr = doc->load(source, &ok);
  // Frees the BSTR made above, whether the load worked or not.
  VariantClear(&source);
  // MSXML reports a file it can't parse with S_FALSE, which FAILED would let through, so anything
  // other than S_OK together with VARIANT_TRUE counts as an error.
  if (hr != S_OK || ok != VARIANT_TRUE) {
    // The document does not parse: the parser's error code is the answer
    // (a success code would let the build go on with an empty document).
    ComPtr<IXMLDOMParseError> error;
    Bstr reason;
    LONG code = 0;
    if (SUCCEEDED(doc->get_parseError(&error)) && error) {
      error->get_errorCode(&code);
      error->get_reason(reason.Out());
    }
    const std::string path8 = zv::Utf16ToUtf8(szPath), reason8 = zv::Utf16ToUtf8(reason.View());
    DebugPrint("Failed to load DOM from %s. %s\n", path8.c_str(), reason8.c_str());
    if (FAILED(hr)) return hr;
    return FAILED(code) ? static_cast<HRESULT>(code) : E_FAIL;
  }
  // Detach hands the local reference over to m_pDoc, and DropHeldDocument releases it.
  m_pDoc = doc.Detach();
  return S_OK;
}

// The helper stays tied to the printer data of the call that made it, and later arguments are
// ignored while it exists. One builder therefore serves one printer-data object until
// ForgetTables. The result is null when the allocation fails.
CPrinterCommonData* IZvPrintCapabilities::GetCommonData(CApiPrinterData* pPrinterData) {
  if (!m_pCommonData && pPrinterData) m_pCommonData = new (std::nothrow) CPrinterCommonData(pPrinterData);
  return m_pCommonData;
}

// The table pointer doubles as the "loaded" mark, so a failure sets it back to null and the next
// call tries again instead of using half a result.
int IZvPrintCapabilities::LoadPaperSources(CApiPrinterData* pPrinterData) {
  if (m_pPaperSources) return 0;
  CPrinterCommonData* pCommon = GetCommonData(pPrinterData);
  if (!pCommon || !pCommon->GetPaperSourceTable(&m_pPaperSources, &m_nPaperSources) || !m_pPaperSources) {
    m_pPaperSources = nullptr;
    m_nPaperSources = 0;
    return 1;
  }
  const PRINTER_SETUP* pSetup = pPrinterData->GetPrinterSetup();
  // The install flags are written into the table itself, once per load. A later change of the
  // installed options does not show until the tables are forgotten and loaded again. A missing
  // setup counts as no options.
  pCommon->SetMediaSourceInstallFlag(m_pPaperSources, m_nPaperSources, pSetup ? pSetup->dwInstalledOptions : 0);
  return 0;
}

int IZvPrintCapabilities::LoadMediaSizes(CApiPrinterData* pPrinterData) {
  if (m_pMediaSizes) return 0;
  CPrinterCommonData* pCommon = GetCommonData(pPrinterData);
  if (!pCommon || !pCommon->GetMediaSizeTable(&m_pMediaSizes, &m_nMediaSizes) || !m_pMediaSizes) {
    m_pMediaSizes = nullptr;
    m_nMediaSizes = 0;
    return 1;
  }
  return 0;
}

// This loader needs a flag of its own, because a model without media type selection ends validly
// with a null table and a count of 0. The pointer alone could not tell that from "not loaded yet".
int IZvPrintCapabilities::LoadMediaTypes(CApiPrinterData* pPrinterData) {
  if (m_bMediaTypesLoaded) return 0;
  CPrinterCommonData* pCommon = GetCommonData(pPrinterData);
  if (!pCommon) return 1;
  if (!Header(pPrinterData).Has(model_header::kMediaTypeSelection)) {
    m_bMediaTypesLoaded = true;  // nothing to load
    return 0;
  }
  if (!pCommon->GetMediaTypeTable(&m_pMediaTypes, &m_nMediaTypes)) {
    m_pMediaTypes = nullptr;
    m_nMediaTypes = 0;
    return 1;
  }
  m_bMediaTypesLoaded = true;
  return 0;
}

// Works like LoadPaperSources, with the installed options applied to the bins as a mask right
// after the load, so the feature writers see the masked table.
int IZvPrintCapabilities::LoadOutputBins(CApiPrinterData* pPrinterData) {
  if (m_pOutputBins) return 0;
  CPrinterCommonData* pCommon = GetCommonData(pPrinterData);
  if (!pCommon || !pCommon->GetOutputBinTable(&m_pOutputBins, &m_nOutputBins) || !m_pOutputBins) {
    m_pOutputBins = nullptr;
    m_nOutputBins = 0;
    return 1;
  }
  const PRINTER_SETUP* pSetup = pPrinterData->GetPrinterSetup();
  pCommon->ApplyBinMask(m_pOutputBins, m_nOutputBins, pSetup ? pSetup->dwInstalledOptions : 0);
  return 0;
}

// Unlike the other loaders this one reads everything anew on each call. It fails when there are no
// records or when one of them can't be fetched, and then no records are kept.
int IZvPrintCapabilities::LoadQualityRecords(CApiPrinterData* pPrinterData) {
  m_qualityRecords.clear();
  m_nQualityIndex = 0;
  m_wQualityValue = 0;
  if (!pPrinterData) return 1;
  const INT count = pPrinterData->GetMDRecordCount(MD_SECTION_PDL_QUALITY);
  if (count <= 0) return 1;
  const WORD pdl = PdlClass(pPrinterData);
  for (INT i = 0; i < count; ++i) {
    const ModelDataRecord* pRecord = pPrinterData->GetMDRecord(MD_SECTION_PDL_QUALITY, static_cast<WORD>(i));
    if (!pRecord) {
      m_qualityRecords.clear();
      return 1;
    }
    // Only the record's own bytes are copied; a shorter record is padded.
    BYTE copy[kQualityRecordSize] = {};
    // The copy length is the smaller of the record's own length and 46, so a short record is not
    // read past its end and a long one does not overrun the buffer.
    std::memcpy(copy, pRecord, pRecord->dwLength < kQualityRecordSize ? pRecord->dwLength : kQualityRecordSize);
    // The fixed size puts record i at byte i * 46, so the third record starts at byte 92 whatever
    // its stored length.
    m_qualityRecords.insert(m_qualityRecords.end(), copy, copy + kQualityRecordSize);
    // The last matching record wins. For class 3 and records with the PDL words 1, 3, 0 the index
    // becomes 1. Without a match the index and the value both stay 0, so index 0 alone does not
    // prove that a record matched.
    if (ReadMDField<WORD>(pRecord, kQualityPdl) == pdl) {
      m_nQualityIndex = i;
      m_wQualityValue = ReadMDField<WORD>(pRecord, kQualityValue);
    }
  }
  return 0;
}

// The four table getters lend the builder's own arrays, which callers must not free. Before a load
// they return null with a count of 0.
const CommonRecordEntry* IZvPrintCapabilities::PaperSources(INT* pnCount) const {
  if (pnCount) *pnCount = m_nPaperSources;
  return m_pPaperSources;
}
const CommonRecordEntry* IZvPrintCapabilities::MediaSizes(INT* pnCount) const {
  if (pnCount) *pnCount = m_nMediaSizes;
  return m_pMediaSizes;
}
const CommonMediaTypeEntry* IZvPrintCapabilities::MediaTypes(INT* pnCount) const {
  if (pnCount) *pnCount = m_nMediaTypes;
  return m_pMediaTypes;
}
const CommonRecordEntry* IZvPrintCapabilities::OutputBins(INT* pnCount) const {
  if (pnCount) *pnCount = m_nOutputBins;
  return m_pOutputBins;
}

// A result other than S_OK from the search is passed on as it is, and nothing is removed then.
HRESULT IZvPrintCapabilities::RemovePagePoster(ZvPTXMLHandler* pXml) {
  if (!pXml) return E_INVALIDARG;
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = pXml->FindFeature(nullptr, kPsk, u"PagePoster", &feature);
  if (hr != S_OK) return hr;
  return pXml->RemoveChild(pXml->RootElement(), feature.Get());
}

// Feature and count definition are removed independently of each other. A failure on the feature
// takes precedence in the result; otherwise the definition's result is returned.
HRESULT IZvPrintCapabilities::RemoveStaple(ZvPTXMLHandler* pXml) {
  if (!pXml) return E_INVALIDARG;
  ComPtr<IXMLDOMElement> feature, def;
  HRESULT hr = pXml->FindFeature(nullptr, kPsk, u"JobStapleAllDocuments", &feature);
  if (hr == S_OK) hr = pXml->RemoveChild(pXml->RootElement(), feature.Get());
  // The count goes whether or not the feature was there.
  HRESULT hrDef = pXml->FindParameterDef(nullptr, kPriv, u"JobStapleCount", &def);
  if (hrDef == S_OK) hrDef = pXml->RemoveChild(pXml->RootElement(), def.Get());
  return FAILED(hr) ? hr : hrDef;
}

HRESULT IZvPrintCapabilities::RemoveHolePunch(ZvPTXMLHandler* pXml) {
  if (!pXml) return E_INVALIDARG;
  ComPtr<IXMLDOMElement> feature;
  HRESULT hr = pXml->FindFeature(nullptr, kPsk, u"JobHolePunch", &feature);
  if (hr != S_OK) return hr;
  return pXml->RemoveChild(pXml->RootElement(), feature.Get());
}

// The feeding edge is nested inside the binding feature, so it is searched for there and removed
// from that element, not from the root.
HRESULT IZvPrintCapabilities::RemoveBindingFeedingEdge(ZvPTXMLHandler* pXml) {
  if (!pXml) return E_INVALIDARG;
  ComPtr<IXMLDOMElement> binding, edge;
  HRESULT hr = pXml->FindFeature(nullptr, kPsk, u"JobBindAllDocuments", &binding);
  if (hr != S_OK) return hr;
  hr = pXml->FindFeature(binding.Get(), kPriv, u"JobBindAllDocumentsFeedingEdge", &edge);
  if (hr != S_OK) return hr;
  return pXml->RemoveChild(binding.Get(), edge.Get());
}

// Works directly on the held document, in a fixed order: base file, model tables, writers,
// trimming, staple and punch checks. Only S_OK means complete. S_FALSE also leaves an unfinished
// document behind, which the caller has to drop.
HRESULT IZvPrintCapabilities::FirstBuild(HANDLE hPrinter, CApiPrinterData* pPrinterData, ZvPTXMLHandler* pXml,
                                         DEVMODEW* pDevMode) {
  HRESULT hr = LoadBaseDocument(hPrinter);
  if (FAILED(hr)) return hr;
  // A base file without a root element counts as damaged.
  if ((hr = pXml->SetDocument(m_pDoc)) != S_OK) return FAILED(hr) ? hr : E_FAIL;
  // The attach reference is the builder's to give back.
  m_pDoc->Release();

  // The tables must be in place before the writers run, since those take their options from them.
  // The loaders return non-zero on failure, so the chain stops at the first one that fails.
  if (!GetCommonData(pPrinterData) || LoadPaperSources(pPrinterData) || LoadMediaSizes(pPrinterData) ||
      LoadMediaTypes(pPrinterData) || LoadOutputBins(pPrinterData) || LoadQualityRecords(pPrinterData))
    return S_FALSE;

  // The writers' results are not looked at, so one that fails neither stops the ones after it nor
  // fails the build.
  for (const WriterRow& row : kWriters)
    if (row.pfnWriter) (this->*row.pfnWriter)(pXml, pPrinterData);

  // Trimming comes after the writers, because they can write the very features that are removed.
  // Run earlier, a removal could be undone: BuildStapleOptions, for one, is the writer listed for
  // JobStapleAllDocuments.
  const ModelHeader header = Header(pPrinterData);
  if (header.Has(model_header::kHidePoster)) RemovePagePoster(pXml);
  if (!header.HasFeedingEdge()) RemoveBindingFeedingEdge(pXml);

  // The printer's current DEVMODE must hold the main private block.
  DEVMODEW* pCurrent = pPrinterData->GetDevModeW();
  const DWORD cbCurrent = pPrinterData->GetDevModeSizeW();
  std::vector<BYTE> copy;
  const PrivateBlockHeader* pMain = nullptr;
  // The public part must be there in full before dmSize and dmDriverExtra can be read. A missing
  // or shorter DEVMODE goes to the printer data's own block search instead.
  if (pCurrent && cbCurrent >= kDevModeWPublicSize) {
    copy.assign(reinterpret_cast<const BYTE*>(pCurrent), reinterpret_cast<const BYTE*>(pCurrent) + cbCurrent);
    auto* pCopy = reinterpret_cast<DEVMODEW*>(copy.data());
    // Both sizes are WORDs added as DWORDs, so the sum can't wrap. If the DEVMODE claims more
    // bytes than were delivered, pMain stays null and the build ends with S_FALSE.
    if (static_cast<DWORD>(pCopy->dmSize) + pCopy->dmDriverExtra <= cbCurrent)
      pMain = CPTPCSupport::FindPrivateData(pCopy, kBlockIdMain, 0);
  } else {
    pMain = pPrinterData->FindPrivateBlock(kBlockIdMain, 0);
  }
  // pMain serves only as proof that the block exists. It may point into the local copy, so it must
  // not be kept beyond this method.
  if (!pMain) return S_FALSE;

  std::unique_ptr<CDMConstraint> pChecker(new (std::nothrow) CDMConstraint(pPrinterData));
  if (!pChecker) return E_OUTOFMEMORY;
  if (!pChecker->HasStapleFinisher()) RemoveStaple(pXml);
  // This is the one use of the caller's DEVMODE. The marks, at level 1 (psk:PrintTicketSettings),
  // become part of the held document, so later requests get them too, whatever DEVMODE they pass.
  ConstrainStaplePositions(pXml, pPrinterData, pDevMode ? pDevMode : pCurrent, 1);
  if (!pChecker->IsPunchSupported()) RemoveHolePunch(pXml);
  return S_OK;
}

// The costly build runs once, and each call then gets a clone of the held document. Once built,
// the printer handle, the printer data and the DEVMODE are not used, so they may be null.
HRESULT IZvPrintCapabilities::BuildPrintCapabilities(HANDLE hPrinter, CApiPrinterData* pPrinterData,
                                                     IXMLDOMDocument2** ppDoc, DEVMODEW* pDevMode) {
  if (ppDoc) *ppDoc = nullptr;
  if (!ppDoc) return E_INVALIDARG;
  zv::com::ComScope com;
  ZvPTXMLHandler* pXml = new (std::nothrow) ZvPTXMLHandler();
  if (!pXml) return E_OUTOFMEMORY;
  HRESULT hr = S_OK;
  if (!m_bBuilt) {
    if (!hPrinter || !pPrinterData) {
      delete pXml;
      return E_INVALIDARG;
    }
    hr = FirstBuild(hPrinter, pPrinterData, pXml, pDevMode);
    // S_FALSE is treated as a failure too, so a missing table or private block reaches the caller
    // as 1 with *ppDoc still null.
    if (hr != S_OK) {
      // An unfinished document is never handed out: it goes with the
      // tables, and the next request builds again from the base file.
      DebugPrint("IZvPrintCapabilities::BuildPrintCapabilities(): the build failed, hr = 0x%08X\n",
                 static_cast<unsigned>(hr));
      // The handler lets go of its root element before the document that element belongs to is
      // dropped.
      pXml->ReleaseRootElement();
      delete pXml;
      DropHeldDocument();
      ForgetTables();
      return hr;
    }
    // Set only after a complete first build; GetWorkingCopy and KeepStoredListFeatures rely on it.
    m_bBuilt = true;
  } else {
    hr = pXml->SetDocument(m_pDoc);
    if (hr != S_OK) {
      delete pXml;
      return FAILED(hr) ? hr : E_FAIL;
    }
    // Balances the reference taken by attaching, as in the first build. Without it each request
    // would leave one more reference on the held document.
    m_pDoc->Release();
  }
  hr = pXml->CloneDocument(ppDoc);
  pXml->ReleaseRootElement();
  delete pXml;
  // Turns a success without a document into an error, so S_OK guarantees that *ppDoc is set.
  if (hr == S_OK && !*ppDoc) hr = E_FAIL;
  return hr;
}

HRESULT IZvPrintCapabilities::GetWorkingCopy(HANDLE hPrinter, CApiPrinterData* pPrinterData, IXMLDOMDocument2** ppDoc,
                                             DEVMODEW* pDevMode) {
  if (ppDoc) *ppDoc = nullptr;
  if (!ppDoc) return E_INVALIDARG;
  zv::com::ComScope com;
  // Restoring needs a finished build to restore from as well as a kept copy. If either is missing,
  // or RestoreCopy gives anything but S_OK, the code below makes a new copy.
  if (m_bBuilt && m_pDoc && m_pWork) {
    const HRESULT hr = zv::xml::RestoreCopy(m_pWork, m_pDoc);
    if (hr == S_OK) {
      // This reference belongs to the caller; the builder's own stays in m_pWork. The caller has
      // to release it before its next request, or the copy can't be reused.
      m_pWork->AddRef();
      *ppDoc = m_pWork;
      return S_OK;
    }
    DebugPrint("IZvPrintCapabilities::GetWorkingCopy(): a new copy, hr = 0x%08X\n", static_cast<unsigned>(hr));
  }
  DropWorkingCopy();
  const HRESULT hr = BuildPrintCapabilities(hPrinter, pPrinterData, ppDoc, pDevMode);
  if (hr == S_OK && *ppDoc) {
    // The clone arrives with one reference, which goes to the caller, so the builder adds a second
    // one for itself.
    m_pWork = *ppDoc;
    m_pWork->AddRef();
  }
  return hr;
}

// Cuts the held document itself, and m_bBuilt stays true. BuildPrintCapabilities and
// GetWorkingCopy therefore hand out the shortened document from then on, until it is dropped and
// built again.
HRESULT IZvPrintCapabilities::KeepStoredListFeatures() {
  if (!m_bBuilt || !m_pDoc) return E_UNEXPECTED;
  static constexpr struct {
    const WCHAR* ns;
    const WCHAR* local;
  } kKept[] = {{kPsk, u"PageMediaSize"}, {kPriv, u"JobStorage"}, {kPriv, u"JobAccounting"}, {kPriv, u"JobUserLogin"}};
  zv::com::ComScope com;
  // The working copy still mirrors the uncut document, so it goes before the cut and the next
  // request clones the shorter one.
  DropWorkingCopy();
  // Declared after the COM scope, so it is destroyed first, while COM is still initialised.
  ZvPTXMLHandler xml;
  HRESULT hr = xml.SetDocument(m_pDoc);
  if (hr != S_OK) {
    DropHeldDocument();
    return FAILED(hr) ? hr : E_FAIL;
  }
  // The attach reference is the builder's to give back.
  m_pDoc->Release();
  IXMLDOMElement* pRoot = xml.RootElement();
  ComPtr<IXMLDOMNode> child;
  hr = pRoot->get_firstChild(&child);
  while (SUCCEEDED(hr) && child) {
    // The next sibling is fetched before the child may be removed, because a removed node no
    // longer has siblings and the walk would end there.
    ComPtr<IXMLDOMNode> next;
    hr = child->get_nextSibling(&next);
    if (FAILED(hr)) break;
    bool bDrop = false;
    if (zv::xml::ElementLocalNameIs(child.Get(), u"ParameterDef") == 1) {
      bDrop = true;
    } else if (zv::xml::ElementLocalNameIs(child.Get(), u"Feature") == 1) {
      ComPtr<IXMLDOMElement> element;
      Bstr uri, local;
      // Dropping is the default for a feature. It is kept only when its name can be read and both
      // namespace and local part match a row of kKept, so a feature without a readable name goes
      // too.
      bDrop = true;
      if (SUCCEEDED(child->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&element))) &&
          xml.GetNameAttribute(element.Get(), uri.Out(), local.Out()) == S_OK)
        for (const auto& kept : kKept)
          if (uri.View() == kept.ns && local.View() == kept.local) bDrop = false;
    }
    // A failed removal ends the loop through hr. At the end of the list the sibling call still
    // succeeds but gives null, which ends the loop without an error.
    if (bDrop) hr = xml.RemoveChild(pRoot, child.Get());
    child = std::move(next);
  }
  xml.ReleaseRootElement();
  if (FAILED(hr)) {
    DebugPrint("IZvPrintCapabilities::KeepStoredListFeatures(): hr = 0x%08X\n", static_cast<unsigned>(hr));
    // A half-cut document must not be handed out. The model tables stay loaded, so the rebuild on
    // the next request reads only the base file and the quality records again.
    DropHeldDocument();
    return hr;
  }
  return S_OK;
}
