// The Print Schema vocabulary's frame: the namespaces every PrintTicket and
// PrintCapabilities document of the driver uses, the element kinds and which
// kind may stand under which.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pt {

enum class Ns : uint8_t {
  Framework,       // element names (Feature, Option, ...)
  Keywords,        // the public feature, option and parameter names
  SchemaInstance,  // the attribute "type" of typed values
  Schema,          // value types ("integer", "string", "QName", ...)
  Private,         // the driver's own features, options and parameters
};

struct NamespaceRow {
  Ns role;
  const char16_t* uri;
  // Prefix written into text when the document binds none (null: none).
  const char16_t* fallbackPrefix;
};

inline constexpr NamespaceRow kNamespaces[] = {
    {Ns::Framework, u"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework", u"psf"},
    {Ns::Keywords, u"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords", u"psk"},
    {Ns::SchemaInstance, u"http://www.w3.org/2001/XMLSchema-instance", u"xsi"},
    {Ns::Schema, u"http://www.w3.org/2001/XMLSchema", u"xsd"},
    {Ns::Private, u"http://schemas.morvadequel.example/printers/ZvDriver/v_1_0_", nullptr},
};

constexpr const NamespaceRow& NamespaceOf(Ns role) {
  for (const NamespaceRow& r : kNamespaces)
    if (r.role == role) return r;
  return kNamespaces[0];
}
constexpr const char16_t* Uri(Ns role) { return NamespaceOf(role).uri; }

inline constexpr const char16_t* kPsf = Uri(Ns::Framework);
inline constexpr const char16_t* kPsk = Uri(Ns::Keywords);
inline constexpr const char16_t* kXsi = Uri(Ns::SchemaInstance);
inline constexpr const char16_t* kXsd = Uri(Ns::Schema);
inline constexpr const char16_t* kPriv = Uri(Ns::Private);

// Element kinds, by local name.
enum ElementKind : int {
  kKindOther = 0,
  kKindFeature = 1,
  kKindOption = 2,
  kKindParameterDef = 3,
  kKindParameterInit = 4,
  kKindParameterRef = 5,
  kKindPrintCapabilities = 6,
  kKindPrintTicket = 7,
  kKindProperty = 8,
  kKindScoredProperty = 9,
  kKindValue = 10,
};
inline constexpr int kKindCount = 11;

struct ElementKindRow {
  const char16_t* localName;
  ElementKind kind;
};

inline constexpr ElementKindRow kElementKinds[] = {
    {u"Feature", kKindFeature},
    {u"Option", kKindOption},
    {u"ParameterDef", kKindParameterDef},
    {u"ParameterInit", kKindParameterInit},
    {u"ParameterRef", kKindParameterRef},
    {u"PrintCapabilities", kKindPrintCapabilities},
    {u"PrintTicket", kKindPrintTicket},
    {u"Property", kKindProperty},
    {u"ScoredProperty", kKindScoredProperty},
    {u"Value", kKindValue},
};

constexpr uint32_t KindBit(ElementKind k) { return 1u << k; }

// Which child kinds each parent kind allows (indexed by the parent kind).
inline constexpr uint32_t kAllowedChildren[kKindCount] = {
    /* other             */ 0,
    /* Feature           */ KindBit(kKindFeature) | KindBit(kKindOption) | KindBit(kKindProperty),
    /* Option            */ KindBit(kKindScoredProperty) | KindBit(kKindProperty),
    /* ParameterDef      */ KindBit(kKindProperty),
    /* ParameterInit     */ KindBit(kKindValue),
    /* ParameterRef      */ KindBit(kKindOther),
    /* PrintCapabilities */ KindBit(kKindFeature) | KindBit(kKindParameterDef) | KindBit(kKindProperty),
    /* PrintTicket       */ KindBit(kKindFeature) | KindBit(kKindParameterInit) | KindBit(kKindProperty),
    /* Property          */ KindBit(kKindProperty) | KindBit(kKindValue),
    /* ScoredProperty    */ KindBit(kKindParameterRef) | KindBit(kKindProperty) | KindBit(kKindScoredProperty) |
        KindBit(kKindValue),
    /* Value             */ KindBit(kKindOther),
};

}  // namespace pt
