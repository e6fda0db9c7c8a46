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
#include <functional>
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

// The stream read by Decode's rules a page at a time, so that a long job
// never stands in memory decoded whole: onPage is handed the result after
// each EndPage, its items those read since the EndPage before (the first
// page's with the stream header and the session's start), which are
// dropped when it returns; the same result object is handed each time. A
// page is handed on when the next operator, exit or text line begins (or
// the stream ends), so that embedded data after EndPage is read with it.
// Reading stops at the first error, or when onPage returns false. The result
// returned holds the items after the last page, and ok, error and jobs as
// Decode gives them.
Result DecodeEachPage(const uint8_t* data, size_t size, const std::function<bool(const Result&)>& onPage,
                      Mode mode = Mode::kStrict);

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

// --- Images and raster patterns, rebuilt from their blocks ---------------
//
// Each BeginImage or BeginRastPattern with its blocks and end, read from a
// decoded stream and the bytes it was decoded from. The pixel layout comes
// from the colour space of the graphics state (the last SetColorSpace; the
// protocol's eGray at the start of a page), ColorMapping and ColorDepth.
// Blocks are decompressed as their CompressMode says (see raster_decoders.h)
// and their rows, without the padding to 4 bytes, make up the pixels.

struct RasterBlock {
  size_t offset = 0;      // of the ReadImage or ReadRastPattern operator
  int compression = -1;   // CompressMode
  long startLine = 0;
  long height = 0;
  size_t dataOffset = 0;  // of the block's embedded data in the stream
  size_t dataLength = 0;
};

struct Raster {
  bool pattern = false;   // a raster pattern rather than an image
  size_t offset = 0;      // of BeginImage or BeginRastPattern
  int page = 0;           // 1-based page index, 0 outside pages
  int colorSpace = -1;    // 0 eBiLevel, 1 eGray, 2 eRGB
  std::string palette;    // PaletteData of the colour space, empty without one
  int colorDepth = -1;    // ColorDepth: 0 1 bit, 1 4 bits, 2 8 bits
  int colorMapping = -1;  // ColorMapping: 0 direct, 1 indexed
  long width = 0;         // SourceWidth and SourceHeight
  long height = 0;
  long destWidth = 0;     // DestinationSize
  long destHeight = 0;
  // Where the image is drawn: the cursor (the last SetCursor Point of the
  // page) and the page origin (the last SetPageOrigin) when it began, in
  // user units; 0 before the page sets them.
  double x = 0, y = 0;
  double originX = 0, originY = 0;
  long patternId = 0;     // PatternDefineID (patterns)
  int persistence = -1;   // PatternPersistence (patterns)
  std::vector<RasterBlock> blocks;
  size_t rowBytes = 0;    // bytes of one rebuilt row: width x bits per pixel, in whole bytes
  std::vector<uint8_t> pixels;  // the rows, first line first
  bool ok = false;        // every block rebuilt and every line covered
  Error error;            // the first fault otherwise

  // Bits of one pixel: ColorDepth's bits, times 3 for direct eRGB; 0 when
  // a value is unknown.
  int BitsPerPixel() const;
  // Bytes of a row as the uncompressed and run-length modes send it.
  size_t PaddedRowBytes() const { return (rowBytes + 3) / 4 * 4; }
  const uint8_t* Row(size_t line) const { return pixels.data() + line * rowBytes; }
};

struct RasterOptions {
  // The most pixel bytes rebuilt for one image or pattern, and for all of a
  // stream's together; an image or pattern beyond either fails without its
  // pixels.
  size_t maxBytes = size_t{1} << 28;
  size_t maxTotalBytes = size_t{1} << 30;
};

std::vector<Raster> Rasters(const Result& result, const uint8_t* data, size_t size, RasterOptions options = {});
inline std::vector<Raster> Rasters(const Result& result, const std::string& bytes, RasterOptions options = {}) {
  return Rasters(result, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), options);
}

// --- Downloaded soft fonts ---------------------------------------------------
//
// The font header (the data of every ReadFontHeader between BeginFontHeader
// and EndFontHeader, in order) is read as the PCL XL soft-font format
// defines it, numbers high byte first: an 8-byte descriptor, then segments
// of a 2-byte tag and a 32-bit size, ending with the null segment (tag
// 0xFFFF, size 0) exactly at the end of the header. "GT" holds a TrueType
// table directory and its tables, "GC" the galley-character ranges, "BR"
// the bitmap resolution. Characters (the data of ReadChar between BeginChar
// and EndChar) belong to the most recent header of their font name.

struct FontSegment {
  uint16_t tag = 0;       // e.g. 0x4754 "GT"; 0xFFFF the null segment
  size_t offset = 0;      // of the segment's tag, in the header
  std::string data;
};

struct FontTable {
  std::string tag;        // 4 bytes; four zero bytes for a placeholder entry
  uint32_t checksum = 0;
  uint32_t offset = 0;    // from the start of the table directory
  uint32_t length = 0;
  std::string data;
};

struct GalleyRange {
  uint16_t first = 0;
  uint16_t last = 0;
  uint16_t galley = 0;
};

struct SoftChar {
  uint16_t code = 0;
  size_t offset = 0;      // of the ReadChar operator
  std::string record;     // the character data as received
  int format = -1;        // 1 TrueType, 0 bitmap
  int charClass = -1;
  // TrueType characters (class 1 carries the metrics).
  uint16_t glyphId = 0;
  int16_t leftSideBearing = 0;
  uint16_t advanceWidth = 0;
  std::string glyph;      // the glyph data
  // Bitmap characters.
  int16_t left = 0;
  int16_t top = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  std::string bits;       // height rows of (width + 7) / 8 bytes
};

struct SoftFont {
  std::string name;       // FontName
  size_t offset = 0;      // of BeginFontHeader
  int page = 0;           // 1-based page index of BeginFontHeader, 0 outside pages
  int fontFormat = -1;    // FontFormat of BeginFontHeader
  bool hasHeader = false; // false for characters that came without any header
  std::string header;     // the header data
  int headerPieces = 0;   // ReadFontHeader operators
  // Descriptor.
  int headerFormat = -1;
  int orientation = -1;
  int symbolSet = -1;
  int technology = -1;    // 1 TrueType, 254 bitmap
  int variety = -1;
  int characters = -1;    // the number-of-characters field
  std::vector<FontSegment> segments;
  // "GT": the table directory.
  uint32_t sfntVersion = 0;
  uint16_t numTables = 0;
  uint16_t searchRange = 0;
  uint16_t entrySelector = 0;
  uint16_t rangeShift = 0;
  std::vector<FontTable> tables;
  // "GC".
  int galleyFormat = -1;
  int defaultGalley = -1;
  std::vector<GalleyRange> galley;
  // "BR".
  int xResolution = -1;
  int yResolution = -1;
  std::vector<SoftChar> chars;
  bool ok = false;        // header and every character parsed
  Error error;            // the first fault otherwise

  const FontSegment* FindSegment(uint16_t tag) const;
  const FontTable* FindTable(const std::string& tag) const;
  const SoftChar* FindChar(uint16_t code) const;  // the first with that code
};

std::vector<SoftFont> Fonts(const Result& result, const uint8_t* data, size_t size);
inline std::vector<SoftFont> Fonts(const Result& result, const std::string& bytes) {
  return Fonts(result, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// One line per image, raster pattern and soft font: its size, pixel layout,
// compression and blocks, or its name, kind, tables and character codes;
// a part that could not be rebuilt ends its line with "ERROR at <offset>:
// <rule>". Empty for a stream without any.
std::string ContentListing(const std::vector<Raster>& rasters, const std::vector<SoftFont>& fonts);

}  // namespace pxldec

namespace pxldec {

// --- A page drawn as the printer draws it ------------------------------------
//
// The marks of one page at one pixel per user unit (a 600-unit session gives
// 600 dots per inch) as grey levels, 0 black to 255 white, rows top first:
// Rectangle and PaintPath filled with the current brush (a grey level, an
// RGB colour, or a raster pattern repeated from its origin) and stroked with
// the current pen (the same sources; at least one unit wide; black and one
// unit as a page starts), paths of SetCursor, LinePath, LineRelPath,
// BezierPath, BezierRelPath, RectanglePath and CloseSubPath (non-zero or
// even-odd fill), Text with downloaded bitmap fonts (the
// set bits painted with the brush, the cursor moved by the spacing arrays),
// SetClipRectangle, PushGS and PopGS, the source and paint transparency
// modes (white pixels of the source or the pattern not painted), colour
// spaces with palettes. A colour becomes its mean of red, green and blue.
struct PageImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width x height
  uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The page with the 1-based index of the stream (white where nothing is
// drawn); a page of width x height pixels, at most 20000 on a side.
PageImage DrawPage(const Result& result, const uint8_t* data, size_t size, int page, int width, int height);
inline PageImage DrawPage(const Result& result, const std::string& bytes, int page, int width, int height) {
  return DrawPage(result, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), page, width, height);
}

}  // namespace pxldec
