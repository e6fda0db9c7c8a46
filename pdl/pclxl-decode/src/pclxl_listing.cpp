// Text forms of a decoded stream: one line per item, and the page summary.
#include <climits>
#include <cstdio>
#include <string>

#include "pdl/pclxl_decode/pclxl_decoder.h"

namespace pxldec {

namespace {

// Ties an attribute id to the names of its values. The position in the list is the value itself,
// so a name can only be added at the end or where its number falls: an insertion shifts the names
// after it.
struct EnumNames {
  uint8_t id;
  std::initializer_list<const char*> names;  // by value from 0
};

const EnumNames kEnums[] = {
    {0x86, {"eInch", "eMillimeter", "eTenthsOfAMillimeter"}},
    {0x30, {"eInch", "eMillimeter", "eTenthsOfAMillimeter"}},
    {0x82, {"eBinaryHighByteFirst", "eBinaryLowByteFirst"}},
    {0x88, {"eDefaultDataSource"}},
    {0x8F, {"eNoReporting", "eBackChannel", "eErrorPage", "eBackChAndErrPage", "eNWBackChannel", "eNWErrorPage",
            "eNWBackChAndErrPage"}},
    {0x28, {"ePortraitOrientation", "eLandscapeOrientation", "eReversePortrait", "eReverseLandscape"}},
    {0x03, {"eBiLevel", "eGray", "eRGB"}},
    {0x46, {"eNonZeroWinding", "eEvenOdd"}},
    {0x54, {"eNonZeroWinding", "eEvenOdd"}},
    {0x47, {"eButtCap", "eRoundCap", "eSquareCap", "eTriangleCap"}},
    {0x48, {"eMiterJoin", "eRoundJoin", "eBevelJoin", "eNoJoin"}},
    {0x2D, {"eOpaque", "eTransparent"}},
    {0x34, {"eSimplexFrontSide"}},
    {0x35, {"eDuplexHorizontalBinding", "eDuplexVerticalBinding"}},
    {0x36, {"eFrontMediaSide", "eBackMediaSide"}},
    {0x53, {"eInterior", "eExterior"}},
    {0x62, {"e1Bit", "e4Bit", "e8Bit"}},
    {0x64, {"eDirectPixel", "eIndexedPixel"}},
    {0x65, {"eNoCompression", "eRLECompression", "eJPEGCompression", "eDeltaRowCompression"}},
    {0x68, {"eTempPattern", "ePagePattern", "eSessionPattern"}},
    {0x50, {"eUByte", "eSByte", "eUInt16", "eSInt16"}},
};

// Gives null for an id without a list and for a value past the end of its list, so that ValueText
// can fall back to the plain number. For id 0x28, value 2 gives "eReversePortrait" and value 4
// gives null.
const char* EnumName(uint16_t id, double value) {
  // Enumerations are small whole numbers; anything else (NaN included) has no name.
  if (!(value >= 0 && value < 256) || value != static_cast<double>(static_cast<long>(value))) return nullptr;
  for (const EnumNames& e : kEnums) {
    if (e.id != id) continue;
    const size_t v = static_cast<size_t>(value);
    if (v >= e.names.size()) return nullptr;
    return *(e.names.begin() + v);
  }
  return nullptr;
}

// Whole numbers print without a decimal point or exponent: 3.0 gives "3", 0.5 gives "0.5", and
// 1e15, just outside the range, gives "1e+15".
std::string Number(double v) {
  char sz[64];
  // The range test comes first: converting a value outside it (or NaN) to an
  // integer is undefined.
  if (v > -1e15 && v < 1e15 && v == static_cast<double>(static_cast<long long>(v)))
    std::snprintf(sz, sizeof(sz), "%lld", static_cast<long long>(v));
  else
    std::snprintf(sz, sizeof(sz), "%g", v);
  return sz;
}

// The forms are tried in order: quoted text, bracketed list, single value by name or number, then
// a tuple in parentheses such as "(600,600)".
std::string ValueText(const Attribute& a) {
  if (a.type == 0xC8) {
    // One control character, non-ASCII byte or quote rejects the text form for the whole value.
    // The quote is excluded because nothing is escaped between the quotes.
    bool printable = !a.bytes.empty();
    for (unsigned char c : a.bytes)
      if (c < 0x20 || c > 0x7E || c == '"') printable = false;
    if (printable) return "\"" + a.bytes + "\"";
  }
  if (a.IsArray()) {
    std::string s = "[";
    // At most 32 elements are written. An array of 40 shows the first 32, then " ...(40)", which
    // is the full count and not the number left out.
    const size_t shown = a.values.size() < 32 ? a.values.size() : 32;
    for (size_t i = 0; i < shown; ++i) s += (i ? " " : "") + Number(a.values[i]);
    if (shown < a.values.size()) s += " ...(" + std::to_string(a.values.size()) + ")";
    return s + "]";
  }
  if (a.values.size() == 1) {
    if (const char* name = EnumName(a.id, a.values[0])) return name;
    return Number(a.values[0]);
  }
  std::string s = "(";
  for (size_t i = 0; i < a.values.size(); ++i) s += (i ? "," : "") + Number(a.values[i]);
  return s + ")";
}

std::string HexName(const char* prefix, unsigned v) {
  char sz[32];
  std::snprintf(sz, sizeof(sz), "%s0x%02X", prefix, v);
  return sz;
}

}  // namespace

// The items come out in stream order and the error last, so everything decoded before a failure
// stays readable.
std::string Listing(const Result& result) {
  std::string out;
  for (const Item& item : result.items) {
    switch (item.kind) {
      case Item::Kind::kText:
        out += "TEXT " + item.text + "\n";
        break;
      case Item::Kind::kExit:
        out += "UEL\n";
        break;
      case Item::Kind::kStreamHeader:
        out += "HEADER " + item.text + "\n";
        break;
      case Item::Kind::kOperator: {
        const char* name = OperatorName(item.op);
        // Without a name the code itself is printed, at least two hex digits wide: 0x05 becomes
        // "Op_0x05".
        out += name ? name : HexName("Op_", item.op);
        for (const Attribute& a : item.attributes) {
          const char* attr = AttributeName(a.id);
          out += " " + (attr ? std::string(attr) : HexName("Attr_", a.id)) + "=" + ValueText(a);
        }
        if (item.hasData) out += " [data " + std::to_string(item.dataLength) + "]";
        out += "\n";
        break;
      }
    }
  }
  if (!result.ok) out += "ERROR at " + std::to_string(result.error.offset) + ": " + result.error.rule + "\n";
  return out;
}

// An attribute value as a page-summary number: values outside the int range
// (a stream can carry any 32-bit or real value) are clamped, NaN gives 0.
int SummaryInt(double v) {
  // NaN is the one value unequal to itself. It must be caught first, since it fails both range
  // tests below and would reach the cast, which is undefined for it.
  if (!(v == v)) return 0;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(v);
}

// One pass with a single open page: operator 0x43 adds a summary and opens it, 0x44 fills in the
// copies and closes it, and operators between them are counted. Operators outside a page are
// ignored.
std::vector<PageSummary> Pages(const Result& result) {
  std::vector<PageSummary> pages;
  bool inPage = false;
  int job = 0;
  for (const Item& item : result.items) {
    // Pages take the number of headers seen so far, so a page before the first header belongs to
    // job 0.
    if (item.kind == Item::Kind::kStreamHeader) ++job;
    if (item.kind != Item::Kind::kOperator) continue;
    if (item.op == 0x43) {
      PageSummary p;
      // Taken before the push, so the first page gets index 1.
      p.index = static_cast<int>(pages.size()) + 1;
      p.job = job;
      p.offset = item.offset;
      p.orientation = SummaryInt(item.Value(0x28));
      p.source = SummaryInt(item.Value(0x26));
      if (const Attribute* size = item.Find(0x25)) p.media = ValueText(*size);
      else if (const Attribute* custom = item.Find(0x2F)) p.media = "custom " + ValueText(*custom);
      else p.media = "-";
      if (item.Find(0x34)) {
        p.sides = "simplex";
      } else {
        p.sides = "duplex " + Number(item.Value(0x35));
        if (item.Find(0x36)) p.sides += " front";
      }
      pages.push_back(p);
      // The flag may already be set here: a second 0x43 without a 0x44 simply starts the next
      // page, and the earlier one never gets its copies filled in.
      inPage = true;
    } else if (item.op == 0x44 && inPage) {
      pages.back().copies = SummaryInt(item.Value(0x31));
      inPage = false;
    } else if (inPage) {
      // Neither the opening nor the closing operator of the page reaches this count.
      ++pages.back().operators;
    }
  }
  return pages;
}

std::string PageListing(const Result& result) {
  std::string out;
  for (const PageSummary& p : Pages(result)) {
    // A negative copies count is shown as "-".
    out += "page " + std::to_string(p.index) + " job " + std::to_string(p.job) + " media " + p.media +
           " orientation " + std::to_string(p.orientation) + " source " + std::to_string(p.source) + " " + p.sides +
           " operators " + std::to_string(p.operators) + " copies " +
           (p.copies < 0 ? std::string("-") : std::to_string(p.copies)) + "\n";
  }
  if (!result.ok) out += "ERROR at " + std::to_string(result.error.offset) + ": " + result.error.rule + "\n";
  return out;
}

}  // namespace pxldec
