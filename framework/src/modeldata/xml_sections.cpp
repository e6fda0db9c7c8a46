// CXMLParser: the device-option, entry-code, media-size, media-type,
// paper-source, output-bin, finisher and mail-box sections.
#include <cstring>
#include <string>
#include <vector>

#include "framework/debug.h"
#include "framework/modeldata/xml_parser.h"
#include "framework/modeldata/xml_text.h"
#include "platform/strings.h"

using namespace zv::xmltext;

namespace {

void SetHeaderFlag(MDModelHeaderRecord* pHeader, DWORD word, UINT bit, bool bOn) {
  if (!pHeader) return;
  UINT i = MDHFlagIndex(word);
  DWORD value = pHeader->dwFlags[i];
  pHeader->dwFlags[i] = bOn ? (value | (1u << bit)) : (value & ~(1u << bit));
}

std::u16string Number(LONGLONG n) { return zv::Utf8ToUtf16(std::to_string(n)); }

}  // namespace

BOOL CXMLParser::BuildEntries(std::u16string_view name, WORD section, DWORD cbRecord, const EntryFiller& fill) {
  if (!m_pTopList) return FALSE;
  INT position = FindRequired(name);
  if (position < 0) return FALSE;
  std::unique_ptr<CXmlNodeList> pEntries = GetElementChildren(position);
  for (LONG i = 0; i < GetNodeCount(pEntries.get()); ++i) {
    SetContext(name, i);
    BYTE* pRecord = AppendRecord(section, static_cast<UINT>(i), cbRecord);
    if (!pRecord) return FALSE;
    std::unique_ptr<CXmlNodeList> pChildren = CXmlNodeList::ChildrenOf(pEntries->GetItem(i));
    if (pChildren) fill(pRecord, pChildren.get());
  }
  m_strContext.clear();
  return TRUE;
}

// ---- Device options and entry codes ------------------------------------------------

BOOL CXMLParser::BuildDeviceOptions() {
  ZV_TRACE_SCOPE("CXMLParser::BuildDeviceOptions()");
  m_optionAttributes = {};
  if (!m_pTopList) return FALSE;
  INT position = FindRequired(u"Device_Options");
  if (position < 0) return FALSE;
  std::unique_ptr<CXmlNodeList> pOptions = GetElementChildren(position);
  LONG count = GetNodeCount(pOptions.get());
  // Every option doubles the entry-code section (one record per combination).
  if (count > static_cast<LONG>(kMaxDeviceOptions)) {
    SetError(u"Device_Options: " + Number(count) + u" options; a model may have at most " +
             Number(kMaxDeviceOptions));
    return FALSE;
  }
  for (LONG i = 0; i < count; ++i) {
    SetContext(u"Device_Options", i);
    auto* pRecord = reinterpret_cast<MDDeviceOptionRecord*>(AppendRecord(MD_SECTION_DEVICE_OPTION, static_cast<UINT>(i),
                                                                         MD_DEVICE_OPTION_SIZE));
    if (!pRecord) return FALSE;
    std::unique_ptr<CXmlNodeList> pChildren = CXmlNodeList::ChildrenOf(pOptions->GetItem(i));
    if (!pChildren) continue;
    const CXmlNodeList* L = pChildren.get();
    pRecord->wStringId = ChildWord(L, u"StringID");
    pRecord->wDescriptionId = ChildWord(L, u"Description");
    pRecord->wPath = ChildWord(L, u"Path");
    pRecord->dwConflicts = ChildDword(L, u"Confliction");
    pRecord->dwRequirements = ChildDword(L, u"Requirement");
    BYTE attribute = 0;
    ReadChildByte(L, u"DeviceAttr", &attribute, 0, 0);
    m_optionAttributes.abAttributes[i] = attribute;
    m_optionAttributes.bLastPosition = static_cast<BYTE>(i);
  }
  m_strContext.clear();
  return TRUE;
}

BOOL CXMLParser::BuildEntryCodes() {
  ZV_TRACE_SCOPE("CXMLParser::BuildEntryCodes()");
  if (!m_pTopList) return FALSE;

  // The codes by child position; a position without a child gives code 0.
  auto readCodes = [&](std::u16string_view name, std::u16string_view key, std::vector<DWORD>* pCodes) {
    INT position = FindRequired(name);
    if (position < 0) return false;
    std::unique_ptr<CXmlNodeList> pEntries = GetElementChildren(position);
    pCodes->assign(static_cast<size_t>(GetNodeCount(pEntries.get())), 0);
    for (LONG j = 0; j < GetNodeCount(pEntries.get()); ++j) {
      SetContext(name, j);
      std::unique_ptr<CXmlNodeList> pChildren = CXmlNodeList::ChildrenOf(pEntries->GetItem(j));
      if (pChildren) (*pCodes)[static_cast<size_t>(j)] = ChildDword(pChildren.get(), key);
    }
    m_strContext.clear();
    return true;
  };
  std::vector<DWORD> inputCodes, outputCodes;
  if (!readCodes(u"Input_Entry_Code", u"MediaSource", &inputCodes)) return FALSE;
  if (!readCodes(u"Output_Entry_Code", u"OutputBin", &outputCodes)) return FALSE;

  // Input-related options count in binary order among themselves, and so do
  // output-related ones.
  DWORD inputWeights[32] = {};
  DWORD outputWeights[32] = {};
  DWORD nextInput = 1;
  DWORD nextOutput = 1;
  const UINT last = m_optionAttributes.bLastPosition;
  for (UINT k = 0; k <= last; ++k) {
    BYTE attribute = m_optionAttributes.abAttributes[k];
    if (attribute & 1) {
      inputWeights[k] = nextInput;
      nextInput <<= 1;
    }
    if (attribute & 2) {
      outputWeights[k] = nextOutput;
      nextOutput <<= 1;
    }
  }

  const UINT combinations = 1u << (last + 1);
  const INT first = m_records.GetCount();
  if (!m_records.InsertAt(static_cast<INT>(combinations), static_cast<INT>(MD_ENTRY_CODE_SIZE), -1, true, true)) {
    SetError(u"out of memory for the model data");
    return FALSE;
  }
  for (UINT c = 0; c < combinations; ++c) {
    DWORD inputPosition = 0;
    DWORD outputPosition = 0;
    for (UINT k = 0; k <= last; ++k) {
      if (c & (1u << k)) {
        inputPosition += inputWeights[k];
        outputPosition += outputWeights[k];
      }
    }
    auto* pRecord = reinterpret_cast<MDEntryCodeRecord*>(m_records.GetAt(first + static_cast<INT>(c)));
    pRecord->hdr.wSection = MD_SECTION_ENTRY_CODE;
    pRecord->hdr.wIndex = static_cast<WORD>(c);
    pRecord->hdr.dwLength = MD_ENTRY_CODE_SIZE;
    pRecord->hdr.dwTag = MD_SIGNATURE;
    pRecord->dwCombination = c;
    pRecord->dwInputCode = inputPosition < inputCodes.size() ? inputCodes[inputPosition] : 0;
    pRecord->dwOutputCode = outputPosition < outputCodes.size() ? outputCodes[outputPosition] : 0;
  }
  return TRUE;
}

// ---- Media sizes and media types ------------------------------------------------------

BOOL CXMLParser::BuildMediaSizes() {
  ZV_TRACE_SCOPE("CXMLParser::BuildMediaSizes()");
  const MDModelHeaderRecord* pHeader = FindModelHeader();
  if (!m_pTopList) return FALSE;
  INT position = FindRequired(u"Paper_Size_PCL-XL");
  if (position < 0) return FALSE;
  std::unique_ptr<CXmlNodeList> pSizes = GetElementChildren(position);
  const LONG count = GetNodeCount(pSizes.get());

  for (LONG j = 0; j < count; ++j) {
    SetContext(u"Paper_Size_PCL-XL", j);
    auto* r = reinterpret_cast<MDMediaSizeRecord*>(AppendRecord(MD_SECTION_MEDIA_SIZE, static_cast<UINT>(j),
                                                                MD_MEDIA_SIZE_SIZE));
    if (!r) return FALSE;
    std::unique_ptr<CXmlNodeList> pChildren = CXmlNodeList::ChildrenOf(pSizes->GetItem(j));
    if (!pChildren) continue;
    const CXmlNodeList* L = pChildren.get();
    r->wStringId = ChildWord(L, u"StringID");
    r->wDescriptionId = ChildWord(L, u"Description");
    r->wValueId = ChildWord(L, u"ValueID");
    r->dwBitmapId = ChildDword(L, u"BitMapID");
    r->wAttribute = ChildWord(L, u"Attribute");
    r->sWidth = ChildTenths(L, u"PageSize", 200.0f, 0);
    r->sLength = ChildTenths(L, u"PageSize", 200.0f, 1);
    r->sOffsetPort[0] = ChildTenths(L, u"PageOffsetPort", 5.0f, 0);
    r->sOffsetPort[1] = ChildTenths(L, u"PageOffsetPort", 5.0f, 1);
    r->wPrintablePort[0] = ChildWord(L, u"PrintablePort", 1200, 0);
    r->wPrintablePort[1] = ChildWord(L, u"PrintablePort", 1800, 1);
    r->sOffsetLand[0] = ChildTenths(L, u"PageOffsetLand", 5.0f, 0);
    r->sOffsetLand[1] = ChildTenths(L, u"PageOffsetLand", 5.0f, 1);
    r->wPrintableLand[0] = ChildWord(L, u"PrintableLand", 1200, 0);
    r->wPrintableLand[1] = ChildWord(L, u"PrintableLand", 1800, 1);
    r->bStaple = ChildBool(L, u"Staple");
    r->bDuplex = ChildBool(L, u"Duplex");
    r->wPunch = ChildWord(L, u"Punch");
    r->wFold = ChildWord(L, u"Fold");
    r->wFoldZ = ChildWord(L, u"FoldZ");
    r->wZFold = ChildWord(L, u"ZFold");
    r->wZPunch = ChildWord(L, u"ZPunch");
    r->bZStaple = ChildBool(L, u"ZStaple");
  }

  // The printable area and page offsets of every size in every PDL.
  const WORD pdlCount = pHeader ? pHeader->wPdlCount : 0;
  std::vector<WORD> pdlIds(pdlCount);
  if (pdlCount) std::memcpy(pdlIds.data(), reinterpret_cast<const BYTE*>(pHeader) + MD_MODEL_HEADER_SIZE, 2u * pdlCount);
  std::vector<std::u16string> pdlNames(pdlCount);
  for (WORD l = 0; l < pdlCount; ++l) PdlIdToName(pdlIds[l], &pdlNames[l]);

  for (LONG k = 0; k < count && pdlCount; ++k) {
    SetContext(u"Paper_Size_PCL-XL", k);
    std::unique_ptr<CXmlNodeList> pChildren = CXmlNodeList::ChildrenOf(pSizes->GetItem(k));
    if (!pChildren) continue;
    const CXmlNodeList* L = pChildren.get();
    std::unique_ptr<CXmlNodeList> pPort, pLand, pOffsetPort, pOffsetLand;
    FindChildList(L, u"PrintablePort", &pPort);
    FindChildList(L, u"PrintableLand", &pLand);
    FindChildList(L, u"PageOffsetPort", &pOffsetPort);
    FindChildList(L, u"PageOffsetLand", &pOffsetLand);
    const WORD valueId = ChildWord(L, u"ValueID");
    for (WORD l = 0; l < pdlCount; ++l) {
      UINT index = static_cast<UINT>(k) * pdlCount + l;
      auto* r = reinterpret_cast<MDMediaSizePdlRecord*>(AppendRecord(MD_SECTION_MEDIA_SIZE_PDL, index,
                                                                     MD_MEDIA_SIZE_PDL_SIZE));
      if (!r) return FALSE;
      const std::u16string& pdl = pdlNames[l];
      r->wPdlId = pdlIds[l];
      r->wValueId = valueId;
      r->wPrintablePort[0] = ChildWord(pPort.get(), pdl, 1200, 0);
      r->wPrintablePort[1] = ChildWord(pPort.get(), pdl, 1800, 1);
      r->wPrintableLand[0] = ChildWord(pLand.get(), pdl, 1200, 0);
      r->wPrintableLand[1] = ChildWord(pLand.get(), pdl, 1800, 1);
      r->sOffsetPort[0] = ChildTenths(pOffsetPort.get(), pdl, 5.0f, 0);
      r->sOffsetPort[1] = ChildTenths(pOffsetPort.get(), pdl, 5.0f, 1);
      r->sOffsetLand[0] = ChildTenths(pOffsetLand.get(), pdl, 5.0f, 0);
      r->sOffsetLand[1] = ChildTenths(pOffsetLand.get(), pdl, 5.0f, 1);
    }
  }
  m_strContext.clear();
  return TRUE;
}

BOOL CXMLParser::BuildMediaTypes() {
  ZV_TRACE_SCOPE("CXMLParser::BuildMediaTypes()");
  MDModelHeaderRecord* pHeader = FindModelHeader();
  SetHeaderFlag(pHeader, MDH_WORD_210, 27, false);
  SetHeaderFlag(pHeader, MDH_WORD_190, 3, false);
  if (!m_pTopList) return FALSE;
  INT position = FindRequired(u"Media_Type");
  if (position < 0) return FALSE;
  std::unique_ptr<CXmlNodeList> pTypes = GetElementChildren(position);
  if (!pTypes) return TRUE;
  SetHeaderFlag(pHeader, MDH_WORD_190, 3, true);
  for (LONG j = 0; j < pTypes->GetLength(); ++j) {
    SetContext(u"Media_Type", j);
    auto* r = reinterpret_cast<MDMediaTypeRecord*>(AppendRecord(MD_SECTION_MEDIA_TYPE, static_cast<UINT>(j),
                                                                MD_MEDIA_TYPE_SIZE));
    if (!r) return FALSE;
    // Each type is judged by its own name.
    std::u16string name;
    GetAttribute(pTypes->GetItem(j), u"name", &name);
    if (Contains(UpperAscii(name), u"UNSPECIFIED")) SetHeaderFlag(pHeader, MDH_WORD_210, 27, true);
    std::unique_ptr<CXmlNodeList> pChildren = CXmlNodeList::ChildrenOf(pTypes->GetItem(j));
    if (!pChildren) continue;
    const CXmlNodeList* L = pChildren.get();
    r->wStringId = ChildWord(L, u"StringID");
    r->wValueId = ChildWord(L, u"ValueID");
    r->bStaple = ChildBool(L, u"Staple");
    r->bDuplex = ChildBool(L, u"Duplex");
    r->bPunch = ChildBool(L, u"Punch");
    r->wFold = ChildWord(L, u"Fold");
    r->wFoldZ = ChildWord(L, u"FoldZ");
    r->wZFold = ChildWord(L, u"ZFold");
    r->bZPunch = ChildBool(L, u"ZPunch");
    r->bZStaple = ChildBool(L, u"ZStaple");
  }
  m_strContext.clear();
  return TRUE;
}

// ---- Paper sources, output bins, finishers and mail boxes ----------------------------

BOOL CXMLParser::BuildPaperSources() {
  ZV_TRACE_SCOPE("CXMLParser::BuildPaperSources()");
  return BuildEntries(u"Paper_Source", MD_SECTION_PAPER_SOURCE, MD_PAPER_SOURCE_SIZE,
                      [this](BYTE* pRecord, const CXmlNodeList* L) {
                        auto* r = reinterpret_cast<MDPaperSourceRecord*>(pRecord);
                        r->wStringId = ChildWord(L, u"StringID");
                        r->wValueId = ChildWord(L, u"ValueID");
                        r->dwMediaTypes = ChildDword(L, u"MediaType");
                        ULONGLONG sizes = 0;
                        ReadChildInt64(L, u"MediaSize", &sizes, 0, 0);
                        r->qwMediaSizes = sizes;
                        r->dwFeed = ChildDword(L, u"MediaFeed");
                        r->sMaxWidth = ChildTenths(L, u"MaxPageSize", 80.0f, 0);
                        r->sMaxLength = ChildTenths(L, u"MaxPageSize", 100.0f, 1);
                        r->sMinWidth = ChildTenths(L, u"MinPageSize", 80.0f, 0);
                        r->sMinLength = ChildTenths(L, u"MinPageSize", 100.0f, 1);
                        r->bCustomPaper = ChildBool(L, u"CustomPaper");
                        r->bCustomEnvelope = ChildBool(L, u"CustomEnvelope");
                        r->bEnvelopeSizes = ChildBool(L, u"EnvSizeSupport");
                        r->bStandardSizes = ChildBool(L, u"StdSizeSupport");
                        r->bStaple = ChildBool(L, u"Staple");
                        r->bDuplex = ChildBool(L, u"Duplex");
                      });
}

BOOL CXMLParser::BuildOutputBins() {
  ZV_TRACE_SCOPE("CXMLParser::BuildOutputBins()");
  m_bMailbox = FALSE;
  return BuildEntries(u"Output", MD_SECTION_OUTPUT_BIN, MD_OUTPUT_BIN_SIZE,
                      [this](BYTE* pRecord, const CXmlNodeList* L) {
                        auto* r = reinterpret_cast<MDOutputBinRecord*>(pRecord);
                        r->wStringId = ChildWord(L, u"StringID");
                        r->wValueId = ChildWord(L, u"ValueID");
                        r->wFinisher = ChildWord(L, u"Finisher");
                        r->wDirection = ChildWord(L, u"Direction");
                        r->bSorter = ChildBool(L, u"Sorter");
                        r->wMailbox = ChildWord(L, u"Mailbox");
                        if (r->wMailbox != 0) m_bMailbox = TRUE;
                      });
}

BOOL CXMLParser::BuildFinishers() {
  ZV_TRACE_SCOPE("CXMLParser::BuildFinishers()");
  return BuildEntries(u"Finisher", MD_SECTION_FINISHER, MD_FINISHER_SIZE, [this](BYTE* pRecord, const CXmlNodeList* L) {
    auto* r = reinterpret_cast<MDFinisherRecord*>(pRecord);
    r->bStaple = ChildBool(L, u"Staple");
    r->bCollate = ChildBool(L, u"Collate");
    r->bSort = ChildBool(L, u"Sort");
    r->wPunch = ChildWord(L, u"Punch");
    r->bBookletStitch = ChildBool(L, u"BookletStitch");
    r->wDirection = ChildWord(L, u"Direction");
    r->dwMediaSizesFaceDown = ChildDword(L, u"MediaSize_FD");
    r->dwMediaSizesFaceUp = ChildDword(L, u"MediaSize_FU");
    r->bOffset = ChildBool(L, u"Offset");
    r->bBulkMailbox = ChildBool(L, u"BulkMailbox");
    r->bStapleCount = ChildBool(L, u"StapleCount");
    r->wMaxStapleA = ChildWord(L, u"MAXStapleA");
    r->wMaxStapleB = ChildWord(L, u"MAXStapleB");
  });
}

BOOL CXMLParser::BuildMailBoxes() {
  ZV_TRACE_SCOPE("CXMLParser::BuildMailBoxes()");
  // Only a model whose output bins lead to a mail box needs the list.
  if (!m_bMailbox) return TRUE;
  return BuildEntries(u"Mail_Box", MD_SECTION_MAILBOX, MD_MAILBOX_SIZE, [this](BYTE* pRecord, const CXmlNodeList* L) {
    auto* r = reinterpret_cast<MDMailboxRecord*>(pRecord);
    r->wStringId = ChildWord(L, u"StringID");
    r->wValueId = ChildWord(L, u"ValueID");
  });
}
