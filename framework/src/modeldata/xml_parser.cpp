// CXMLParser: loading the model file, the top-level index, the build
// sequence, joining the records, and the failure report.
#include "framework/modeldata/xml_parser.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "framework/debug.h"
#include "framework/modeldata/xml_text.h"
#include "platform/strings.h"

namespace {

// Loads an XML model through MSXML, indexes its sections and turns them into one block of binary
// records. Both load calls end in LoadSource, which creates the document and has it indexed;
// BuildSections then runs the section builders, and GetModelData joins what they left in
// m_records. The calls are needed in that order, as the builders read m_pTopList and the joining
// reads m_records. SetError keeps the first message of a failure, and m_bWrongValue makes a build
// fail at its end even if the steps returned TRUE. CompileXMLModelFileEx runs the whole sequence.
struct DocumentClass {
  const CLSID* pClsid;
  const char* pszName;
};

// Tried in this order; the first that can be created loads the file.
constexpr DocumentClass kDocumentClasses[] = {
    {&CLSID_DOMDocument60, "MSXML 6.0 DOM document"},
    {&CLSID_DOMDocument30, "MSXML 3.0 DOM document"},
    {&CLSID_DOMDocument, "version-independent DOM document"},
};

// In COM a null BSTR is a valid empty string. The length comes from SysStringLen, so a zero
// character inside the text does not end it.
std::u16string FromBstr(BSTR bstr) { return bstr ? std::u16string(bstr, SysStringLen(bstr)) : std::u16string(); }

}  // namespace

// ---- CXmlNodeList -------------------------------------------------------------

std::unique_ptr<CXmlNodeList> CXmlNodeList::ChildrenOf(IXMLDOMNode* pNode) {
  // Null means no node or a failed DOM call, while a node without children gives an empty list.
  // Builders rely on the difference: they skip an entry on null but may still handle one with an
  // empty list.
  if (!pNode) return nullptr;
  auto pList = std::make_unique<CXmlNodeList>();
  DOMNodeType type = NODE_INVALID;
  if (FAILED(pNode->get_nodeType(&type))) return nullptr;
  // Text has no children; it still counts as a node with an (empty) list.
  if (type != NODE_ELEMENT) return pList;

  zv::com::ComPtr<IXMLDOMNodeList> pChildren;
  if (FAILED(pNode->get_childNodes(&pChildren)) || !pChildren) return nullptr;
  LONG count = 0;
  if (FAILED(pChildren->get_length(&count)) || count < 0) count = 0;
  pList->m_items.reserve(static_cast<size_t>(count));
  for (LONG i = 0; i < count; ++i) {
    zv::com::ComPtr<IXMLDOMNode> pChild;
    // Skipped nodes leave no hole, so a position in this list can be lower than the DOM index: an
    // element that follows one comment is item 0.
    if (FAILED(pChildren->get_item(i, &pChild)) || !pChild) continue;
    DOMNodeType childType = NODE_INVALID;
    if (FAILED(pChild->get_nodeType(&childType))) continue;
    // Comments and processing instructions carry no model data.
    if (childType == NODE_COMMENT || childType == NODE_PROCESSING_INSTRUCTION) continue;
    Item item;
    item.node = pChild;
    // Text nodes stay in the list without a name. They count in GetLength, but the searches by
    // name pass over them.
    item.bElement = childType == NODE_ELEMENT;
    if (item.bElement) {
      CXMLParser::GetNodeName(pChild.Get(), &item.name);
      // Made once here so that FindContaining need not change the case on every search.
      item.upper = zv::xmltext::UpperAscii(std::u16string_view(item.name).substr(0, XML_TEXT_MAX));
    }
    pList->m_items.push_back(std::move(item));
  }
  return pList;
}

std::u16string_view CXmlNodeList::GetName(LONG i) const {
  return InRange(i) ? std::u16string_view(m_items[static_cast<size_t>(i)].name) : std::u16string_view();
}

LONG CXmlNodeList::FindExact(std::u16string_view name) const {
  // Case matters here, and the first of several equal names wins.
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i].bElement && m_items[i].name == name) return static_cast<LONG>(i);
  return -1;
}

LONG CXmlNodeList::FindContaining(std::u16string_view upperKey) const {
  // The key must already be in upper case. The first match in document order wins and its name may
  // be longer than the key: ROW1 also fits ROW10 if that comes first.
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i].bElement && m_items[i].upper.find(upperKey) != std::u16string::npos) return static_cast<LONG>(i);
  return -1;
}

// ---- Construction ---------------------------------------------------------------

CXMLParser::CXMLParser() { m_hrCoInit = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }

// The document has to go before CoUninitialize, as its interface pointers must not be used after
// COM is shut down on this thread. CoInitializeEx also succeeds with S_FALSE when COM was already
// running, and that call needs its CoUninitialize too; a failed one must not be balanced.
CXMLParser::~CXMLParser() {
  ReleaseDocument();
  m_records.RemoveAll();
  if (SUCCEEDED(m_hrCoInit)) CoUninitialize();
}

// Drops the document and what was derived from it, but leaves the records and the error text. A
// load call then reads a source again instead of returning at once.
void CXMLParser::ReleaseDocument() {
  m_pTopList.reset();
  m_firstPosition.clear();
  m_nElementCount = 0;
  m_pDocument.Reset();
  m_pDocumentClass = nullptr;
}

// ---- Loading ----------------------------------------------------------------------

HRESULT CXMLParser::LoadXML(LPCWSTR pszPath) {
  ZV_TRACE_SCOPE("CXMLParser::LoadXML()");
  // A loaded document is kept and the new path is ignored, so ReleaseDocument has to come before
  // loading another file.
  if (m_pDocument) return S_OK;
  zv::com::Variant source = zv::com::Variant::String(pszPath ? std::u16string_view(pszPath) : std::u16string_view());
  return LoadSource(source, "file");
}

HRESULT CXMLParser::LoadXMLFromMemory(const void* pData, size_t cbData) {
  ZV_TRACE_SCOPE("CXMLParser::LoadXMLFromMemory()");
  if (m_pDocument) return S_OK;
  zv::com::ComPtr<IStream> pStream;
  // Null data is read as a text of length 0, whatever cbData says.
  HRESULT hr = zv::com::CreateMemoryStream(pData ? pData : "", pData ? cbData : 0, &pStream);
  if (FAILED(hr) || !pStream) {
    // LoadSource, which otherwise clears the old error, is not reached on this path, and SetError
    // would keep the old message.
    ClearError();
    SetError(u"the model text cannot be read into memory");
    return FAILED(hr) ? hr : E_OUTOFMEMORY;
  }
  zv::com::Variant source = zv::com::Variant::Unknown(pStream.Get());
  return LoadSource(source, "memory");
}

// Returns S_FALSE when the source does not parse, so SUCCEEDED alone does not show that a model
// was loaded. m_pDocument is set after that exit, and so a source that does not parse leaves the
// parser free to load another one.
HRESULT CXMLParser::LoadSource(const VARIANT& source, const char* pszWhat) {
  ClearError();
  HRESULT hr = REGDB_E_CLASSNOTREG;
  zv::com::ComPtr<IXMLDOMDocument> pDocument;
  const CLSID* pClass = nullptr;
  for (const DocumentClass& c : kDocumentClasses) {
    hr = CoCreateInstance(*c.pClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                          reinterpret_cast<void**>(&pDocument));
    if (SUCCEEDED(hr) && pDocument) {
      pClass = c.pClsid;
      DebugPrint("CXMLParser::LoadXML: using the %s", c.pszName);
      break;
    }
    DebugPrint("CXMLParser::LoadXML: the %s cannot be created (0x%08X)", c.pszName, static_cast<unsigned>(hr));
    // Turns success without a pointer into a failure code, so the exit below cannot report success
    // when there is no document.
    if (SUCCEEDED(hr)) hr = E_NOINTERFACE;
  }
  if (!pDocument) {
    char szCode[16];
    std::snprintf(szCode, sizeof(szCode), "0x%08X", static_cast<unsigned>(hr));
    SetError(u"no XML document class can be created (" + zv::Utf8ToUtf16(szCode) + u")");
    return hr;
  }

  // With async off, load returns after the whole source is parsed, so bLoaded and the parse error
  // are final.
  pDocument->put_async(VARIANT_FALSE);
  // Indentation between elements is dropped. As text nodes it would count as list entries and
  // could take the place of the first child, which has to be the model element.
  pDocument->put_preserveWhiteSpace(VARIANT_FALSE);
  VARIANT_BOOL bLoaded = VARIANT_FALSE;
  hr = pDocument->load(source, &bLoaded);
  if (FAILED(hr) || bLoaded != VARIANT_TRUE) {
    zv::com::ComPtr<IXMLDOMParseError> pError;
    if (SUCCEEDED(pDocument->get_parseError(&pError)) && pError) {
      zv::com::Bstr reason;
      LONG line = 0;
      LONG column = 0;
      pError->get_reason(reason.Out());
      pError->get_line(&line);
      pError->get_linepos(&column);
      std::u16string text = FromBstr(reason.Get());
      while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r' || text.back() == u' ')) text.pop_back();
      if (text.empty()) text = u"the model file cannot be read";
      if (column > 0) text += u" (column " + zv::Utf8ToUtf16(std::to_string(column)) + u")";
      SetError(std::move(text), line > 0 ? line : 0);
      DebugPrint("CXMLParser::LoadXML: the model %s does not load", pszWhat);
      return S_FALSE;
    }
    // No parse error to tell why: go on with whatever the document holds.
    SetError(u"the model file cannot be read");
  }
  m_pDocument = std::move(pDocument);
  m_pDocumentClass = pClass;
  IndexTopLevelElements();
  return hr;
}

// Goes from the document element to its first child, the model element, whose children are the
// sections. m_pTopList is set last, so a non-null list means that the index is complete.
BOOL CXMLParser::IndexTopLevelElements() {
  m_pTopList.reset();
  m_firstPosition.clear();
  m_nElementCount = 0;
  if (!m_pDocument) return FALSE;

  zv::com::ComPtr<IXMLDOMElement> pRoot;
  if (FAILED(m_pDocument->get_documentElement(&pRoot)) || !pRoot) return FALSE;
  std::unique_ptr<CXmlNodeList> pRootChildren = CXmlNodeList::ChildrenOf(pRoot.Get());
  // The model element is the document element's first child.
  if (!pRootChildren || pRootChildren->GetLength() == 0 || !pRootChildren->IsElement(0)) return FALSE;
  std::unique_ptr<CXmlNodeList> pTop = CXmlNodeList::ChildrenOf(pRootChildren->GetItem(0));
  if (!pTop) return FALSE;
  // Kept for FindRequired: a missing element has no line of its own, so the line of the model
  // element is reported.
  m_nModelLine = zv::xml::SourceLine(pRootChildren->GetItem(0));

  m_nElementCount = pTop->GetLength();
  for (INT i = 0; i < m_nElementCount; ++i) {
    std::u16string_view name = pTop->GetName(i);
    if (!pTop->IsElement(i) || name.empty() || name.size() >= XML_NAME_SIZE) continue;
    // try_emplace keeps the first position, so a second section with the same name is not found by
    // name.
    m_firstPosition.try_emplace(std::u16string(name), i);
  }
  m_pTopList = std::move(pTop);
  return TRUE;
}

// ---- Building -----------------------------------------------------------------------

BOOL CXMLParser::BuildSections() {
  ZV_TRACE_SCOPE("CXMLParser::BuildSections()");
  m_records.RemoveAll();
  if (!m_pTopList) {
    // A message from loading says more about the cause than the general ones here, so it is kept.
    if (m_strErrorText.empty())
      SetError(m_pDocument ? u"the model file has no model element (the first child of its root element)"
                           : u"no model file is loaded");
    return FALSE;
  }
  // Errors of an earlier build, or of a load that still gave a section list, must not count
  // against this build.
  ClearError();

  using Step = BOOL (CXMLParser::*)();
  // BuildModelHeader has to come first, because BuildRamDiskSizes and BuildDriverFonts write into
  // its record through FindModelHeader. Null slots are skipped.
  static constexpr Step kSteps[] = {
      &CXMLParser::BuildModelHeader,
      &CXMLParser::BuildDeviceOptions,
      &CXMLParser::BuildEntryCodes,
      &CXMLParser::BuildMediaSizes,
      nullptr,
      &CXMLParser::BuildMediaTypes,
      &CXMLParser::BuildPaperSources,
      &CXMLParser::BuildOutputBins,
      &CXMLParser::BuildResolutions,
      &CXMLParser::BuildPdlQualities,
      &CXMLParser::BuildMemorySizes,
      &CXMLParser::BuildRamDiskSizes,
      &CXMLParser::BuildFinishers,
      &CXMLParser::BuildMailBoxes,
      nullptr,
      &CXMLParser::BuildDriverFonts,
      nullptr,
      &CXMLParser::BuildBinaryTables,
      &CXMLParser::BuildPdlCommands,
      nullptr,
  };
  static_assert(sizeof(kSteps) / sizeof(kSteps[0]) == 20);

  bool bBuilt = true;
  for (Step step : kSteps) {
    if (step && !(this->*step)()) {
      bBuilt = false;
      break;
    }
  }
  m_strContext.clear();
  // Wrong values do not stop the steps, so they are looked at here. Both kinds of failure drop all
  // records, and no half-built model can be joined.
  if (bBuilt && !m_bWrongValue) return TRUE;

  m_records.RemoveAll();
  if (m_strErrorText.empty()) SetError(u"the model cannot be built");
  DebugPrint("CXMLParser::BuildSections: the model is not built");
  return FALSE;
}

BOOL CXMLParser::GetModelData(BYTE** ppImage, DWORD* pcbImage, const ModelDataRecord** apTable) {
  ZV_TRACE_SCOPE("CXMLParser::GetModelData()");
  DWORD cbImage = GetMDRecordsSize(m_records);
  if (cbImage == 0xFFFFFFFFu) return FALSE;
  BYTE* pImage = nullptr;
  if (cbImage) {
    // The block comes from malloc, so the caller has to release it with free. Without records
    // there is no block: the caller gets a null pointer, size 0 and TRUE.
    pImage = static_cast<BYTE*>(std::malloc(cbImage));
    if (!pImage) return FALSE;
    std::memset(pImage, 0, cbImage);
    DWORD offset = 0;
    for (INT i = 0; i < m_records.GetCount(); ++i) {
      DWORD cb = static_cast<DWORD>(m_records.GetElementSize(i));
      std::memcpy(pImage + offset, m_records.GetAt(i), cb);
      offset += cb;
    }
  }
  // Stored before ppImage is tested, so a call with a null ppImage can be used to ask for the
  // size.
  if (pcbImage) *pcbImage = cbImage;
  if (!ppImage) {
    // Nobody takes the block: the table could only point into freed memory.
    std::free(pImage);
    return TRUE;
  }
  *ppImage = pImage;
  if (apTable) {
    DWORD offset = 0;
    while (offset < cbImage) {
      if (!IsMDRecordSound(pImage + offset, cbImage - offset)) return FALSE;
      const auto* pRecord = reinterpret_cast<const ModelDataRecord*>(pImage + offset);
      // The table gets the index 0 record of a section, as a pointer into the block that is valid
      // until the block is freed. Entries of absent sections are not written, so the caller has to
      // initialize the table.
      if (pRecord->wIndex == 0 && pRecord->wSection < MD_SECTION_TABLE_SIZE) apTable[pRecord->wSection] = pRecord;
      offset += pRecord->dwLength;
    }
  }
  return TRUE;
}

bool CXMLParser::GetModelData(CModelDataImage* pImage) {
  if (!pImage) return false;
  // Unlike in the other overload, having no records is a failure here, and the image is emptied.
  if (m_records.GetCount() == 0) {
    pImage->Free();
    return false;
  }
  return JoinMDRecords(m_records, pImage);
}

MDModelHeaderRecord* CXMLParser::FindModelHeader() const {
  for (INT i = 0; i < m_records.GetCount(); ++i) {
    BYTE* p = m_records.GetAt(i);
    // The size is tested before the cast, so that the header fields can be reached through the
    // result.
    if (!p || m_records.GetElementSize(i) < static_cast<INT>(MD_MODEL_HEADER_SIZE)) continue;
    const auto* pRecord = reinterpret_cast<const ModelDataRecord*>(p);
    if (pRecord->dwTag == MD_SIGNATURE && pRecord->wSection == MD_SECTION_HEADER)
      return reinterpret_cast<MDModelHeaderRecord*>(p);
  }
  return nullptr;
}

BYTE* CXMLParser::AppendRecord(WORD section, UINT index, DWORD cbLength) {
  // Tested before the cast to WORD, which would turn index 65536 into 0. Both failures set the
  // error text, so a builder can simply return FALSE.
  if (index >= kMaxSectionRecords) {
    SetError(u"too many entries in " + (m_strContext.empty() ? std::u16string(u"a section") : m_strContext) +
             u" (at most 65536 records per section)");
    return nullptr;
  }
  BYTE* p = AppendMDRecord(m_records, section, static_cast<WORD>(index), cbLength);
  if (!p) SetError(u"out of memory for the model data, or a record is too large");
  return p;
}

// ---- Element access -------------------------------------------------------------------

INT CXMLParser::FindElement(std::u16string_view name) const {
  if (!m_pTopList || name.empty()) return -1;
  auto it = m_firstPosition.find(std::u16string(name));
  return it == m_firstPosition.end() ? -1 : it->second;
}

IXMLDOMNode* CXMLParser::GetTopLevelNode(INT position) const {
  return m_pTopList ? m_pTopList->GetItem(position) : nullptr;
}

INT CXMLParser::FindRequired(std::u16string_view name) {
  INT position = FindElement(name);
  if (position < 0) SetError(u"the required element \"" + std::u16string(name) + u"\" is missing", m_nModelLine);
  return position;
}

bool CXMLParser::GetElementText(std::u16string_view name, std::u16string* pText) {
  pText->clear();
  INT position = FindElement(name);
  if (position < 0) return false;
  // This also sets m_nTextLine, so a NoteWrongValue that follows reports the line of this element,
  // as long as no other text is read in between.
  GetNodeText(GetTopLevelNode(position), pText);
  return true;
}

std::unique_ptr<CXmlNodeList> CXMLParser::GetElementChildren(INT position) const {
  return CXmlNodeList::ChildrenOf(GetTopLevelNode(position));
}

// ---- Diagnostics ------------------------------------------------------------------------

void CXMLParser::ClearError() {
  m_strErrorText.clear();
  m_nErrorLine = 0;
  m_bWrongValue = false;
}

void CXMLParser::SetError(std::u16string text, LONG line) {
  // Later messages may be mere results of the first failure, so the first one stays until
  // ClearError.
  if (!m_strErrorText.empty()) return;
  m_strErrorText = std::move(text);
  m_nErrorLine = line;
  if (line > 0)
    DebugPrint("CXMLParser: %s (line %d)", zv::Utf16ToUtf8(m_strErrorText).c_str(), static_cast<int>(line));
  else
    DebugPrint("CXMLParser: %s", zv::Utf16ToUtf8(m_strErrorText).c_str());
}

void CXMLParser::NoteWrongValue(std::u16string_view where, std::u16string_view text, const char* pszExpected) {
  // Notes the problem without stopping the caller. In the context Binary_Table[2], a bad text in
  // Row0 is reported at Binary_Table[2]/Row0.
  if (m_bQuietValues) return;
  m_bWrongValue = true;
  std::u16string location = m_strContext.empty() ? std::u16string(where) : m_strContext + u"/" + std::u16string(where);
  SetError(location + u": \"" + std::u16string(text) + u"\" is not " + zv::Utf8ToUtf16(pszExpected), m_nTextLine);
}

void CXMLParser::SetContext(std::u16string_view section, LONG entry) {
  m_strContext = section;
  if (entry >= 0) m_strContext += u"[" + zv::Utf8ToUtf16(std::to_string(entry)) + u"]";
}

// ---- Compiling a file ----------------------------------------------------------------

bool CompileXMLModelFileEx(LPCWSTR pszPath, CModelDataImage* pImage, std::u16string* pstrError, LONG* pnLine) {
  ZV_TRACE_SCOPE("CompileXMLModelFile()");
  if (pstrError) pstrError->clear();
  if (pnLine) *pnLine = 0;
  if (!pImage) return false;
  CXMLParser parser;
  // The result is not needed: if loading gives no section list, BuildSections fails and keeps the
  // message of the load.
  parser.LoadXML(pszPath);
  bool bDone = parser.BuildSections() && parser.GetModelData(pImage);
  if (!bDone) {
    // Emptied so that a model from an earlier call does not stay in pImage after a failure.
    pImage->Free();
    if (pstrError) {
      *pstrError = parser.GetLastErrorText();
      if (pstrError->empty()) *pstrError = u"the model data cannot be made";
    }
    if (pnLine) *pnLine = parser.GetLastErrorLine();
  }
  return bDone;
}

bool CompileXMLModelFile(LPCWSTR pszPath, CModelDataImage* pImage) {
  return CompileXMLModelFileEx(pszPath, pImage, nullptr, nullptr);
}
