// The judge of produced PrintTicket and PrintCapabilities documents, reading
// them with libxml2 directly (no platform DOM): well-formed; root
// psf:PrintCapabilities or psf:PrintTicket; every element in the framework
// namespace; every name attribute a declared QName in the keywords or the
// private namespace (a Property also in the framework namespace); every xsi:type a QName in the XML Schema namespace; the
// structure rule at every element. Answers "" or the first fault found.
#pragma once

#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace ptjudge {

inline const char kPsf[] = "http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework";
inline const char kPsk[] = "http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords";
inline const char kXsi[] = "http://www.w3.org/2001/XMLSchema-instance";
inline const char kXsd[] = "http://www.w3.org/2001/XMLSchema";
inline const char kPrivSuffix[] = "/printers/ZvDriver/v_1_0_";

// Allowed children per parent; "*" stands for a name that is none of the kinds.
inline const std::map<std::string, std::set<std::string>>& Structure() {
  static const std::map<std::string, std::set<std::string>> rule = {
      {"Feature", {"Feature", "Option", "Property"}},
      {"Option", {"ScoredProperty", "Property"}},
      {"ParameterDef", {"Property"}},
      {"ParameterInit", {"Value"}},
      {"ParameterRef", {"*"}},
      {"PrintCapabilities", {"Feature", "ParameterDef", "Property"}},
      {"PrintTicket", {"Feature", "ParameterInit", "Property"}},
      {"Property", {"Property", "Value"}},
      {"ScoredProperty", {"ParameterRef", "Property", "ScoredProperty", "Value"}},
      {"Value", {"*"}},
  };
  return rule;
}

inline std::string KindName(const xmlChar* local) {
  std::string n = reinterpret_cast<const char*>(local);
  return Structure().count(n) ? n : "*";
}

inline std::string Str(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : ""; }

// The element kinds of the structure rule (kAny: a name that is none of
// them) and, per kind, the kinds its element children may be.
enum Kind : unsigned { kFeature, kOption, kParameterDef, kParameterInit, kParameterRef, kPrintCapabilities,
                       kPrintTicket, kProperty, kScoredProperty, kValue, kAny };
inline Kind KindOf(const xmlChar* local) {
  static constexpr const char* kNames[] = {"Feature",         "Option",      "ParameterDef", "ParameterInit",
                                           "ParameterRef",    "PrintCapabilities", "PrintTicket", "Property",
                                           "ScoredProperty",  "Value"};
  for (unsigned k = 0; k < kAny; ++k)
    if (xmlStrEqual(local, reinterpret_cast<const xmlChar*>(kNames[k]))) return static_cast<Kind>(k);
  return kAny;
}
// The Structure() table as masks of kinds, for the walk.
inline unsigned AllowedMask(Kind parent) {
  static const unsigned* masks = [] {
    static unsigned m[kAny + 1] = {};
    for (const auto& [name, children] : Structure()) {
      const Kind k = KindOf(reinterpret_cast<const xmlChar*>(name.c_str()));
      for (const std::string& c : children)
        m[k] |= 1u << (c == "*" ? kAny : KindOf(reinterpret_cast<const xmlChar*>(c.c_str())));
    }
    // A name that is none of the kinds follows the rule of a Value.
    m[kAny] = m[kValue];
    return m;
  }();
  return masks[parent];
}

inline bool SameText(const xmlChar* a, const char* b) { return xmlStrEqual(a, reinterpret_cast<const xmlChar*>(b)); }

// An attribute's text as xmlNodeGetContent gives it: in place when it is
// one text node (the usual case), else joined into *pJoined.
inline std::string_view AttrText(xmlAttrPtr a, std::string* pJoined) {
  const xmlNodePtr t = a->children;
  if (t && !t->next && t->type == XML_TEXT_NODE) return t->content ? reinterpret_cast<const char*>(t->content) : "";
  xmlChar* v = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a));
  *pJoined = Str(v);
  xmlFree(v);
  return *pJoined;
}

// The URI a QName's prefix is bound to at an element, as xmlSearchNs finds
// it; false when the prefix is not declared there.
inline bool QNameUri(xmlDocPtr doc, xmlNodePtr at, std::string_view q, std::string_view* uri) {
  const size_t colon = q.find(':');
  const std::string prefix(colon == std::string_view::npos ? std::string_view() : q.substr(0, colon));
  xmlNsPtr ns = xmlSearchNs(doc, at, prefix.empty() ? nullptr : reinterpret_cast<const xmlChar*>(prefix.c_str()));
  if (!ns) return false;
  *uri = ns->href ? reinterpret_cast<const char*>(ns->href) : "";
  return true;
}

inline std::string CheckElement(xmlDocPtr doc, xmlNodePtr e, int depth) {
  if (depth > 64) return "too deep";
  if (!e->ns || !SameText(e->ns->href, kPsf)) return "element " + Str(e->name) + " not in the framework namespace";
  for (xmlAttrPtr a = e->properties; a; a = a->next) {
    const bool bName = !a->ns && SameText(a->name, "name");
    const bool bType = !bName && a->ns && SameText(a->name, "type") && SameText(a->ns->href, kXsi);
    if (!bName && !bType) continue;
    std::string joined;
    const std::string_view value = AttrText(a, &joined);
    std::string_view uri;
    if (!QNameUri(doc, e, value, &uri)) return "undeclared prefix in \"" + std::string(value) + "\"";
    if (bName) {
      constexpr std::string_view kSuffix(kPrivSuffix, sizeof kPrivSuffix - 1);
      bool priv = uri.size() >= kSuffix.size() && uri.substr(uri.size() - kSuffix.size()) == kSuffix;
      // The framework's own properties (DataType, MaxValue, ...) are named in
      // the framework namespace.
      bool framework = uri == kPsf && SameText(e->name, "Property");
      if (uri != kPsk && !priv && !framework)
        return "name " + std::string(value) + " in namespace " + std::string(uri);
    } else if (uri != kXsd) {
      return "type " + std::string(value) + " not an XML Schema type";
    }
  }
  const Kind kind = KindOf(e->name);
  const unsigned allowed = AllowedMask(kind);
  for (xmlNodePtr c = e->children; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    if (kind == kAny || !(allowed & (1u << KindOf(c->name)))) return Str(c->name) + " under " + Str(e->name);
    std::string f = CheckElement(doc, c, depth + 1);
    if (!f.empty()) return f;
  }
  return "";
}

inline std::string Judge(const std::string& xml) {
  xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "judged.xml", nullptr,
                               XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) return "not well-formed";
  std::string fault;
  xmlNodePtr root = xmlDocGetRootElement(doc);
  const std::string rn = root ? Str(root->name) : "";
  if (!root || !root->ns || Str(root->ns->href) != kPsf || (rn != "PrintCapabilities" && rn != "PrintTicket"))
    fault = "root is not psf:PrintCapabilities or psf:PrintTicket";
  else
    fault = CheckElement(doc, root, 1);
  xmlFreeDoc(doc);
  return fault;
}

// UTF-16 text as UTF-8, an unpaired surrogate as U+FFFD (as the platform's
// conversion writes it). libxml2's converter does the work; a text it
// refuses (an unpaired surrogate) is converted here, unit by unit.
inline std::string Utf8Of(std::u16string_view text) {
  std::string out;
  if (text.empty()) return out;
  if (xmlCharEncodingHandlerPtr h = xmlGetCharEncodingHandler(XML_CHAR_ENCODING_UTF16LE); h && h->input) {
    out.resize(text.size() * 3);
    int outLen = static_cast<int>(out.size());
    int inLen = static_cast<int>(text.size() * 2);
    if (text.size() <= (1u << 28) &&
        h->input(reinterpret_cast<unsigned char*>(out.data()), &outLen,
                 reinterpret_cast<const unsigned char*>(text.data()), &inLen) >= 0 &&
        static_cast<size_t>(inLen) == text.size() * 2) {
      out.resize(static_cast<size_t>(outLen));
      // The converter writes an unpaired low surrogate as its own three
      // bytes (ED B0..BF xx), where the platform writes U+FFFD.
      bool bSurrogate = false;
      for (const char* p = static_cast<const char*>(std::memchr(out.data(), 0xED, out.size())); p && !bSurrogate;
           p = static_cast<const char*>(std::memchr(p + 1, 0xED, out.size() - static_cast<size_t>(p + 1 - out.data()))))
        bSurrogate = p + 1 < out.data() + out.size() && (static_cast<unsigned char>(p[1]) & 0xE0) == 0xA0;
      if (!bSurrogate) return out;
    }
    out.clear();
  }
  auto put = [&out](uint32_t c) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  };
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDFFF) {
      if (c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        ++i;
      } else {
        c = 0xFFFD;
      }
    }
    put(c);
  }
  return out;
}

// The same judgement of a document's UTF-16 text.
inline std::string Judge(std::u16string_view xml) { return Judge(Utf8Of(xml)); }

}  // namespace ptjudge
