// Document objects: parsing, saving, properties, parse errors, and the
// registration of the document classes.
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <system_error>

#include "../com/com_internal.h"
#include "platform/fs.h"
#include "xml_internal.h"

namespace zv::xml::detail {

using zv::com::ComPtr;

// V60 differs from the other two in the defaults the DocObj constructor picks. V30 and Independent
// start out alike, and SameVersion still tells them apart, so settings don't pass between them.
enum class DocVersion { V60, V30, Independent };

// The outcome of a load, as the parse error object reports it.
struct ParseInfo {
  // 0 means the last load succeeded, or that none has run yet. DocObj::Reset tests this to decide
  // whether the url is kept.
  LONG code = 0;
  std::u16string reason;
  std::u16string srcText;
  // Filled in even when the load fails, whereas the document's own url is then empty.
  std::u16string url;
  LONG line = 0;
  LONG linepos = 0;
  LONG filepos = 0;
};

namespace {

// errorCode values of our own failures; libxml2's errors map into
// kParserErrorBase | code.
constexpr LONG kObjectNotFound = static_cast<LONG>(0x800C0006);
constexpr LONG kParserErrorBase = static_cast<LONG>(0xC00CE000);
constexpr LONG kDtdProhibited = static_cast<LONG>(0xC00CF001);
constexpr LONG kTooLarge = static_cast<LONG>(0xC00CF002);
// 1 GiB, which is below the largest int (2147483647), so Parse can cast an accepted size to the
// int that libxml2 takes.
constexpr size_t kMaxSource = size_t{1} << 30;

// The base has its low 12 bits clear, so the code drops in unchanged: XML_ERR_DOCUMENT_EMPTY,
// which is 4, gives 0xC00CE004. Codes above 0xFFF lose their upper bits.
LONG MapParserError(int code) { return kParserErrorBase | (code & 0xFFF); }

// A null input tells libxml2 that the entity could not be loaded.
xmlParserInputPtr RefuseExternal(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }

// Parse and CreateDocument both call this before they touch libxml2. The once flag keeps
// concurrent first calls from initialising twice, and the loader installed here applies to the
// whole process.
void EnsureLibxml() {
  static std::once_flag once;
  std::call_once(once, [] {
    xmlInitParser();
    // Nothing is ever fetched from outside the document.
    xmlSetExternalEntityLoader(RefuseExternal);
  });
}

// Has a version but no root element. It stands in as the tree of a new document and of one whose
// load failed, so DocObj has a tree to work on in either case.
xmlDocPtr NewEmptyDoc() { return xmlNewDoc(BAD_CAST "1.0"); }

// ---------------------------------------------------------------------------
// Parsing

struct ParseState {
  bool failed = false;
  // A libxml2 error code, or -1 for a DTD that was refused. Parse turns -1 into kDtdProhibited
  // instead of mapping it.
  int code = 0;
  int line = 0;
  int column = 0;
  std::string message;
  bool prohibitDtd = false;
  // The handler libxml2 installed by default. OnInternalSubset forwards to it when DTDs are
  // allowed, since without it the DTD node would not be built.
  internalSubsetSAXFunc internalSubset = nullptr;
};

// libxml2 hands its SAX callbacks the userData pointer, which by default is the parser context
// itself. Parse stores the address of its local ParseState in _private, so this works only while
// Parse is running.
ParseState* StateOf(void* ctx) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  return static_cast<ParseState*>(ctxt->_private);
}

// The first error wins. Later ones are often consequences of it, and stopping the parser on a
// refused DTD can raise another error that must not replace the -1 already recorded.
void RecordError(ParseState* st, int code, int line, int column, std::string message) {
  if (st->failed) return;
  st->failed = true;
  st->code = code;
  st->line = line;
  st->column = column;
  st->message = TrimXmlSpace(message);
}

// Warnings are dropped, so they don't fail a load. For parser errors libxml2 keeps the column in
// int2.
void OnParseError(void* ctx, xmlErrorPtr e) {
  if (!ctx || !e || e->level < XML_ERR_ERROR) return;
  RecordError(StateOf(ctx), e->code, e->line, e->int2, e->message ? e->message : "");
}

// Called when the parser meets a DOCTYPE, which makes it the one place where a DTD can be refused
// before its declarations are read.
void OnInternalSubset(void* ctx, const xmlChar* name, const xmlChar* externalId, const xmlChar* systemId) {
  ParseState* st = StateOf(ctx);
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  if (st->prohibitDtd) {
    RecordError(st, -1, ctxt->input ? ctxt->input->line : 0, ctxt->input ? ctxt->input->col : 0,
                "DTD is prohibited.");
    // Recording the error alone would let parsing go on through the DTD. Stopping here ends it at
    // once, and Parse then sees st.failed.
    xmlStopParser(ctxt);
    return;
  }
  if (st->internalSubset) st->internalSubset(ctx, name, externalId, systemId);
}

// Keeps messages that libxml2 sends to its generic channel off stderr while Parse runs.
void IgnoreGenericError(void*, const char*, ...) {}

// The text of one line of the source, for the parse error.
std::u16string SourceLine(const char* data, size_t size, int line) {
  if (line <= 0 || size == 0) return u"";
  // Only byte-oriented sources can be cut into lines here.
  if (size >= 2 && ((data[0] == '\xFF' && data[1] == '\xFE') || (data[0] == '\xFE' && data[1] == '\xFF'))) return u"";
  // A zero among the first four bytes points to UTF-16 or UTF-32 without a byte order mark, as in
  // 3C 00 for "<".
  for (size_t i = 0; i < size && i < 4; ++i)
    if (data[i] == 0) return u"";
  size_t pos = 0;
  for (int l = 1; l < line && pos < size; ++pos)
    if (data[pos] == '\n') ++l;
  // The line stops before CR or LF and is cut at 1024 bytes, so a document written on a single
  // huge line doesn't end up whole in the error object.
  size_t end = pos;
  while (end < size && data[end] != '\n' && data[end] != '\r' && end - pos < 1024) ++end;
  return ToU16(std::string_view(data + pos, end - pos));
}

// Parses a complete source. `text`: the source is UTF-8 converted from a
// string, so a declared encoding is ignored.
xmlDocPtr Parse(const char* data, size_t size, bool text, bool prohibitDtd, bool preserveWhiteSpace,
                ParseInfo* info) {
  // On success the caller owns the returned document and info is left as it came in. On failure
  // the result is null and info holds the code and reason, plus the position where one is known.
  EnsureLibxml();
  if (size == 0) {
    info->code = MapParserError(XML_ERR_DOCUMENT_EMPTY);
    info->reason = u"Document is empty";
    info->line = 1;
    info->linepos = 1;
    return nullptr;
  }
  if (size > kMaxSource) {
    info->code = kTooLarge;
    info->reason = u"Document is too large";
    return nullptr;
  }
  xmlParserCtxtPtr ctxt = xmlCreateMemoryParserCtxt(data, static_cast<int>(size));
  if (!ctxt) {
    info->code = E_OUTOFMEMORY;
    info->reason = u"Out of memory";
    return nullptr;
  }
  // NONET bars network access on top of the entity loader that refuses everything.
  int options = XML_PARSE_NONET | XML_PARSE_BIG_LINES;  // lines past 65535 are counted too
  if (!preserveWhiteSpace) options |= XML_PARSE_NOBLANKS;
  if (text) options |= XML_PARSE_IGNORE_ENC;
  xmlCtxtUseOptions(ctxt, options);
  // Entities stay references; no DTD is loaded or validated against.
  ctxt->replaceEntities = 0;
  // These fields come after xmlCtxtUseOptions because that call sets them from the option bits and
  // would overwrite earlier values.
  ctxt->loadsubset = 0;
  ctxt->validate = 0;
  ParseState st;
  st.prohibitDtd = prohibitDtd;
  // Must be read before the slot is replaced below, or OnInternalSubset would forward to itself
  // without end.
  st.internalSubset = ctxt->sax->internalSubset;
  // st is a local variable, so the context must not outlive this call. It is freed before the
  // return.
  ctxt->_private = &st;
  ctxt->sax->serror = OnParseError;
  ctxt->sax->internalSubset = OnInternalSubset;
  ctxt->sax->externalSubset = nullptr;

  // The generic error handler is libxml2 state shared beyond this parse, so it is put back right
  // afterwards. Note that the setter takes the context first and the function second.
  xmlGenericErrorFunc savedGeneric = xmlGenericError;
  void* savedGenericCtx = xmlGenericErrorContext;
  xmlSetGenericErrorFunc(nullptr, IgnoreGenericError);
  xmlParseDocument(ctxt);
  xmlSetGenericErrorFunc(savedGenericCtx, savedGeneric);

  xmlDocPtr doc = ctxt->myDoc;
  // Taking the pointer out of the context makes this function the owner, which must then free the
  // document or return it.
  ctxt->myDoc = nullptr;
  // wellFormed alone isn't enough: a namespace error such as an undeclared prefix leaves it set
  // and shows up only in st.failed. The root check turns away input that has no element.
  bool ok = doc && ctxt->wellFormed && !st.failed && DocumentElement(doc);
  if (!ok) {
    if (doc) xmlFreeDoc(doc);
    doc = nullptr;
    if (!st.failed) {
      xmlErrorPtr last = &ctxt->lastError;
      if (last->code != XML_ERR_OK)
        RecordError(&st, last->code, last->line, last->int2, last->message ? last->message : "");
      else
        RecordError(&st, XML_ERR_DOCUMENT_EMPTY, 1, 1, "Document has no root element");
    }
    info->code = st.code == -1 ? kDtdProhibited : MapParserError(st.code);
    info->reason = ToU16(st.message);
    info->line = st.line;
    info->linepos = st.column;
    info->srcText = SourceLine(data, size, st.line);
  }
  xmlFreeParserCtxt(ctxt);
  // NOBLANKS lets libxml2 guess which blank text is ignorable, and it can keep some of it. This
  // second pass works on the finished tree.
  if (doc && !preserveWhiteSpace) StripBlankText(reinterpret_cast<xmlNodePtr>(doc));
  return doc;
}

// ---------------------------------------------------------------------------
// Saving

bool IsUtf16Name(const xmlChar* enc) {
  // Compares in upper case and by prefix, so "utf-16le" and "UTF-16BE" count as well. No declared
  // encoding means UTF-8.
  if (!enc) return false;
  std::string e = C(enc);
  for (auto& c : e) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return e.rfind("UTF-16", 0) == 0 || e.rfind("UCS-2", 0) == 0 || e == "UNICODE";
}

// The document as a file holds it.
std::string DocumentBytes(xmlDocPtr doc) {
  // Just two encodings are ever written: little-endian UTF-16 for the names IsUtf16Name accepts,
  // and UTF-8 for the rest. The name given to DeclarationOf follows the bytes, so a document read
  // as ISO-8859-1 is declared as UTF-8 when saved.
  bool wide = IsUtf16Name(doc->encoding);
  std::string body = DeclarationOf(doc, doc->encoding ? (wide ? "UTF-16" : "UTF-8") : nullptr);
  if (!body.empty()) body += "\r\n";
  // Top-level nodes go out one by one, each ended by CRLF, so comments and processing instructions
  // around the root are kept in order.
  for (xmlNodePtr c = FirstChildOf(reinterpret_cast<xmlNodePtr>(doc)); c; c = NextOf(c))
    body += Serialize(c) + "\r\n";
  if (!wide) return body;
  std::u16string w = ToU16(body);
  // The length is given explicitly and the mark is FF FE, low byte first. The loop follows the
  // same order: "A" (0x0041) becomes 41 00.
  std::string out("\xFF\xFE", 2);
  for (char16_t ch : w) {
    out += static_cast<char>(ch & 0xFF);
    out += static_cast<char>(ch >> 8);
  }
  return out;
}

// Accepts an object that answers to either stream interface. Data is appended to out, which may
// hold a partial read when an error is returned.
HRESULT ReadStream(IUnknown* source, std::string* out) {
  ComPtr<ISequentialStream> s;
  if (FAILED(source->QueryInterface(IID_ISequentialStream, reinterpret_cast<void**>(&s))) &&
      FAILED(source->QueryInterface(IID_IStream, reinterpret_cast<void**>(&s))))
    return E_INVALIDARG;
  char buf[65536];
  for (;;) {
    ULONG got = 0;
    HRESULT hr = s->Read(buf, sizeof buf, &got);
    if (FAILED(hr)) return hr;
    // Only a read of zero bytes ends the loop. A short read is normal for a stream and just leads
    // to another call.
    if (got == 0) break;
    out->append(buf, got);
    // Checked after each block, so memory use passes the limit by at most one buffer.
    if (out->size() > kMaxSource) return E_OUTOFMEMORY;
  }
  return S_OK;
}

std::filesystem::path HostPathOf(std::u16string path) {
  static const std::u16string kFileUrl = u"file://";
  if (path.size() >= kFileUrl.size()) {
    std::u16string head = path.substr(0, kFileUrl.size());
    for (auto& c : head)
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (head == kFileUrl) {
      path = path.substr(kFileUrl.size());
      // file:///C:/x -> C:/x
      if (path.size() >= 3 && path[0] == u'/' && path[2] == u':') path = path.substr(1);
    }
  }
  return zv::fs::ToHostPath(path);
}

// ---------------------------------------------------------------------------
// Parse error object

class ParseErrorObj final : public IXMLDOMParseError {
 public:
  // Holds its own copy of the outcome, so an error object the caller keeps is not changed by a
  // later load.
  explicit ParseErrorObj(ParseInfo info) : info_(std::move(info)) {}

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDispatch) && !IsEqualIID(riid, IID_IXMLDOMParseError))
      return E_NOINTERFACE;
    *ppv = static_cast<IXMLDOMParseError*>(this);
    AddRef();
    return S_OK;
  }
  ZV_COM_REFCOUNT_METHODS
  ZV_XML_NO_TYPEINFO

  HRESULT get_errorCode(LONG* p) override { return Num(info_.code, p); }
  HRESULT get_url(BSTR* p) override { return Text(info_.url, p); }
  HRESULT get_reason(BSTR* p) override { return Text(info_.reason, p); }
  HRESULT get_srcText(BSTR* p) override { return Text(info_.srcText, p); }
  HRESULT get_line(LONG* p) override { return Num(info_.line, p); }
  HRESULT get_linepos(LONG* p) override { return Num(info_.linepos, p); }
  HRESULT get_filepos(LONG* p) override { return Num(info_.filepos, p); }

 private:
  // Private, so code outside the class can neither delete the object nor place it on the stack;
  // its life is ruled by the reference count.
  ~ParseErrorObj() = default;
  static HRESULT Num(LONG v, LONG* p) {
    if (!p) return E_INVALIDARG;
    *p = v;
    return S_OK;
  }
  static HRESULT Text(const std::u16string& s, BSTR* p) {
    // An empty string comes back as S_FALSE with a null BSTR, which lets the caller tell "no
    // value" from a failure.
    if (!p) return E_INVALIDARG;
    *p = nullptr;
    if (s.empty()) return S_FALSE;
    return OutBstr(std::u16string_view(s), p);
  }
  ParseInfo info_;
  // Starts at 1: the reference that get_parseError hands to its caller.
  std::atomic<ULONG> refs_{1};
};

// ---------------------------------------------------------------------------
// Selection namespaces: "xmlns:p='uri' xmlns:q=\"uri\"" (a default
// declaration is accepted and has no effect on XPath).

bool ParseSelectionNamespaces(std::u16string_view s, std::vector<std::pair<std::string, std::string>>* out) {
  auto ws = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  // Collected separately and moved to *out only once the whole text has parsed, so a bad string
  // leaves the caller's list untouched.
  std::vector<std::pair<std::string, std::string>> result;
  size_t i = 0, n = s.size();
  for (;;) {
    while (i < n && ws(s[i])) ++i;
    if (i == n) break;
    if (s.substr(i, 5) != u"xmlns") return false;
    i += 5;
    std::u16string_view prefix;
    // For xmlns:p='u' the prefix starts at index 6 and ends at the "=", giving "p". Without a
    // colon the prefix stays empty, which marks a default declaration. "xmlns:='u'" is refused.
    if (i < n && s[i] == u':') {
      size_t start = ++i;
      while (i < n && !ws(s[i]) && s[i] != u'=') ++i;
      prefix = s.substr(start, i - start);
      if (prefix.empty()) return false;
    }
    while (i < n && ws(s[i])) ++i;
    if (i >= n || s[i] != u'=') return false;
    ++i;
    while (i < n && ws(s[i])) ++i;
    if (i >= n || (s[i] != u'\'' && s[i] != u'"')) return false;
    char16_t quote = s[i++];
    size_t start = i;
    while (i < n && s[i] != quote) ++i;
    if (i >= n) return false;
    std::u16string_view uri = s.substr(start, i - start);
    ++i;
    if (!prefix.empty()) {
      std::string p = ToU8(prefix);
      // A prefix must be a name without a colon, so "a:b" is refused.
      if (xmlValidateNCName(X(p), 0) != 0) return false;
      result.emplace_back(std::move(p), ToU8(uri));
    }
  }
  *out = std::move(result);
  return true;
}

// Other MSXML property names that are accepted and kept.
bool IsKnownProperty(std::u16string_view name) {
  // Matched exactly, including case. The three properties that have fields of their own in DocObj
  // are handled before this list is consulted.
  static const char16_t* const kNames[] = {u"NewParser",          u"ServerHTTPRequest", u"AllowXsltScript",
                                           u"AllowDocumentFunction", u"ResolveExternals", u"ValidateOnParse",
                                           u"UseInlineSchema",    u"MultipleErrorMessages", u"MaxElementDepth",
                                           u"MaxXMLSize",         u"ForcedResync",      u"NormalizeAttributeValues"};
  for (const char16_t* k : kNames)
    if (name == k) return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Document object

class DocObj final : public NodeBase<IXMLDOMDocument2> {
 public:
  // Version 6 starts with XPath and DTDs refused; the others start with XSLPattern and DTDs
  // allowed. The tree gets a pointer back to this object, on which OwnerOf relies.
  explicit DocObj(DocVersion v) : version_(v) {
    prohibitDtd_ = v == DocVersion::V60;
    selectionLanguage_ = v == DocVersion::V60 ? u"XPath" : u"XSLPattern";
    tree_ = TreeRef::Adopt(new Tree(NewEmptyDoc(), this));
  }

  bool preserve() const { return preserve_; }
  const std::vector<std::pair<std::string, std::string>>& selectionNs() const { return selectionNs_; }

  // A new document of the same class and settings over `doc`.
  DocObj* CloneWith(xmlDocPtr doc) const {
    auto* d = new DocObj(version_);
    // The constructor has just set version defaults and an empty tree, and both are replaced here.
    // The result carries one reference, which belongs to the caller.
    d->TakeSettingsOf(*this);
    d->tree_ = TreeRef::Adopt(new Tree(doc, d));
    return d;
  }

  // The settings of another document, as a clone of it has them: no url
  // and no parse error.
  void TakeSettingsOf(const DocObj& o) {
    // The version is not copied, so a caller with two existing documents checks SameVersion first,
    // as TakeDocumentSettings does.
    async_ = o.async_;
    validateOnParse_ = o.validateOnParse_;
    resolveExternals_ = o.resolveExternals_;
    preserve_ = o.preserve_;
    prohibitDtd_ = o.prohibitDtd_;
    selectionLanguage_ = o.selectionLanguage_;
    selectionNsText_ = o.selectionNsText_;
    selectionNs_ = o.selectionNs_;
    otherProperties_ = o.otherProperties_;
    url_.clear();
    lastError_ = ParseInfo{};
  }
  bool SameVersion(const DocObj& o) const { return version_ == o.version_; }

  // IUnknown
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // All the DOM interfaces and IUnknown yield the same pointer, which keeps COM identity intact.
    // NodeAccess is a separate base and needs its own cast.
    if (SameIid(riid, IID_IUnknown) || SameIid(riid, IID_IDispatch) || SameIid(riid, IID_IXMLDOMNode) ||
        SameIid(riid, IID_IXMLDOMDocument) || SameIid(riid, IID_IXMLDOMDocument2)) {
      *ppv = static_cast<IXMLDOMDocument2*>(this);
    } else if (SameIid(riid, IID_ZvNodeAccess)) {
      *ppv = static_cast<NodeAccess*>(this);
    } else if (SameIid(riid, IID_IStream) || SameIid(riid, IID_ISequentialStream)) {
      // A snapshot of the document as saved.
      std::string bytes = DocumentBytes(tree_->doc);
      IStream* s = nullptr;
      HRESULT hr = zv::com::CreateMemoryStream(bytes.data(), bytes.size(), &s);
      if (FAILED(hr)) return hr;
      *ppv = s;
      // Returns early because the stream brings its own reference. The AddRef below would count
      // this document, which the caller doesn't receive here.
      return S_OK;
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ZV_COM_REFCOUNT_METHODS

  Tree* AccessTree() override { return tree_.get(); }
  // libxml2 lays out the first fields of xmlDoc like those of xmlNode, so the document can serve
  // as a node. load and save recognise it by the type XML_DOCUMENT_NODE.
  xmlNodePtr AccessNode() override { return reinterpret_cast<xmlNodePtr>(tree_->doc); }

  // IXMLDOMDocument
  HRESULT get_doctype(IXMLDOMDocumentType** p) override {
    if (p) *p = nullptr;
    return E_NOTIMPL;
  }
  HRESULT get_implementation(IXMLDOMImplementation** p) override {
    if (p) *p = nullptr;
    return E_NOTIMPL;
  }
  HRESULT get_documentElement(IXMLDOMElement** p) override {
    if (!p) return E_INVALIDARG;
    *p = nullptr;
    xmlNodePtr root = DocumentElement(tree_->doc);
    if (!root) return S_FALSE;
    return WrapAs(tree_.get(), root, IID_IXMLDOMElement, reinterpret_cast<void**>(p));
  }
  HRESULT putref_documentElement(IXMLDOMElement* e) override {
    Tree* t = tree_.get();
    xmlNodePtr root = DocumentElement(t->doc);
    // A null element removes the root. That succeeds even if there is none.
    if (!e) {
      if (root) Detach(t, root);
      return S_OK;
    }
    NodeAccess* a = Access(e);
    // The element must already belong to this tree. One made by another document is refused.
    if (!a || a->AccessTree() != t) return E_INVALIDARG;
    xmlNodePtr n = a->AccessNode();
    // Has to come before the linking below, which would otherwise place the root before itself and
    // then detach it.
    if (n == root) return S_OK;
    HRESULT hr = CheckInsert(t, AccessNode(), n, root);
    if (FAILED(hr)) return hr;
    // The new root goes in before the old one leaves, so it takes the same place among the
    // comments and instructions at the top level.
    LinkBefore(t, AccessNode(), n, root);
    if (root) Detach(t, root);
    return S_OK;
  }
  HRESULT createElement(BSTR tagName, IXMLDOMElement** p) override {
    if (!p) return E_INVALIDARG;
    *p = nullptr;
    std::string name = ToU8(tagName);
    // The name is kept whole, so "p:x" is accepted and gets no namespace here. createNode with a
    // URI is the call that splits it.
    if (name.empty() || xmlValidateName(X(name), 0) != 0) return E_FAIL;
    xmlNodePtr n = xmlNewDocNode(tree_->doc, nullptr, X(name), nullptr);
    return Created(n, IID_IXMLDOMElement, reinterpret_cast<void**>(p));
  }
  HRESULT createDocumentFragment(IXMLDOMDocumentFragment** p) override {
    if (p) *p = nullptr;
    return E_NOTIMPL;
  }
  HRESULT createTextNode(BSTR data, IXMLDOMText** p) override {
    if (!p) return E_INVALIDARG;
    *p = nullptr;
    // The temporary UTF-8 string lives until the end of the full expression, and libxml2 copies
    // the text into the node.
    return Created(xmlNewDocText(tree_->doc, X(ToU8(data))), IID_IXMLDOMText, reinterpret_cast<void**>(p));
  }
  HRESULT createComment(BSTR data, IXMLDOMComment** p) override {
    if (!p) return E_INVALIDARG;
    *p = nullptr;
    return Created(xmlNewDocComment(tree_->doc, X(ToU8(data))), IID_IXMLDOMComment, reinterpret_cast<void**>(p));
  }
  HRESULT createCDATASection(BSTR data, IXMLDOMCDATASection** p) override {
    if (!p) return E_INVALIDARG;
    *p = nullptr;
    // Needs a named string because libxml2 takes the length of a CDATA block as well as its
    // address.
    std::string s = ToU8(data);
    return Created(xmlNewCDataBlock(tree_->doc, X(s), static_cast<int>(s.size())), IID_IXMLDOMCDATASection,
                   reinterpret_cast<void**>(p));
  }
  HRESULT createProcessingInstruction(BSTR target, BSTR data, IXMLDOMProcessingInstruction** p) override {
    if (!p) return E_INVALIDARG;
    *p = nullptr;
    std::string t = ToU8(target);
    if (t.empty() || xmlValidateName(X(t), 0) != 0) return E_FAIL;
    return Created(xmlNewDocPI(tree_->doc, X(t), X(ToU8(data))), IID_IXMLDOMProcessingInstruction,
                   reinterpret_cast<void**>(p));
  }
  HRESULT createAttribute(BSTR name, IXMLDOMAttribute** p) override {
    if (!p) return E_INVALIDARG;
    *p = nullptr;
    std::string n = ToU8(name);
    if (n.empty() || xmlValidateName(X(n), 0) != 0) return E_FAIL;
    return Created(reinterpret_cast<xmlNodePtr>(xmlNewDocProp(tree_->doc, X(n), nullptr)), IID_IXMLDOMAttribute,
                   reinterpret_cast<void**>(p));
  }
  HRESULT createEntityReference(BSTR, IXMLDOMEntityReference** p) override {
    if (p) *p = nullptr;
    return E_NOTIMPL;
  }
  HRESULT getElementsByTagName(BSTR tagName, IXMLDOMNodeList** p) override {
    return GetElementsByTagName(tree_.get(), AccessNode(), tagName, p);
  }
  HRESULT createNode(VARIANT type, BSTR name, BSTR namespaceURI, IXMLDOMNode** p) override {
    if (!p) return E_INVALIDARG;
    *p = nullptr;
    // Anything NodeKind can't interpret comes back as NODE_INVALID and ends in the default case as
    // E_INVALIDARG.
    int kind = NodeKind(type);
    std::string n = ToU8(name), uri = ToU8(namespaceURI);
    Tree* t = tree_.get();
    xmlNodePtr made = nullptr;
    switch (kind) {
      case NODE_ELEMENT: case NODE_ATTRIBUTE: {
        if (n.empty() || xmlValidateName(X(n), 0) != 0) return E_FAIL;
        bool xmlnsAttr = kind == NODE_ATTRIBUTE && IsXmlnsName(n);
        // Without a URI, or for an attribute that IsXmlnsName accepts, the full name is stored as
        // it is and no namespace is attached, even if a URI was passed.
        if (uri.empty() || xmlnsAttr) {
          made = kind == NODE_ELEMENT ? xmlNewDocNode(t->doc, nullptr, X(n), nullptr)
                                      : reinterpret_cast<xmlNodePtr>(xmlNewDocProp(t->doc, X(n), nullptr));
          break;
        }
        // Stricter than the check above: "a:b:c" is a valid name but not a qualified one, so it
        // passes only when no URI is given.
        if (xmlValidateQName(X(n), 0) != 0) return E_FAIL;
        // "p:item" splits into prefix "p" and local name "item"; plain "item" gets an empty
        // prefix. The node stores just the local part, and the prefix lives in its namespace.
        size_t colon = n.find(':');
        std::string prefix = colon == std::string::npos ? "" : n.substr(0, colon);
        std::string local = colon == std::string::npos ? n : n.substr(colon + 1);
        if (prefix == "xmlns") return E_FAIL;
        made = kind == NODE_ELEMENT ? xmlNewDocNode(t->doc, nullptr, X(local), nullptr)
                                    : reinterpret_cast<xmlNodePtr>(xmlNewDocProp(t->doc, X(local), nullptr));
        if (made) made->ns = t->LooseNs(X(uri), prefix.empty() ? nullptr : X(prefix));
        break;
      }
      case NODE_TEXT: made = xmlNewDocText(t->doc, BAD_CAST ""); break;
      case NODE_CDATA_SECTION: made = xmlNewCDataBlock(t->doc, BAD_CAST "", 0); break;
      case NODE_COMMENT: made = xmlNewDocComment(t->doc, BAD_CAST ""); break;
      case NODE_PROCESSING_INSTRUCTION:
        if (n.empty() || xmlValidateName(X(n), 0) != 0) return E_FAIL;
        made = xmlNewDocPI(t->doc, X(n), nullptr);
        break;
      default:
        return E_INVALIDARG;
    }
    if (!made) return E_OUTOFMEMORY;
    // The node has no parent yet, so the tree is told about it before it is wrapped.
    t->Orphan(made);
    *p = Wrap(t, made);
    return S_OK;
  }
  HRESULT nodeFromID(BSTR, IXMLDOMNode** p) override {
    if (p) *p = nullptr;
    return E_NOTIMPL;
  }
  HRESULT load(VARIANT source, VARIANT_BOOL* ok) override {
    // Set first, so that the early returns below also report failure through ok.
    if (ok) *ok = VARIANT_FALSE;
    const VARIANT* v = &source;
    // Scripting callers often pass a variable by reference; one level is unwrapped. A string is
    // then a path or file URL, and an object is a document or a stream. Other types return
    // E_INVALIDARG and leave the current document alone.
    if (v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal) v = v->pvarVal;
    if (v->vt == VT_BSTR) {
      std::u16string path = v->bstrVal ? std::u16string(v->bstrVal, SysStringLen(v->bstrVal)) : u"";
      std::string bytes;
      if (!ReadFile(path, &bytes)) {
        ParseInfo info;
        info.code = kObjectNotFound;
        info.reason = u"The system cannot locate the object specified.";
        info.url = path;
        // A file that can't be read still replaces the current content with an empty document. The
        // result is S_FALSE rather than an error code, and details go to parseError.
        Reset(NewEmptyDoc(), std::move(info), path);
        return S_FALSE;
      }
      return LoadBytes(bytes, false, path, ok);
    }
    if (v->vt == VT_UNKNOWN || v->vt == VT_DISPATCH) {
      IUnknown* u = v->vt == VT_UNKNOWN ? v->punkVal : v->pdispVal;
      if (!u) return E_INVALIDARG;
      std::string bytes;
      NodeAccess* a = Access(u);
      // Another document is serialised and parsed again, so this document's own DTD and whitespace
      // settings apply. The bytes are complete before the tree is replaced, so loading a document
      // from itself works too.
      if (a && a->AccessNode()->type == XML_DOCUMENT_NODE) {
        bytes = DocumentBytes(a->AccessTree()->doc);
      } else {
        HRESULT hr = ReadStream(u, &bytes);
        if (FAILED(hr)) return hr;
      }
      return LoadBytes(bytes, false, u"", ok);
    }
    return E_INVALIDARG;
  }
  HRESULT get_readyState(LONG* p) override {
    if (!p) return E_INVALIDARG;
    *p = 4;  // completed
    return S_OK;
  }
  HRESULT get_parseError(IXMLDOMParseError** p) override {
    if (!p) return E_INVALIDARG;
    *p = new ParseErrorObj(lastError_);
    return S_OK;
  }
  HRESULT get_url(BSTR* p) override {
    if (!p) return E_INVALIDARG;
    *p = nullptr;
    if (url_.empty()) return S_FALSE;
    return OutBstr(std::u16string_view(url_), p);
  }
  HRESULT get_async(VARIANT_BOOL* p) override { return GetFlag(async_, p); }
  HRESULT put_async(VARIANT_BOOL v) override { return PutFlag(&async_, v); }
  // Nothing is ever pending, so there is nothing to cancel.
  HRESULT abort() override { return S_OK; }
  HRESULT loadXML(BSTR xml, VARIANT_BOOL* ok) override {
    if (ok) *ok = VARIANT_FALSE;
    // Passed as text: a string that declares encoding="UTF-16" has become UTF-8 by now, and
    // honouring the declaration would misread it.
    return LoadBytes(ToU8(xml), true, u"", ok);
  }
  HRESULT save(VARIANT dest) override {
    const VARIANT* v = &dest;
    if (v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal) v = v->pvarVal;
    // Serialised before the destination is looked at, so a file is not truncated until the content
    // is ready.
    std::string bytes = DocumentBytes(tree_->doc);
    if (v->vt == VT_BSTR) {
      std::u16string path = v->bstrVal ? std::u16string(v->bstrVal, SysStringLen(v->bstrVal)) : u"";
      std::filesystem::path host = HostPathOf(path);
      if (host.empty()) return E_INVALIDARG;
      std::ofstream out(host, std::ios::binary | std::ios::trunc);
      if (!out) return E_ACCESSDENIED;
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      return out.good() ? S_OK : E_FAIL;
    }
    if (v->vt == VT_UNKNOWN || v->vt == VT_DISPATCH) {
      IUnknown* u = v->vt == VT_UNKNOWN ? v->punkVal : v->pdispVal;
      if (!u) return E_INVALIDARG;
      NodeAccess* a = Access(u);
      if (a && a->AccessNode()->type == XML_DOCUMENT_NODE) {
        // The destination reloads the bytes under its own settings, so a document that prohibits
        // DTDs refuses one that has a DTD, and save returns S_FALSE.
        auto* other = static_cast<DocObj*>(a->AccessTree()->owner);
        VARIANT_BOOL ok;
        return other->LoadBytes(bytes, false, u"", &ok);
      }
      ComPtr<ISequentialStream> s;
      if (FAILED(u->QueryInterface(IID_ISequentialStream, reinterpret_cast<void**>(&s))) &&
          FAILED(u->QueryInterface(IID_IStream, reinterpret_cast<void**>(&s))))
        return E_INVALIDARG;
      // A stream may take less than it is offered, so the loop goes on from what was written. Each
      // part is at most 1 GiB to fit a ULONG, and a write of zero bytes counts as failure, since
      // it would otherwise repeat forever.
      for (size_t off = 0; off < bytes.size();) {
        ULONG part = static_cast<ULONG>(std::min<size_t>(bytes.size() - off, 0x40000000));
        ULONG written = 0;
        HRESULT hr = s->Write(bytes.data() + off, part, &written);
        if (FAILED(hr)) return hr;
        if (written == 0) return E_FAIL;
        off += written;
      }
      return S_OK;
    }
    return E_INVALIDARG;
  }
  HRESULT get_validateOnParse(VARIANT_BOOL* p) override { return GetFlag(validateOnParse_, p); }
  HRESULT put_validateOnParse(VARIANT_BOOL v) override { return PutFlag(&validateOnParse_, v); }
  HRESULT get_resolveExternals(VARIANT_BOOL* p) override { return GetFlag(resolveExternals_, p); }
  HRESULT put_resolveExternals(VARIANT_BOOL v) override { return PutFlag(&resolveExternals_, v); }
  HRESULT get_preserveWhiteSpace(VARIANT_BOOL* p) override { return GetFlag(preserve_, p); }
  HRESULT put_preserveWhiteSpace(VARIANT_BOOL v) override { return PutFlag(&preserve_, v); }
  // The handlers are accepted so that callers can set them, but they are not stored or called.
  HRESULT put_onreadystatechange(VARIANT) override { return S_OK; }
  HRESULT put_ondataavailable(VARIANT) override { return S_OK; }
  HRESULT put_ontransformnode(VARIANT) override { return S_OK; }

  // IXMLDOMDocument2
  HRESULT get_namespaces(IXMLDOMSchemaCollection** p) override {
    if (p) *p = nullptr;
    return E_NOTIMPL;
  }
  HRESULT get_schemas(VARIANT* p) override {
    if (!p) return E_INVALIDARG;
    VariantInit(p);
    p->vt = VT_NULL;
    return S_FALSE;
  }
  HRESULT putref_schemas(VARIANT) override { return E_NOTIMPL; }
  HRESULT validate(IXMLDOMParseError** p) override {
    if (p) *p = nullptr;
    return E_NOTIMPL;
  }
  HRESULT setProperty(BSTR name, VARIANT value) override {
    std::u16string n = name ? std::u16string(name, SysStringLen(name)) : u"";
    const VARIANT* v = &value;
    if (v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal) v = v->pvarVal;
    if (n == u"SelectionLanguage") {
      if (v->vt != VT_BSTR) return E_INVALIDARG;
      std::u16string s = v->bstrVal ? std::u16string(v->bstrVal, SysStringLen(v->bstrVal)) : u"";
      // A wrong type gives E_INVALIDARG and an unknown value E_FAIL; the old setting stays in both
      // cases.
      if (s != u"XPath" && s != u"XSLPattern") return E_FAIL;
      selectionLanguage_ = s;
      return S_OK;
    }
    if (n == u"SelectionNamespaces") {
      if (v->vt != VT_BSTR) return E_INVALIDARG;
      std::u16string s = v->bstrVal ? std::u16string(v->bstrVal, SysStringLen(v->bstrVal)) : u"";
      std::vector<std::pair<std::string, std::string>> parsed;
      // Parsed before either field is assigned, so the text and the list always describe the same
      // declarations.
      if (!ParseSelectionNamespaces(s, &parsed)) return E_FAIL;
      selectionNsText_ = s;
      selectionNs_ = std::move(parsed);
      return S_OK;
    }
    if (n == u"ProhibitDTD") {
      if (v->vt != VT_BOOL) return E_INVALIDARG;
      // Takes effect at the next load, when LoadBytes passes it to Parse. The current tree is not
      // checked again.
      prohibitDtd_ = v->boolVal != VARIANT_FALSE;
      return S_OK;
    }
    if (!IsKnownProperty(n)) return E_FAIL;
    zv::com::Variant copy;
    // Copied into a local first, so a failed copy leaves the earlier value in place.
    HRESULT hr = VariantCopy(&copy, v);
    if (FAILED(hr)) return hr;
    otherProperties_[n] = copy;
    return S_OK;
  }
  HRESULT getProperty(BSTR name, VARIANT* value) override {
    if (!value) return E_INVALIDARG;
    // Initialised rather than cleared, because an output parameter may hold garbage on entry.
    VariantInit(value);
    std::u16string n = name ? std::u16string(name, SysStringLen(name)) : u"";
    if (n == u"SelectionLanguage") return OutString(selectionLanguage_, value);
    if (n == u"SelectionNamespaces") return OutString(selectionNsText_, value);
    if (n == u"ProhibitDTD") {
      value->vt = VT_BOOL;
      value->boolVal = prohibitDtd_ ? VARIANT_TRUE : VARIANT_FALSE;
      return S_OK;
    }
    if (!IsKnownProperty(n)) return E_FAIL;
    auto it = otherProperties_.find(n);
    // A known property that was never set reads as an empty variant with S_OK, while an unknown
    // name gives E_FAIL.
    if (it == otherProperties_.end()) return S_OK;
    return VariantCopy(value, &it->second);
  }

  // The common end of load, loadXML and of saving into another document. Whatever the outcome, the
  // old tree is replaced: by the parsed document, or by an empty one with S_FALSE.
  HRESULT LoadBytes(const std::string& bytes, bool text, const std::u16string& url, VARIANT_BOOL* ok) {
    ParseInfo info;
    info.url = url;
    xmlDocPtr doc = Parse(bytes.data(), bytes.size(), text, prohibitDtd_, preserve_, &info);
    bool loaded = doc != nullptr;
    Reset(loaded ? doc : NewEmptyDoc(), std::move(info), url);
    if (ok) *ok = loaded ? VARIANT_TRUE : VARIANT_FALSE;
    return loaded ? S_OK : S_FALSE;
  }

 private:
  ~DocObj() = default;

  static int NodeKind(const VARIANT& type) {
    const VARIANT* v = &type;
    if (v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal) v = v->pvarVal;
    // Accepts a number or a name. Numbers pass through unchecked, leaving createNode to refuse the
    // ones it can't build; names are compared exactly, in lower case.
    switch (v->vt) {
      case VT_I1: return v->cVal;
      case VT_UI1: return v->bVal;
      case VT_I2: return v->iVal;
      case VT_UI2: return v->uiVal;
      case VT_I4: case VT_INT: return v->lVal;
      case VT_UI4: case VT_UINT: return static_cast<int>(v->ulVal);
      case VT_BSTR: {
        static const std::pair<const char16_t*, int> kNames[] = {
            {u"element", NODE_ELEMENT}, {u"attribute", NODE_ATTRIBUTE},   {u"text", NODE_TEXT},
            {u"cdatasection", NODE_CDATA_SECTION}, {u"comment", NODE_COMMENT},
            {u"processinginstruction", NODE_PROCESSING_INSTRUCTION}};
        std::u16string s = v->bstrVal ? std::u16string(v->bstrVal, SysStringLen(v->bstrVal)) : u"";
        for (const auto& [k, t] : kNames)
          if (s == k) return t;
        return NODE_INVALID;
      }
      default:
        return NODE_INVALID;
    }
  }

  HRESULT Created(xmlNodePtr n, REFIID riid, void** p) {
    if (!n) return E_OUTOFMEMORY;
    // Done before wrapping, because the new node is not linked anywhere and only the tree can keep
    // track of it.
    tree_->Orphan(n);
    return WrapAs(tree_.get(), n, riid, p);
  }

  static bool ReadFile(const std::u16string& path, std::string* out) {
    std::filesystem::path host = HostPathOf(path);
    std::error_code ec;
    // The error_code form reports a bad path as false instead of throwing. Directories are refused
    // here as well.
    if (host.empty() || !std::filesystem::is_regular_file(host, ec)) return false;
    std::ifstream in(host, std::ios::binary);
    if (!in) return false;
    // Stream buffer iterators copy the raw bytes, where formatted input would skip whitespace.
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
  }

  void Reset(xmlDocPtr doc, ParseInfo info, const std::u16string& url) {
    // Makes a new Tree instead of changing the old one, so element objects from before a load
    // don't belong to the new content.
    tree_ = TreeRef::Adopt(new Tree(doc, this));
    lastError_ = std::move(info);
    // Reads the code from lastError_ because info has just been moved from.
    url_ = lastError_.code == 0 ? url : u"";
  }

  static HRESULT GetFlag(bool f, VARIANT_BOOL* p) {
    if (!p) return E_INVALIDARG;
    *p = f ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  static HRESULT PutFlag(bool* f, VARIANT_BOOL v) {
    *f = v != VARIANT_FALSE;
    return S_OK;
  }
  static HRESULT OutString(const std::u16string& s, VARIANT* v) {
    HRESULT hr = OutBstr(std::u16string_view(s), &v->bstrVal);
    if (FAILED(hr)) return hr;
    // Set last, so if the allocation fails the variant stays empty and doesn't claim to hold a
    // string.
    v->vt = VT_BSTR;
    return S_OK;
  }

  DocVersion version_;
  // Set by the constructor and only ever replaced by another tree, so methods use it without a
  // null check.
  TreeRef tree_;
  bool async_ = true;
  bool validateOnParse_ = true;
  bool resolveExternals_ = false;
  bool preserve_ = false;
  bool prohibitDtd_;
  std::u16string selectionLanguage_;
  // The text exactly as it was set, for getProperty; selectionNs_ is its parsed form.
  std::u16string selectionNsText_;
  std::vector<std::pair<std::string, std::string>> selectionNs_;
  std::map<std::u16string, zv::com::Variant> otherProperties_;
  std::u16string url_;
  ParseInfo lastError_;
  std::atomic<ULONG> refs_{1};
};

namespace {

// ---------------------------------------------------------------------------
// Class failure injection and creation

std::mutex g_failMu;
// Class ids that creation must refuse, guarded by g_failMu. FailClass adds an id once at most, so
// a single erase is enough to clear it.
std::vector<GUID> g_failing;

bool IsFailing(REFCLSID clsid) {
  std::lock_guard<std::mutex> lock(g_failMu);
  for (const GUID& g : g_failing)
    if (IsEqualGUID(g, clsid)) return true;
  return false;
}

HRESULT CreateDocument(DocVersion v, REFCLSID clsid, IUnknown* outer, REFIID riid, void** ppv) {
  // Checked at each creation, so FailClass affects later requests and not objects that already
  // exist.
  if (IsFailing(clsid)) return REGDB_E_CLASSNOTREG;
  if (outer) return CLASS_E_NOAGGREGATION;
  // Comes before the constructor, which already creates a libxml2 document.
  EnsureLibxml();
  auto* d = new DocObj(v);
  HRESULT hr = d->QueryInterface(riid, ppv);
  // Drops the reference the object was born with. After a successful query the caller's remains
  // (1, 2, 1); after a failed one the count reaches 0.
  d->Release();
  return hr;
}

// The downcast holds because the trees created here, in the DocObj constructor, CloneWith and
// Reset, are all given a DocObj as owner.
DocObj* OwnerOf(Tree* tree) { return static_cast<DocObj*>(tree->owner); }

}  // namespace

bool PreservesWhiteSpace(Tree* tree) { return OwnerOf(tree)->preserve(); }

// Returns a reference into the document object, whose contents change when SelectionNamespaces is
// set again.
const std::vector<std::pair<std::string, std::string>>& SelectionNamespaces(Tree* tree) {
  return OwnerOf(tree)->selectionNs();
}

// No reference is added, so a caller that passes the pointer on must call AddRef itself.
IXMLDOMDocument* OwnerDocument(Tree* tree) { return static_cast<IXMLDOMDocument2*>(OwnerOf(tree)); }

HRESULT CloneDocument(Tree* tree, bool deep, IXMLDOMNode** out) {
  // A shallow copy keeps document data such as the version and encoding but has no children.
  xmlDocPtr copy = xmlCopyDoc(tree->doc, deep ? 1 : 0);
  if (!copy) return E_OUTOFMEMORY;
  // The copy must not point at wrapper objects of the source tree, so the links are cleared before
  // a new document takes it over.
  ClearWrappers(reinterpret_cast<xmlNodePtr>(copy));
  copy->_private = nullptr;
  DocObj* d = OwnerOf(tree)->CloneWith(copy);
  *out = static_cast<IXMLDOMDocument2*>(d);
  return S_OK;
}

bool TakeDocumentSettings(Tree* to, Tree* from) {
  // Returns false with nothing changed if the versions differ. Otherwise the target also loses its
  // url and parse error.
  if (!OwnerOf(to)->SameVersion(*OwnerOf(from))) return false;
  OwnerOf(to)->TakeSettingsOf(*OwnerOf(from));
  return true;
}

void ApplyDeclaration(Tree* tree, const std::string& data) {
  // Finds the key, then the next quote of either kind, then its match: for encoding='utf-8' the
  // result is utf-8. When any of these is not found, out keeps its old value.
  auto value = [&](const char* key, std::string* out) {
    size_t k = data.find(key);
    if (k == std::string::npos) return false;
    size_t i = data.find_first_of("'\"", k + std::strlen(key));
    if (i == std::string::npos) return false;
    size_t j = data.find(data[i], i + 1);
    if (j == std::string::npos) return false;
    *out = data.substr(i + 1, j - i - 1);
    return true;
  };
  xmlDocPtr doc = tree->doc;
  std::string v;
  if (value("version", &v)) {
    // Freed and duplicated with libxml2's own functions, because the document will later free the
    // string itself. A missing version leaves the current one in place.
    xmlFree(const_cast<xmlChar*>(doc->version));
    doc->version = xmlStrdup(X(v));
  }
  // Unlike the version, a missing encoding clears the old value.
  xmlFree(const_cast<xmlChar*>(doc->encoding));
  doc->encoding = value("encoding", &v) ? xmlStrdup(X(v)) : nullptr;
  // In libxml2, -2 means a declaration without a standalone attribute. Any value other than "yes"
  // is stored as 0.
  doc->standalone = value("standalone", &v) ? (v == "yes" ? 1 : 0) : -2;
}

}  // namespace zv::xml::detail

namespace zv::xml {

// Makes creation of a class fail with REGDB_E_CLASSNOTREG, or lifts that again. Repeating a call
// changes nothing.
void FailClass(REFCLSID clsid, bool fail) {
  std::lock_guard<std::mutex> lock(detail::g_failMu);
  auto& v = detail::g_failing;
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (IsEqualGUID(*it, clsid)) {
      if (!fail) v.erase(it);
      // Leaving right after the erase matters, as it invalidates the iterator.
      return;
    }
  }
  if (fail) v.push_back(clsid);
}

}  // namespace zv::xml

namespace zv::com::detail {

void RegisterPlatformClasses() {
  RegisterFunctionDiscovery();
  RegisterFirewall();
  using zv::xml::detail::CreateDocument;
  using zv::xml::detail::DocVersion;
  // The lambda captures nothing, so it names the class id again for the failure check in
  // CreateDocument.
  zv::com::RegisterClass(CLSID_DOMDocument60, [](IUnknown* outer, REFIID riid, void** ppv) {
    return CreateDocument(DocVersion::V60, CLSID_DOMDocument60, outer, riid, ppv);
  });
  zv::com::RegisterClass(CLSID_DOMDocument30, [](IUnknown* outer, REFIID riid, void** ppv) {
    return CreateDocument(DocVersion::V30, CLSID_DOMDocument30, outer, riid, ppv);
  });
  zv::com::RegisterClass(CLSID_DOMDocument, [](IUnknown* outer, REFIID riid, void** ppv) {
    return CreateDocument(DocVersion::Independent, CLSID_DOMDocument, outer, riid, ppv);
  });
  zv::com::RegisterClass(CLSID_MXNamespaceManager60, [](IUnknown* outer, REFIID riid, void** ppv) {
    // Same order of checks as CreateDocument, so a class marked as failing reports that even when
    // aggregation was asked for.
    if (zv::xml::detail::IsFailing(CLSID_MXNamespaceManager60)) return REGDB_E_CLASSNOTREG;
    if (outer) return CLASS_E_NOAGGREGATION;
    return zv::xml::detail::CreateNamespaceManager(riid, ppv);
  });
  zv::com::RegisterProgID(u"Msxml2.DOMDocument.6.0", CLSID_DOMDocument60);
  zv::com::RegisterProgID(u"Msxml2.DOMDocument.3.0", CLSID_DOMDocument30);
  // Both names without a version number lead to the same class, and so to DocVersion::Independent.
  zv::com::RegisterProgID(u"Msxml2.DOMDocument", CLSID_DOMDocument);
  zv::com::RegisterProgID(u"Microsoft.XMLDOM", CLSID_DOMDocument);
  zv::com::RegisterProgID(u"Msxml2.MXNamespaceManager.6.0", CLSID_MXNamespaceManager60);
}

}  // namespace zv::com::detail
