// A reader of PCL XL job streams (binary binding, low byte first) for tests
// and listings: the text framing around the stream (PJL and device command
// lines, the universal exit, several jobs in one stream), every data type,
// array, attribute and operator, and the embedded data after the operators
// that carry it.
//
// Strict mode checks a stream against the operators, attributes and data
// types this driver writes: each operator carries exactly the attributes of
// its row, in order, with their types; session, data source, page, image,
// raster pattern, font header and character nest properly; image and
// pattern blocks cover their lines in order. Lenient mode reads any stream
// of the protocol whose data types it knows by size, naming what it knows.
//
// Decoding stops at the first error, which names its byte offset and the
// rule broken. Time and memory are linear in the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pxldec {

enum class Mode { kStrict, kLenient };

// One attribute value as read.
struct Attribute {
  uint16_t id = 0;
  uint8_t type = 0;       // the data-type tag
  size_t offset = 0;      // of the value's tag
  std::vector<double> values;  // scalars, pairs, boxes and array elements in order
  std::string bytes;           // the elements of a ubyte array, as bytes
  bool IsArray() const { return type >= 0xC8 && type <= 0xCD; }
};

struct Item {
  enum class Kind { kText, kExit, kStreamHeader, kOperator };
  Kind kind = Kind::kOperator;
  size_t offset = 0;      // first byte (of the first attribute for an operator)
  uint8_t op = 0;         // operators: the operator byte
  std::string text;       // text lines and the stream header, without the line end
  std::vector<Attribute> attributes;
  bool hasData = false;   // embedded data followed
  size_t dataOffset = 0;
  size_t dataLength = 0;

  const Attribute* Find(uint16_t id) const;
  // The first value of an attribute, or fallback when it is absent.
  double Value(uint16_t id, double fallback = -1) const;
};

struct Error {
  size_t offset = 0;
  std::string rule;
};

struct PageSummary {
  int index = 0;          // 1-based, over the whole stream
  int job = 0;            // 1-based stream-header count
  size_t offset = 0;      // of BeginPage
  std::string media;      // MediaSize (name, code or custom size), "-" when absent
  int orientation = -1;
  int source = -1;
  std::string sides;      // "simplex", "duplex <mode>" or "duplex <mode> front"
  int copies = -1;        // PageCopies, -1 when absent
  int operators = 0;      // between BeginPage and EndPage
};

struct Result {
  std::vector<Item> items;
  bool ok = true;
  Error error;
  int jobs = 0;  // stream headers read
};

Result Decode(const uint8_t* data, size_t size, Mode mode = Mode::kStrict);
inline Result Decode(const std::string& bytes, Mode mode = Mode::kStrict) {
  return Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), mode);
}

// Names of the operators and attributes this reader knows; null for others.
const char* OperatorName(uint8_t op);
const char* AttributeName(uint16_t id);

// One line per item: text lines as "TEXT <line>", the exit as "UEL", the
// stream header as "HEADER <line>", operators as their name followed by
// each attribute as Name=value (enumerations by name) and, when embedded
// data followed, "[data N]". A failed decode ends with "ERROR at <offset>:
// <rule>".
std::string Listing(const Result& result);

// The pages of a decoded stream and their text form (one line per page).
std::vector<PageSummary> Pages(const Result& result);
std::string PageListing(const Result& result);

}  // namespace pxldec
