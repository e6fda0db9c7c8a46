// The judge of produced PrintTicket and PrintCapabilities documents, reading
// them with libxml2 directly (no platform DOM): well-formed; root
// psf:PrintCapabilities or psf:PrintTicket; every element in the framework
// namespace; every name attribute a declared QName in the keywords or the
// private namespace (a Property also in the framework namespace); every xsi:type a QName in the XML Schema namespace; the
// structure rule at every element. Answers "" or the first fault found.
#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <map>
#include <set>
#include <string>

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

inline std::string ResolveQName(xmlDocPtr doc, xmlNodePtr at, const std::string& q, std::string* uri) {
  size_t colon = q.find(':');
  std::string prefix = colon == std::string::npos ? "" : q.substr(0, colon);
  xmlNsPtr ns = xmlSearchNs(doc, at, prefix.empty() ? nullptr : reinterpret_cast<const xmlChar*>(prefix.c_str()));
  if (!ns) return "undeclared prefix in \"" + q + "\"";
  *uri = Str(ns->href);
  return "";
}

inline std::string CheckElement(xmlDocPtr doc, xmlNodePtr e, int depth) {
  if (depth > 64) return "too deep";
  const std::string local = Str(e->name);
  if (!e->ns || Str(e->ns->href) != kPsf) return "element " + local + " not in the framework namespace";
  for (xmlAttrPtr a = e->properties; a; a = a->next) {
    const std::string an = Str(a->name);
    xmlChar* v = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a));
    const std::string value = Str(v);
    xmlFree(v);
    std::string uri;
    if (an == "name" && !a->ns) {
      std::string f = ResolveQName(doc, e, value, &uri);
      if (!f.empty()) return f;
      bool priv = uri.size() >= sizeof kPrivSuffix - 1 &&
                  uri.compare(uri.size() - (sizeof kPrivSuffix - 1), std::string::npos, kPrivSuffix) == 0;
      // The framework's own properties (DataType, MaxValue, ...) are named in
      // the framework namespace.
      bool framework = uri == kPsf && local == "Property";
      if (uri != kPsk && !priv && !framework) return "name " + value + " in namespace " + uri;
    } else if (an == "type" && a->ns && Str(a->ns->href) == kXsi) {
      std::string f = ResolveQName(doc, e, value, &uri);
      if (!f.empty()) return f;
      if (uri != kXsd) return "type " + value + " not an XML Schema type";
    }
  }
  const auto& allowed = Structure().at(KindName(e->name) == "*" ? "Value" : local);
  for (xmlNodePtr c = e->children; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    if (KindName(e->name) == "*" || !allowed.count(KindName(c->name)))
      return Str(c->name) + " under " + local;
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

}  // namespace ptjudge
