// CXMLParser: node and text operations and the value readers that turn
// element texts into numbers, flags and strings.
#include <cstdint>
#include <string>
#include <utility>

#include "framework/modeldata/xml_parser.h"
#include "framework/modeldata/xml_text.h"

using namespace zv::xmltext;

namespace {

// Reads names and texts from XML nodes and turns them into numbers, flags and strings. Element
// texts come from GetNodeText, which cuts them to XML_TEXT_MAX and records the source line for
// error messages. The top-level readers look an element up by its exact name, while the child
// readers go through GetChildField, which takes a child whose name contains the key. In both
// groups the narrower integer readers call a wider one and cut its result down. The return value
// tells whether a value was found; a text that does not parse goes to NoteWrongValue.
void CutText(std::u16string* pText) {
  if (pText->size() > XML_TEXT_MAX) pText->resize(XML_TEXT_MAX);
}

// The table of these entries serves both directions: names are searched for inside a text, ids are
// compared. A new name that contains another one has to come before it, or the shorter name wins.
struct PdlName {
  const char16_t* pszName;
  WORD id;
};

// Containment order of PdlNameToId.
constexpr PdlName kPdlNamesByContainment[] = {
    {u"PCLXL", CXMLParser::kPdlPclXl}, {u"XPS", CXMLParser::kPdlXps},   {u"PCL5C", CXMLParser::kPdlPcl5c},
    {u"PCL5E", CXMLParser::kPdlPcl5e}, {u"TPDL", CXMLParser::kPdlTpdl}, {u"QUILLCODE", CXMLParser::kPdlQuillcode},
    {u"TIFF", CXMLParser::kPdlTiff},   {u"PDF", CXMLParser::kPdlPdf},   {u"CANON", CXMLParser::kPdlCanon},
};

}  // namespace

// ---- Node operations ------------------------------------------------------------

void CXMLParser::GetNodeName(IXMLDOMNode* pNode, std::u16string* pName) {
  if (!pName) return;
  pName->clear();
  if (!pNode) return;
  zv::com::ComPtr<IXMLDOMElement> pElement;
  // Text nodes and other non-elements do not have this interface, so their name stays empty.
  if (FAILED(pNode->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&pElement))) || !pElement) return;
  zv::com::Bstr name;
  if (SUCCEEDED(pElement->get_tagName(name.Out()))) *pName = name.View();
}

void CXMLParser::GetNodeText(IXMLDOMNode* pNode, std::u16string* pText) const {
  // Set before any exit, so the line belongs to the node asked for last even when it gives no
  // text.
  m_nTextLine = zv::xml::SourceLine(pNode);
  if (!pText) return;
  pText->clear();
  if (!pNode) return;
  DOMNodeType type = NODE_INVALID;
  // A text node gives an empty text here; its characters are read through the element around it.
  if (FAILED(pNode->get_nodeType(&type)) || type != NODE_ELEMENT) return;
  zv::com::Bstr text;
  if (SUCCEEDED(pNode->get_text(text.Out()))) *pText = text.View();
  CutText(pText);
}

BOOL CXMLParser::GetAttribute(IXMLDOMNode* pNode, LPCWSTR pszName, std::u16string* pValue) {
  // *pValue changes only when TRUE is returned, so a caller can put a default there first. The
  // attribute name has to match in case.
  if (!pNode || !pszName || !pValue) return FALSE;
  zv::com::ComPtr<IXMLDOMNamedNodeMap> pAttributes;
  if (FAILED(pNode->get_attributes(&pAttributes)) || !pAttributes) return FALSE;
  LONG count = 0;
  if (FAILED(pAttributes->get_length(&count))) return FALSE;
  std::u16string_view wanted(pszName);
  for (LONG i = 0; i < count; ++i) {
    zv::com::ComPtr<IXMLDOMNode> pAttribute;
    if (FAILED(pAttributes->get_item(i, &pAttribute)) || !pAttribute) continue;
    zv::com::Bstr name;
    if (FAILED(pAttribute->get_nodeName(name.Out())) || name.View() != wanted) continue;
    zv::com::Bstr text;
    if (FAILED(pAttribute->get_text(text.Out()))) return FALSE;
    *pValue = text.View();
    CutText(pValue);
    return TRUE;
  }
  return FALSE;
}

// A child that exists but has no children gives TRUE and an empty list. On FALSE *ppChildren keeps
// what it held.
BOOL CXMLParser::FindChildList(const CXmlNodeList* pList, LPCWSTR pszName,
                               std::unique_ptr<CXmlNodeList>* ppChildren) {
  if (!pList || !pszName || !ppChildren) return FALSE;
  LONG i = pList->FindExact(pszName);
  if (i < 0) return FALSE;
  std::unique_ptr<CXmlNodeList> pChildren = CXmlNodeList::ChildrenOf(pList->GetItem(i));
  if (!pChildren) return FALSE;
  *ppChildren = std::move(pChildren);
  return TRUE;
}

// ---- Text operations -------------------------------------------------------------

void CXMLParser::RemoveChars(std::u16string* pText, WCHAR ch, size_t limit) {
  if (!pText) return;
  // Just the first limit characters are filtered; the rest moves up unchanged. Removing commas
  // from "a,b,c" with limit 3 gives "ab,c".
  size_t end = limit < pText->size() ? limit : pText->size();
  size_t out = 0;
  for (size_t i = 0; i < end; ++i)
    if ((*pText)[i] != ch) (*pText)[out++] = (*pText)[i];
  pText->erase(out, end - out);
}

void CXMLParser::TrimBlanks(std::u16string* pText) {
  if (!pText) return;
  // Line breaks are no blanks here and stay at the ends of the text.
  auto isBlank = [](WCHAR c) { return c == u' ' || c == u'\t'; };
  size_t begin = 0;
  while (begin < pText->size() && isBlank((*pText)[begin])) ++begin;
  size_t end = pText->size();
  while (end > begin && isBlank((*pText)[end - 1])) --end;
  *pText = pText->substr(begin, end - begin);
}

BOOL CXMLParser::ParseFirstInt(std::u16string* pList, LONG* pValue, LONG lDefault) {
  if (!pList || !pValue) return FALSE;
  size_t comma = pList->find(u',');
  std::u16string first = pList->substr(0, comma);
  LONGLONG value = 0;
  // On success the number and its comma are taken off the list. On failure the list is cut to its
  // first field and what followed is lost: "Arial,Bold" leaves "Arial" and gives the default. The
  // font reader uses that rest as the name.
  if (!ParseDecimal(first, INT32_MIN, INT32_MAX, &value)) {
    *pValue = lDefault;
    *pList = std::move(first);
    return FALSE;
  }
  *pValue = static_cast<LONG>(value);
  *pList = comma == std::u16string::npos ? std::u16string() : pList->substr(comma + 1);
  return TRUE;
}

// A leading comma gives an empty first field (the list keeps what follows
// it); an unquoted field that holds a double quote ends at that quote.
BOOL CXMLParser::NextCsvField(std::u16string* pList, std::u16string* pField, LPCWSTR pszDefault) {
  if (!pList || !pField) return FALSE;
  TrimBlanks(pList);
  // The blanks are already gone, so a text of nothing but spaces counts as an empty list and gives
  // the default.
  if (pList->empty()) {
    *pField = pszDefault ? pszDefault : u"";
    return FALSE;
  }
  size_t comma = pList->find(u',');
  size_t quote = pList->find(u'"');
  // The first run of characters that are no double quotes, leading quotes skipped.
  auto quotedRun = [&](size_t* pEnd) {
    // For "Arial, Bold",7 the run is Arial, Bold and *pEnd is the closing quote at index 12. The
    // search for the next comma starts there, so the comma inside the quotes does not split the
    // field and the list becomes 7.
    size_t begin = pList->find_first_not_of(u'"');
    if (begin == std::u16string::npos) {
      *pEnd = pList->size();
      return std::u16string();
    }
    size_t end = pList->find(u'"', begin);
    if (end == std::u16string::npos) end = pList->size();
    *pEnd = end;
    return pList->substr(begin, end - begin);
  };

  // The field counts as quoted if a quote comes before the first comma or there is no comma. A
  // quote in a later field does not matter: 7,"a,b" gives 7 and leaves "a,b".
  if (comma == std::u16string::npos && quote == std::u16string::npos) {
    *pField = std::move(*pList);
    pList->clear();
  } else if (comma == std::u16string::npos) {
    size_t end = 0;
    *pField = quotedRun(&end);
    pList->clear();
  } else if (quote == std::u16string::npos || comma < quote) {
    *pField = pList->substr(0, comma);
    *pList = pList->substr(comma + 1);
  } else {
    size_t end = 0;
    *pField = quotedRun(&end);
    size_t next = pList->find(u',', end);
    *pList = next == std::u16string::npos ? std::u16string() : pList->substr(next + 1);
  }
  return TRUE;
}

BOOL CXMLParser::PdlNameToId(std::u16string_view text, WORD* pId) {
  if (!pId) return FALSE;
  *pId = kPdlPclXl;
  // The first entry found in the text wins. A text that matches none is no error: the id stays
  // kPdlPclXl and the result is TRUE.
  for (const PdlName& n : kPdlNamesByContainment) {
    if (Contains(text, n.pszName)) {
      *pId = n.id;
      break;
    }
  }
  return TRUE;
}

BOOL CXMLParser::PdlIdToName(WORD id, std::u16string* pName) {
  if (!pName) return FALSE;
  *pName = u"PCLXL";
  // An unknown id gives PCLXL, the same fallback as in PdlNameToId.
  for (const PdlName& n : kPdlNamesByContainment) {
    if (n.id == id) {
      *pName = n.pszName;
      break;
    }
  }
  return TRUE;
}

// ---- Top-level value readers ---------------------------------------------------

namespace {

// Field 1 is the text behind the first comma (the whole text without one).
std::u16string_view SelectTopField(std::u16string_view text, int field) {
  // Any field value other than 1 gives the whole text. For "5,7,9" field 1 is "7,9", with the rest
  // still attached.
  if (field != 1) return text;
  size_t comma = text.find(u',');
  return comma == std::u16string_view::npos ? text : text.substr(comma + 1);
}

}  // namespace

BOOL CXMLParser::ReadInt(std::u16string_view name, LONG* pValue, LONG lDefault, int field) {
  // Stored first, so the default stays when the element is missing, blank or no number. FALSE
  // means that the element is missing; a wrong text still returns TRUE and is reported.
  if (pValue) *pValue = lDefault;
  std::u16string text;
  if (!GetElementText(name, &text)) return FALSE;
  std::u16string_view selected = SelectTopField(text, field);
  ULONGLONG value = 0;
  if (ParseNumber(selected, false, &value)) {
    // Keeps the low 32 bits, so 4294967295 is stored as -1.
    if (pValue) *pValue = static_cast<LONG>(static_cast<DWORD>(value));
  } else if (!IsBlank(selected)) {
    NoteWrongValue(name, selected, "a number");
  }
  return TRUE;
}

BOOL CXMLParser::ReadShort(std::u16string_view name, SHORT* pValue, SHORT sDefault, int field) {
  LONG value = 0;
  BOOL bFound = ReadInt(name, &value, sDefault, field);
  // Keeps the low 16 bits and reads them as signed: 40000 becomes -25536.
  if (pValue) *pValue = static_cast<SHORT>(static_cast<WORD>(static_cast<DWORD>(value)));
  return bFound;
}

BOOL CXMLParser::ReadWord(std::u16string_view name, WORD* pValue, WORD wDefault, int field) {
  LONG value = 0;
  BOOL bFound = ReadInt(name, &value, static_cast<LONG>(wDefault), field);
  if (pValue) *pValue = static_cast<WORD>(static_cast<DWORD>(value));
  return bFound;
}

BOOL CXMLParser::ReadLong(std::u16string_view name, LONG* pValue, LONG lDefault, int field) {
  return ReadInt(name, pValue, lDefault, field);
}

BOOL CXMLParser::ReadDword(std::u16string_view name, DWORD* pValue, DWORD dwDefault, int field) {
  LONG value = 0;
  // The way through LONG keeps all 32 bits: a default of 0xFFFFFFFF travels as -1 and comes back
  // unchanged.
  BOOL bFound = ReadInt(name, &value, static_cast<LONG>(dwDefault), field);
  if (pValue) *pValue = static_cast<DWORD>(value);
  return bFound;
}

BOOL CXMLParser::ReadByte(std::u16string_view name, BYTE* pValue, BYTE bDefault, int field) {
  LONG value = 0;
  BOOL bFound = ReadInt(name, &value, static_cast<LONG>(bDefault), field);
  // Keeps the low byte, so 300 gives 44.
  if (pValue) *pValue = static_cast<BYTE>(static_cast<DWORD>(value));
  return bFound;
}

BOOL CXMLParser::ReadFloat(std::u16string_view name, FLOAT* pValue, FLOAT fDefault, int field) {
  if (pValue) *pValue = fDefault;
  std::u16string text;
  if (!GetElementText(name, &text)) return FALSE;
  std::u16string_view selected = SelectTopField(text, field);
  double value = 0.0;
  if (ParseFraction(selected, &value)) {
    if (pValue) *pValue = static_cast<FLOAT>(value);
  } else if (!IsBlank(selected)) {
    NoteWrongValue(name, selected, "a number");
  }
  return TRUE;
}

BOOL CXMLParser::ReadBool(std::u16string_view name, BYTE* pValue, BYTE bDefault, int field, bool bStarTest) {
  if (pValue) *pValue = bDefault;
  std::u16string text;
  if (!GetElementText(name, &text)) return FALSE;
  // With upper case letters and no spaces, " Yes" and "YES" compare equal. Tabs and line breaks
  // stay and would make a different word.
  std::u16string word = UpperAscii(SelectTopField(text, field));
  RemoveAll(&word, u' ');

  // For an element that exists, the default survives in one case: a text of digits that does not
  // fit in 32 bits.
  BYTE value = bDefault;
  bool bDigitsOnly = !word.empty();
  for (WCHAR c : word) bDigitsOnly = bDigitsOnly && IsDigit(c);
  if (word == u"YES" || word == u"A3") {
    value = 1;
  } else if (word == u"NO" || word == u"A4" || word.empty()) {
    // An element that is present but empty means 0 and not the default, unlike in the number
    // readers.
    value = 0;
  } else if (bDigitsOnly) {
    LONGLONG number = 0;
    // Digits are not reduced to 0 or 1: "2" gives 2, and since the low byte is kept, "256" gives
    // 0.
    if (ParseDecimal(word, INT32_MIN, INT32_MAX, &number)) value = static_cast<BYTE>(static_cast<ULONGLONG>(number));
  } else if (!Contains(word, u"ON") && !Contains(word, u"OFF")) {
    // Any other word without ON or OFF in it counts as yes.
    value = word == u"NOTAVAILABLE" ? 0 : 1;
  } else if (!bStarTest) {
    value = 1;
  } else {
    size_t on = word.find(u"ON");
    size_t star = word.find(u'*');
    value = (on != std::u16string::npos && star != std::u16string::npos && on < star) ? 1 : 0;
  }
  if (pValue) *pValue = value;
  return TRUE;
}

// ---- Child value readers -----------------------------------------------------------

bool CXMLParser::GetChildField(const CXmlNodeList* pList, std::u16string_view key, int fields, std::u16string* pText,
                               std::u16string* pWhole) const {
  if (!pList || key.empty()) return false;
  // The key is put in upper case because FindContaining compares it with upper-case names. If no
  // child fits, both output texts stay as they were.
  LONG i = pList->FindContaining(UpperAscii(key));
  if (i < 0) return false;
  GetNodeText(pList->GetItem(i), pWhole);
  *pText = *pWhole;
  // Each pass drops one field and the blanks behind its comma. "10, 20,30" gives "20,30" for
  // fields = 1 and "30" for 2. When the commas run out the last field stays, so 3 gives "30" as
  // well.
  for (int n = 0; n < fields; ++n) {
    size_t comma = pText->find(u',');
    if (comma == std::u16string::npos) break;
    size_t begin = comma + 1;
    while (begin < pText->size() && ((*pText)[begin] == u' ' || (*pText)[begin] == u'\t')) ++begin;
    *pText = pText->substr(begin);
  }
  return true;
}

BOOL CXMLParser::ReadChildInt64(const CXmlNodeList* pList, std::u16string_view key, ULONGLONG* pValue,
                                ULONGLONG qwDefault, int fields) {
  if (pValue) *pValue = qwDefault;
  if (!pValue) return FALSE;
  std::u16string text, whole;
  if (!GetChildField(pList, key, fields, &text, &whole)) return FALSE;
  // The text "0" counts as a missing child: the caller gets the default and FALSE. The whole text
  // is compared, so "0,5" is still a value.
  if (whole == u"0") return FALSE;
  ULONGLONG value = 0;
  if (ParseNumber(text, true, &value))
    *pValue = value;
  else if (!IsBlank(text))
    NoteWrongValue(key, text, "a number");
  return TRUE;
}

BOOL CXMLParser::ReadChildLong(const CXmlNodeList* pList, std::u16string_view key, LONG* pValue, LONG lDefault,
                               int fields) {
  if (pValue) *pValue = lDefault;
  if (!pValue) return FALSE;
  ULONGLONG value = 0;
  // The default is sign-extended to 64 bits and cut back to 32 afterwards, so -1 comes through
  // unchanged.
  BOOL bRead = ReadChildInt64(pList, key, &value, static_cast<ULONGLONG>(static_cast<LONGLONG>(lDefault)), fields);
  *pValue = static_cast<LONG>(static_cast<DWORD>(value));
  return bRead;
}

BOOL CXMLParser::ReadChildDword(const CXmlNodeList* pList, std::u16string_view key, DWORD* pValue, DWORD dwDefault,
                                int fields) {
  if (pValue) *pValue = dwDefault;
  if (!pValue) return FALSE;
  ULONGLONG value = 0;
  BOOL bRead = ReadChildInt64(pList, key, &value, dwDefault, fields);
  *pValue = static_cast<DWORD>(value);
  return bRead;
}

BOOL CXMLParser::ReadChildWord(const CXmlNodeList* pList, std::u16string_view key, WORD* pValue, WORD wDefault,
                               int fields) {
  if (pValue) *pValue = wDefault;
  if (!pValue) return FALSE;
  LONG value = 0;
  // The value comes through ReadChildLong and keeps its low 16 bits, so 65537 gives 1.
  BOOL bRead = ReadChildLong(pList, key, &value, static_cast<LONG>(wDefault), fields);
  *pValue = static_cast<WORD>(static_cast<DWORD>(value));
  return bRead;
}

BOOL CXMLParser::ReadChildByte(const CXmlNodeList* pList, std::u16string_view key, BYTE* pValue, BYTE bDefault,
                               int fields) {
  if (pValue) *pValue = bDefault;
  if (!pValue) return FALSE;
  ULONGLONG value = 0;
  BOOL bRead = ReadChildInt64(pList, key, &value, bDefault, fields);
  *pValue = static_cast<BYTE>(value);
  return bRead;
}

BOOL CXMLParser::ReadChildBool(const CXmlNodeList* pList, std::u16string_view key, BYTE* pValue, BYTE bDefault,
                               int fields) {
  if (pValue) *pValue = bDefault;
  if (!pValue) return FALSE;
  LONG value = 0;
  // Unlike ReadBool this has no rules for words: the text is read as a number. It is compared as a
  // LONG and not cut to a byte, so 256 gives 1.
  BOOL bRead = ReadChildLong(pList, key, &value, static_cast<LONG>(bDefault), fields);
  *pValue = value != 0 ? 1 : 0;
  return bRead;
}

BOOL CXMLParser::ReadChildString(const CXmlNodeList* pList, std::u16string_view key, std::u16string* pValue,
                                 LPCWSTR pszDefault) {
  // A null default leaves *pValue as the caller had it.
  if (pValue && pszDefault) *pValue = pszDefault;
  if (!pValue) return FALSE;
  std::u16string text, whole;
  if (!GetChildField(pList, key, 0, &text, &whole)) return FALSE;
  // Same rule as in the number readers; BuildPdlCommands ends its list on this FALSE.
  if (whole == u"0") return FALSE;
  *pValue = std::move(whole);
  return TRUE;
}

BOOL CXMLParser::ReadChildFloat(const CXmlNodeList* pList, std::u16string_view key, FLOAT* pValue, FLOAT fDefault,
                                int fields) {
  if (pValue) *pValue = fDefault;
  if (!pValue) return FALSE;
  std::u16string text, whole;
  // There is no test for "0" here, so a zero is a real value. *pValue is written whenever the
  // child exists, even if its text is blank or wrong, and the default survives just for a missing
  // child.
  if (!GetChildField(pList, key, fields, &text, &whole)) return FALSE;
  double value = 0.0;
  if (!ParseFraction(text, &value) && !IsBlank(text)) NoteWrongValue(key, text, "a number");
  *pValue = static_cast<FLOAT>(value);
  return TRUE;
}

// ---- Value helpers of the builders -------------------------------------------------

WORD CXMLParser::ChildWord(const CXmlNodeList* pList, std::u16string_view key, WORD wDefault, int fields) {
  // The result of the reader is dropped, so a caller cannot tell a missing child from one that
  // holds the default.
  WORD value = wDefault;
  ReadChildWord(pList, key, &value, wDefault, fields);
  return value;
}

DWORD CXMLParser::ChildDword(const CXmlNodeList* pList, std::u16string_view key, DWORD dwDefault, int fields) {
  DWORD value = dwDefault;
  ReadChildDword(pList, key, &value, dwDefault, fields);
  return value;
}

BYTE CXMLParser::ChildBool(const CXmlNodeList* pList, std::u16string_view key) {
  // With 0 as the default, a missing child and the text "0" both give 0.
  BYTE value = 0;
  ReadChildBool(pList, key, &value, 0, 0);
  return value;
}

SHORT CXMLParser::ChildTenths(const CXmlNodeList* pList, std::u16string_view key, FLOAT fDefault, int fields) {
  FLOAT value = fDefault;
  // The default passes through Tenths too, so it has to be given in the unit of the file's texts
  // and not in tenths.
  ReadChildFloat(pList, key, &value, fDefault, fields);
  return Tenths(value);
}
