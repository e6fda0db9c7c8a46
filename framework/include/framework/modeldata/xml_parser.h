// CXMLParser: compiles one XML model file into a model-data image.
//
// A model file's document element holds the model element, whose child
// elements are the top-level elements: single values ("Max_Copy") or lists
// whose child elements are the entries ("Paper_Size_PCL-XL"). The parser
// loads the file through the XML document object model, indexes the
// top-level elements by tag name, runs the section builders in a fixed order
// (each appends model-data records) and joins the records into one image.
//
//   CXMLParser parser;
//   parser.LoadXML(path);              // 0 on success
//   if (parser.BuildSections()) ...    // 1 when every section was built
//   parser.GetModelData(&pImage, &cbImage, apTable);
//
// Either the whole model is built or nothing is. When a load or build
// fails, GetLastErrorText() / GetLastErrorLine() tell why, for the user.
//
// Reading rules that hold throughout:
// - comments and processing instructions are not part of the model: they
//   are neither entries of a list nor values; whitespace-only text between
//   elements is dropped when the file is loaded, so an indented file reads
//   the same as one without line breaks;
// - every text taken from the document is cut after 259 characters;
// - a number is hexadecimal ("0x1F"), binary ("0b1011") or decimal; a
//   non-empty text where a number is expected that does not start with one
//   is a wrong value: the reader keeps its default, and the build fails;
// - top-level elements are found by their exact tag name (the first of that
//   name counts); the children of an entry are found by key: the first child
//   whose upper-cased tag name contains the upper-cased key ("Staple" also
//   finds "ZStaple" when that comes first).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/modeldata/image.h"
#include "framework/modeldata/pointer_array.h"
#include "framework/modeldata/record.h"
#include "framework/modeldata/xml_model_header.h"
#include "platform/com.h"
#include "platform/oleauto.h"
#include "platform/types.h"
#include "platform/xml.h"

// Texts are held in buffers of this many characters (259 and the terminator).
inline constexpr size_t XML_TEXT_SIZE = 260;
inline constexpr size_t XML_TEXT_MAX = XML_TEXT_SIZE - 1;
// Top-level element names must be shorter than this to be found.
inline constexpr size_t XML_NAME_SIZE = 261;

// The child nodes of one node as the model readers see them: elements and
// text, without comments and processing instructions. Tag names are read
// once, when the list is made.
class CXmlNodeList {
 public:
  CXmlNodeList() = default;
  CXmlNodeList(const CXmlNodeList&) = delete;
  CXmlNodeList& operator=(const CXmlNodeList&) = delete;

  // The child list of a node; null when the node has none to give.
  static std::unique_ptr<CXmlNodeList> ChildrenOf(IXMLDOMNode* pNode);

  LONG GetLength() const { return static_cast<LONG>(m_items.size()); }
  // Null outside the list.
  IXMLDOMNode* GetItem(LONG i) const { return InRange(i) ? m_items[static_cast<size_t>(i)].node.Get() : nullptr; }
  bool IsElement(LONG i) const { return InRange(i) && m_items[static_cast<size_t>(i)].bElement; }
  // The tag name of an element (empty for other nodes), in full.
  std::u16string_view GetName(LONG i) const;
  // First element whose tag name equals the name exactly; -1 when none.
  LONG FindExact(std::u16string_view name) const;
  // First element whose upper-cased tag name (cut after 259 characters)
  // contains upperKey, which the caller has upper-cased; -1 when none.
  LONG FindContaining(std::u16string_view upperKey) const;

 private:
  struct Item {
    zv::com::ComPtr<IXMLDOMNode> node;
    bool bElement = false;
    std::u16string name;
    std::u16string upper;
  };
  bool InRange(LONG i) const { return i >= 0 && static_cast<size_t>(i) < m_items.size(); }

  std::vector<Item> m_items;
};

// The header builder's working copy of the "PDL" element.
struct PdlList {
  WORD awIds[64];
  WORD wCount;
  WORD wPclXlVersion;  // version x 10 of the PCL XL entry
  LONG lTpdlLevel;     // language level of the TPDL entry
};

// Per device-option position: bit 0 the option matters for paper input,
// bit 1 for output.
struct OptionAttributeTable {
  BYTE abAttributes[32];
  BYTE bLastPosition;  // position of the last option whose children were read
};

class CXMLParser {
 public:
  // PDL ids (one byte, the same in every part of the driver).
  static constexpr WORD kPdlPclXl = 0;
  static constexpr WORD kPdlPcl5c = 1;
  static constexpr WORD kPdlPcl5e = 2;
  static constexpr WORD kPdlTpdl = 3;
  static constexpr WORD kPdlQuillcode = 4;
  static constexpr WORD kPdlTiff = 5;
  static constexpr WORD kPdlCanon = 6;
  static constexpr WORD kPdlPdf = 7;
  static constexpr WORD kPdlXps = 11;
  static constexpr UINT kMaxPdls = 64;
  // Limits of what one model may hold. The entry-code section has one record
  // per combination of device options, so the options are bounded.
  static constexpr UINT kMaxDeviceOptions = 16;
  static constexpr UINT kMaxSectionRecords = 0x10000;  // indexes are u16
  static constexpr UINT kResolutionKindSlots = 10;

  // Initialises COM for the calling thread (apartment model).
  CXMLParser();
  // Releases the document, the index and the records; uninitialises COM
  // when the constructor initialised it.
  virtual ~CXMLParser();
  CXMLParser(const CXMLParser&) = delete;
  CXMLParser& operator=(const CXMLParser&) = delete;

  // ---- Loading and building -------------------------------------------------

  // Loads a model file (Windows or host path). 0 (S_OK) on success; 1 when
  // the file is missing, unreadable or malformed; the failure code of the
  // last attempt when no document class can be created. Does nothing and
  // returns 0 when a document is already held. The document classes are
  // tried in the order MSXML 6, MSXML 3, version-independent.
  HRESULT LoadXML(LPCWSTR pszPath);
  // The same for a model file's bytes held in memory.
  HRESULT LoadXMLFromMemory(const void* pData, size_t cbData);
  // Builds the top-level element index of the held document (LoadXML does
  // this). Returns 1 when the model element was found.
  BOOL IndexTopLevelElements();

  // Runs every section builder. 1 when all succeeded; else 0 with no
  // records held and the reason in GetLastErrorText().
  BOOL BuildSections();

  // Joins the records into a new block from std::malloc (the caller frees
  // it with std::free) and fills the index table when given (entries of
  // types that have a record with index 0; the others are left as they
  // were). Returns 1, or 0 when memory runs out (nothing handed out). After
  // a failed build the image is empty (size 0, null block) and the result 1.
  BOOL GetModelData(BYTE** ppImage, DWORD* pcbImage, const ModelDataRecord** apTable);
  // The same into an image object; false when the image would be empty or
  // cannot be made.
  bool GetModelData(CModelDataImage* pImage);

  bool HasDocument() const { return static_cast<bool>(m_pDocument); }
  // The document class that loaded the model; null without a document.
  const CLSID* GetDocumentClass() const { return m_pDocumentClass; }
  INT GetElementCount() const { return m_nElementCount; }

  // Why the last load or build failed ("" when it did not).
  const std::u16string& GetLastErrorText() const { return m_strErrorText; }
  // The model-file line that the failure refers to; 0 when not known.
  LONG GetLastErrorLine() const { return m_nErrorLine; }

  // ---- Node operations --------------------------------------------------------

  static LONG GetNodeCount(const CXmlNodeList* pList) { return pList ? pList->GetLength() : 0; }
  // Position of the first top-level element with exactly that tag name;
  // -1 when there is none.
  INT FindElement(std::u16string_view name) const;
  // The top-level node at a position; null outside the index.
  IXMLDOMNode* GetTopLevelNode(INT position) const;
  // The tag name of an element node; empty for other nodes.
  static void GetNodeName(IXMLDOMNode* pNode, std::u16string* pName);
  // The text of an element and its descendants, cut after 259 characters;
  // empty for other nodes.
  // Also notes the node's source line for a value error that follows.
  void GetNodeText(IXMLDOMNode* pNode, std::u16string* pText) const;
  // The text of the node's attribute of exactly that name; the buffer stays
  // as it was when there is none. 1 when the attribute was found.
  static BOOL GetAttribute(IXMLDOMNode* pNode, LPCWSTR pszName, std::u16string* pValue);
  // The child list of the first element of the list named exactly so.
  static BOOL FindChildList(const CXmlNodeList* pList, LPCWSTR pszName, std::unique_ptr<CXmlNodeList>* ppChildren);

  // ---- Text operations ----------------------------------------------------------

  // Removes every ch that stands before position limit.
  static void RemoveChars(std::u16string* pText, WCHAR ch, size_t limit);
  // Removes leading and trailing blanks and tabs.
  static void TrimBlanks(std::u16string* pText);
  // Reads the decimal number before the list's first comma and leaves the
  // text behind that comma. 0 (and the default) when there is no number;
  // the list is then cut at its first comma.
  static BOOL ParseFirstInt(std::u16string* pList, LONG* pValue, LONG lDefault);
  // Takes the next field of a comma list; a field in double quotes may hold
  // commas. 0 only for an empty list (the field is then the default).
  static BOOL NextCsvField(std::u16string* pList, std::u16string* pField, LPCWSTR pszDefault);
  // The id of the first PDL name the text contains ("PCLXL" before "XPS",
  // "PCL5C", "PCL5E", "TPDL", "QUILLCODE", "TIFF", "PDF", "CANON"); 0 when
  // none is contained. Case counts.
  static BOOL PdlNameToId(std::u16string_view text, WORD* pId);
  // The name of a PDL id; unknown ids give "PCLXL".
  static BOOL PdlIdToName(WORD id, std::u16string* pName);

  // ---- Top-level value readers ------------------------------------------------
  // Each stores the default first and returns 1 when the element exists
  // (0 otherwise). Field 1 reads the text behind the first comma.

  BOOL ReadInt(std::u16string_view name, LONG* pValue, LONG lDefault, int field);
  BOOL ReadShort(std::u16string_view name, SHORT* pValue, SHORT sDefault, int field);
  BOOL ReadWord(std::u16string_view name, WORD* pValue, WORD wDefault, int field);
  BOOL ReadLong(std::u16string_view name, LONG* pValue, LONG lDefault, int field);
  BOOL ReadDword(std::u16string_view name, DWORD* pValue, DWORD dwDefault, int field);
  BOOL ReadByte(std::u16string_view name, BYTE* pValue, BYTE bDefault, int field);
  BOOL ReadFloat(std::u16string_view name, FLOAT* pValue, FLOAT fDefault, int field);
  // Yes/no words: YES, A3 give 1; NO, A4, an empty text, NOTAVAILABLE give
  // 0; digits give their number's low 8 bits; a text with ON or OFF gives 1,
  // or with the star test 1 only when its first ON stands before its first
  // "*"; any other text gives 1.
  BOOL ReadBool(std::u16string_view name, BYTE* pValue, BYTE bDefault, int field, bool bStarTest);

  // ---- Child value readers ----------------------------------------------------
  // Each stores the default first and reads the child found by key, after
  // skipping `fields` comma-separated fields. A text that is exactly "0"
  // counts as absent (default kept, result 0), except for floats.

  BOOL ReadChildInt64(const CXmlNodeList* pList, std::u16string_view key, ULONGLONG* pValue, ULONGLONG qwDefault,
                      int fields);
  BOOL ReadChildLong(const CXmlNodeList* pList, std::u16string_view key, LONG* pValue, LONG lDefault, int fields);
  BOOL ReadChildDword(const CXmlNodeList* pList, std::u16string_view key, DWORD* pValue, DWORD dwDefault, int fields);
  BOOL ReadChildWord(const CXmlNodeList* pList, std::u16string_view key, WORD* pValue, WORD wDefault, int fields);
  BOOL ReadChildByte(const CXmlNodeList* pList, std::u16string_view key, BYTE* pValue, BYTE bDefault, int fields);
  // 1 when the number is not 0.
  BOOL ReadChildBool(const CXmlNodeList* pList, std::u16string_view key, BYTE* pValue, BYTE bDefault, int fields);
  BOOL ReadChildString(const CXmlNodeList* pList, std::u16string_view key, std::u16string* pValue,
                       LPCWSTR pszDefault);
  // The decimal fraction at the start of the field; 0.0 when there is none.
  BOOL ReadChildFloat(const CXmlNodeList* pList, std::u16string_view key, FLOAT* pValue, FLOAT fDefault, int fields);

  // ---- Model-header feature readers -------------------------------------------
  // Each returns 1 when its element was found and read. Given no header
  // they do nothing and return 0.

  BOOL ReadPdlList(PdlList* pList);
  BOOL ReadColorMode(MDModelHeaderRecord* pHeader);
  BOOL ReadDuplexUnit(MDModelHeaderRecord* pHeader);
  BOOL ReadBoxSupport(MDModelHeaderRecord* pHeader);
  BOOL ReadJobAccountingSupport(MDModelHeaderRecord* pHeader);
  BOOL ReadDeviceViewData(MDModelHeaderRecord* pHeader);
  BOOL ReadLeanPrint(MDModelHeaderRecord* pHeader);
  BOOL ReadColorReproductionModes(MDModelHeaderRecord* pHeader);
  BOOL ReadCategory(MDModelHeaderRecord* pHeader);
  BOOL ReadUserLogin(MDModelHeaderRecord* pHeader);
  BOOL ReadTrapping(MDModelHeaderRecord* pHeader);
  BOOL ReadFoldModes(MDModelHeaderRecord* pHeader);
  BOOL ReadColorAdjustTable(MDModelHeaderRecord* pHeader);
  BOOL ReadPrintSpeed(MDModelHeaderRecord* pHeader);
  BOOL ReadBypassDuplexLimits(MDModelHeaderRecord* pHeader);
  BOOL ReadDefaultPdl(MDModelHeaderRecord* pHeader);
  BOOL ReadPdfOutput(MDModelHeaderRecord* pHeader);
  BOOL ReadStandardFeeder(MDModelHeaderRecord* pHeader);
  BOOL ReadStatusMonitorSupport(MDModelHeaderRecord* pHeader);
  BOOL ReadContinuousTone(MDModelHeaderRecord* pHeader);

 private:
  // ---- Section builders (in BuildSections order) ----
  BOOL BuildModelHeader();
  BOOL BuildDeviceOptions();
  BOOL BuildEntryCodes();
  BOOL BuildMediaSizes();
  BOOL BuildMediaTypes();
  BOOL BuildPaperSources();
  BOOL BuildOutputBins();
  BOOL BuildResolutions();
  BOOL BuildPdlQualities();
  BOOL BuildMemorySizes();
  BOOL BuildRamDiskSizes();
  BOOL BuildFinishers();
  BOOL BuildMailBoxes();
  BOOL BuildDriverFonts();
  BOOL BuildBinaryTables();
  BOOL BuildPdlCommands();
  BOOL BuildValueList(std::u16string_view name, WORD section, bool bRamDisk);
  // The common pattern of the list sections: one record of cbRecord bytes
  // per entry of the element (index = the entry's position), filled from
  // the entry's children.
  using EntryFiller = std::function<void(BYTE* pRecord, const CXmlNodeList* pChildren)>;
  BOOL BuildEntries(std::u16string_view name, WORD section, DWORD cbRecord, const EntryFiller& fill);

  // ---- Helpers ----
  HRESULT LoadSource(const VARIANT& source, const char* pszWhat);
  void ReleaseDocument();
  // The first model header among the records; null when there is none.
  MDModelHeaderRecord* FindModelHeader() const;
  // Appends a zeroed record with its framing; null (and the error noted)
  // when it cannot be made.
  BYTE* AppendRecord(WORD section, UINT index, DWORD cbLength);
  // The list element of a section: its position, or -1 with the error
  // "required element missing" noted.
  INT FindRequired(std::u16string_view name);
  // The element's text, cut after 259 characters; false when missing.
  bool GetElementText(std::u16string_view name, std::u16string* pText);
  // The child list of a top-level element; null when it has none.
  std::unique_ptr<CXmlNodeList> GetElementChildren(INT position) const;
  // Child lookup: the selected text of the child found by key, after
  // skipping fields; false when there is no such child.
  bool GetChildField(const CXmlNodeList* pList, std::u16string_view key, int fields, std::u16string* pText,
                     std::u16string* pWhole) const;

  // Value readers that return the value (defaults as the Parts give them).
  WORD ChildWord(const CXmlNodeList* pList, std::u16string_view key, WORD wDefault = 0, int fields = 0);
  DWORD ChildDword(const CXmlNodeList* pList, std::u16string_view key, DWORD dwDefault = 0, int fields = 0);
  BYTE ChildBool(const CXmlNodeList* pList, std::u16string_view key);
  SHORT ChildTenths(const CXmlNodeList* pList, std::u16string_view key, FLOAT fDefault, int fields);

  // ---- Diagnostics ----
  // Notes a failure; the first one of a load or build is kept.
  void SetError(std::u16string text, LONG line = 0);
  void ClearError();
  // A non-empty text that holds no number where one is expected.
  void NoteWrongValue(std::u16string_view where, std::u16string_view text, const char* pszExpected);
  // Where the readers are reading now ("Paper_Source[2]"), for messages.
  void SetContext(std::u16string_view section, LONG entry = -1);

  HRESULT m_hrCoInit = E_FAIL;
  zv::com::ComPtr<IXMLDOMDocument> m_pDocument;
  const CLSID* m_pDocumentClass = nullptr;

  // Top-level index: the first position of each element name (names of
  // 261 characters or more are not indexed).
  std::unordered_map<std::u16string, INT> m_firstPosition;
  INT m_nElementCount = 0;
  std::unique_ptr<CXmlNodeList> m_pTopList;

  WORD m_wPdlCount = 0;
  WORD m_awPdlIds[20] = {};
  BOOL m_bMailbox = FALSE;
  WORD m_wResolutionMask = 0;  // resolution kinds seen
  OptionAttributeTable m_optionAttributes = {};
  WORD m_awResolutionKinds[kResolutionKindSlots] = {};
  CPointerArray<BYTE> m_records;
  WORD m_wDefaultResolutionKind = 0;

  std::u16string m_strErrorText;
  LONG m_nErrorLine = 0;
  // The source line of the model element and of the element whose text was
  // read last: where a value or a missing element is reported.
  LONG m_nModelLine = 0;
  mutable LONG m_nTextLine = 0;
  bool m_bWrongValue = false;
  bool m_bQuietValues = false;  // while set, wrong values are not noted
  std::u16string m_strContext;
};

// Compiles an XML model file into an image: the compiler the model-data
// cache owners use (a ModelCompileFn). False when the file cannot be loaded
// or built, or yields no records; pstrError (when given) then receives the
// reason and pnLine the line it refers to (0 when not known).
bool CompileXMLModelFile(LPCWSTR pszPath, CModelDataImage* pImage);
bool CompileXMLModelFileEx(LPCWSTR pszPath, CModelDataImage* pImage, std::u16string* pstrError, LONG* pnLine);
