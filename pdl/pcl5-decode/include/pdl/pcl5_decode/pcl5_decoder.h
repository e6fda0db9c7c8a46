// A reader of PCL 5 job streams with their HP-GL/2 parts, for tests and
// listings: the text framing around the stream (PJL lines, the universal
// exit, several jobs in one stream, "!R!" ... "EXIT;" command blocks),
// parameterised escapes single and combined, two-character escapes, the
// context switches into and out of HP-GL/2, form feeds, text bytes by the
// text parsing method in force, and the data that data-carrying escapes
// bring: raster rows, user-defined patterns, image-data configuration,
// driver configuration, soft-font headers and characters.
//
// Strict mode checks a stream against the commands this driver writes:
// every escape and HP-GL/2 mnemonic is known, every data count lies within
// the bytes left and equals what its content needs, raster transfers lie
// inside raster graphics, HP-GL/2 commands inside HP-GL/2 context and PCL
// escapes outside it, polygon mode nests, characters come for a font whose
// header came first, every "!R!" block is closed, PE numbers stay below
// 2^30. Lenient mode reads any stream of the language that is well formed,
// naming what it knows (other writers' escapes are listed as they are).
//
// Decoding stops at the first error, which names its byte offset and the
// rule broken. Time and memory are linear in the input; rasters and pages
// have size limits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pcl5dec {

enum class Mode { kStrict, kLenient };

// One point of a PE command: its flags and its coordinates as encoded
// (relative unless absolute), already divided by 2^fractional bits.
struct PePoint {
  bool penUp = false;
  bool absolute = false;
  double x = 0, y = 0;
};

struct Item {
  enum class Kind {
    kUel,       // ESC%-12345X
    kPjl,       // a PJL line, text without the line end
    kBlock,     // a "!R!" ... "EXIT;" block: commands without the ';'
    kEscape,    // one parameter of a parameterised escape
    kTwoChar,   // ESC and one character (E, 9, Y, Z, =)
    kFormFeed,  // page end
    kText,      // printable text bytes (dataLength bytes, chars characters)
    kControl,   // CR, LF, BS, HT, SI, SO
    kHpgl,      // an HP-GL/2 command
  };
  Kind kind = Kind::kEscape;
  size_t offset = 0;  // first byte (of ESC for the first parameter of an escape)
  // Escapes: the group ("&l", "*c", "(s", "(", "%"), the upper-case
  // terminator and the value as written; combined when it continued the
  // escape before it (that one ended in a lower-case letter).
  std::string group;
  char terminator = 0;
  bool combined = false;
  std::string valueText;
  double value = 0;
  bool hasValue = false;
  // Data that followed (escapes ending in W, ESC&p#X, text and labels).
  bool hasData = false;
  size_t dataOffset = 0;
  size_t dataLength = 0;
  int chars = 0;  // text: characters by the parsing method
  // PJL lines, block commands joined by "; ", the two-character escape's
  // character, HP-GL/2 label text (LB) or the terminator DT defines.
  std::string text;
  std::vector<std::string> commands;  // blocks: each command, trimmed
  // HP-GL/2.
  std::string mnemonic;  // upper case
  std::vector<double> params;
  std::vector<PePoint> pe;
  bool sevenBit = false;  // PE: the 7-bit flag came
  int pen = -1;           // PE: the pen a ':' flag selected

  // The escape's name in the command table, or null.
  const char* Name() const;
  // ESC followed by group, value and terminator: "ESC&l2X".
  std::string EscapeText() const;
};

struct Error {
  size_t offset = 0;
  std::string rule;
};

// A user-defined pattern (ESC*c#W) as received.
struct Pattern {
  size_t offset = 0;  // of the escape
  int page = 0;
  long id = -1;       // the pattern id (ESC*c#G) in force
  int format = -1;
  int bits = -1;      // pixel encoding
  int width = 0, height = 0;
  int xResolution = 0, yResolution = 0;
  size_t rowBytes = 0;
  bool direct = false;  // three components a pixel (direct image-data configuration)
  std::string data;     // the pattern's rows, first row first
};

// A soft-font character as received, continuation blocks joined.
struct SoftChar {
  long code = 0;
  size_t offset = 0;  // of the first block's escape
  int format = -1;    // 4 bitmap, 15 TrueType
  int charClass = -1;
  int blocks = 0;
  std::string record;  // descriptor and data, without the continuation bytes
  // Bitmap characters.
  int left = 0, top = 0;
  int width = 0, height = 0;
  std::string bits;  // height rows of (width + 7) / 8 bytes, 1 = black
  // TrueType characters.
  int glyphId = -1;
  std::string glyph;
};

struct FontSegment {
  uint16_t tag = 0;  // two letters high byte first; 0xFFFF the null segment
  size_t offset = 0; // in the header
  std::string data;
};

struct FontTable {
  std::string tag;
  uint32_t checksum = 0, offset = 0, length = 0;
};

struct SoftFont {
  long id = -1;        // the font ID
  size_t offset = 0;   // of the header escape
  int page = 0;
  std::string header;  // as received
  int headerFormat = -1;
  int fontType = -1;
  int symbolSet = -1;
  int technology = -1;  // 254 bitmap, 1 TrueType
  int spacing = -1;
  std::string name;
  std::vector<FontSegment> segments;
  int xResolution = -1, yResolution = -1;  // "BR"
  uint32_t sfntVersion = 0;                 // "GT"
  uint16_t numTables = 0;
  std::vector<FontTable> tables;
  std::vector<SoftChar> chars;
  bool deleted = false;

  const FontSegment* FindSegment(uint16_t tag) const;
  const SoftChar* FindChar(long code) const;  // the last with that code
};

// One raster graphic, ESC*r#A to its end, rebuilt.
struct Raster {
  size_t offset = 0;  // of the start escape
  size_t item = 0;    // index of the start escape in the items
  int page = 0;
  int startMode = 0;
  int resolution = 75;  // ESC*t#R
  long width = 0;       // pixels of a row (source raster width, or the widest row)
  long height = 0;      // rows received, with the y offsets
  long destWidth = 0, destHeight = 0;  // decipoints, 0 when not set
  bool scaled = false;                 // started in a scaling mode with a destination size
  int planes = 1;                      // bit planes a row (by-plane encodings)
  int bitsPerPixel = 1;                // by pixel: bits of a pixel in a row
  int encoding = -1;                   // image-data pixel encoding, -1 none (monochrome)
  int colorSpace = 0;
  std::vector<int> compressions;       // the methods its rows used
  int transfers = 0;
  size_t rowBytes = 0;                 // bytes of a rebuilt row (all planes together)
  std::vector<uint8_t> rows;           // height x rowBytes, missing bytes zero
  // The palette in force at the start: RGB bytes of each entry.
  std::vector<uint8_t> palette;
};

struct PageSummary {
  int index = 0;   // 1-based over the stream
  int job = 0;     // UEL-delimited job, 1-based
  size_t offset = 0;
  size_t firstItem = 0, endItem = 0;  // the page's items
  int pageSize = -1;     // ESC&l#A
  int orientation = -1;  // ESC&l#O
  int source = -1;       // ESC&l#H
  int duplex = -1;       // ESC&l#S
  int copies = -1;       // ESC&l#X
  int units = -1;        // ESC&u#D
  int topMargin = -1;    // ESC&l#E in lines; -1: the printer's default of half an inch
  int escapes = 0;
  int hpgl = 0;
  int rasters = 0;
  int fills = 0;         // rectangle fills
  int patterns = 0;
  int textBytes = 0;
  int fontHeaders = 0;
  int chars = 0;
  int blocks = 0;        // "!R!" blocks
  bool ended = false;    // by a form feed
};

struct Limits {
  size_t maxRasterBytes = size_t{1} << 28;  // one raster's rebuilt rows
  size_t maxTotalRasterBytes = size_t{1} << 30;  // a stream's, or a page's by DecodeEachPage
  long maxRasterWidth = 65535;
  long maxRasterRows = 65535 * 4;
};

struct Result {
  std::vector<Item> items;
  bool ok = true;
  Error error;
  int jobs = 0;  // universal exits that began a job
  std::vector<Raster> rasters;
  std::vector<Pattern> patterns;
  std::vector<SoftFont> fonts;
  std::vector<PageSummary> pages;  // a page ended by a form feed, and a last one with marks
  int resolution = 0;              // PJL RESOLUTION, else the units of measure, else 0
};

Result Decode(const uint8_t* data, size_t size, Mode mode = Mode::kStrict, Limits limits = {});
inline Result Decode(const std::string& bytes, Mode mode = Mode::kStrict, Limits limits = {}) {
  return Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), mode, limits);
}

// The stream read by Decode's rules a page at a time, so that a long job
// never stands in memory decoded whole. onPage is handed the result as each
// page ends: `pages` holds that page alone, `items` and `rasters` what was
// read since the page before (the page's first and end items index them),
// `fonts` and `patterns` everything so far (a job may use them on any later
// page), `resolution` the one known so far. The items and rasters are
// dropped when onPage returns; the same result object is handed each time.
// Reading stops at the first error, or when onPage returns false. The result
// returned holds what came after the last page, the fonts and patterns, and
// ok and error as Decode gives them.
Result DecodeEachPage(const uint8_t* data, size_t size, const std::function<bool(const Result&)>& onPage,
                      Mode mode = Mode::kStrict, Limits limits = {});

// The PE number encodings: 8-bit base 64 (non-final bytes 63-126, final
// byte 191-254) and 7-bit base 32 (63-94, 95-126), the sign in the low bit.
std::string EncodePe(long value, bool sevenBit = false);

// One line per item: "UEL", "PJL <line>", "!R! <command>; <command>",
// escapes as "ESC&l2X" with "+" before a combined parameter, their name and
// " [data N]", "ESC E", "FF", "TEXT <n> bytes", control bytes by name,
// HP-GL/2 commands as the mnemonic and its parameters ("PA100,200",
// "PE <100,200 =0,0" for PE, "LB \"text\""). A failed decode ends with
// "ERROR at <offset>: <rule>".
std::string Listing(const Result& result);

// One line per page: "page N: set-up and counts".
std::string PageListing(const Result& result);
// The set-up and counts of a page, as PageListing writes them after "page N: ".
std::string PageSetUp(const PageSummary& page);

// One line per raster, pattern and soft font, rebuilt.
std::string ContentListing(const Result& result);

// --- Page bitmaps ------------------------------------------------------------
//
// Each page drawn into a white RGB bitmap at the job resolution: the paper
// as a printer prints it, or the picture frame (the view): rectangle area
// fills with shading, cross-hatch and user-defined patterns, HP-GL/2
// strokes and fills, raster images at the cursor (scaled ones at their
// destination size), the ROP3 and transparency modes, colour through the
// image-data configuration and palettes, and PCL text: bitmap soft fonts
// from their characters' bitmaps, TrueType soft fonts by FreeType from a
// font rebuilt out of the GT tables and format 15 glyphs, resident fonts
// in a stand-in Liberation face by pitch, height, weight and posture
// (noted in the page's notes), and HP-GL/2 labels in such a face along
// their direction.

struct PageBitmap {
  int index = 0;
  long width = 0, height = 0;
  int resolution = 300;
  bool colour = false;            // something not grey was drawn
  std::vector<uint8_t> rgb;       // top row first, 3 bytes a pixel
  std::vector<std::string> notes; // text drawn in a stand-in face, one line a run
  size_t streamOffset = 0;        // of the page's last item: the stream before it is read and drawn
  double Inked() const;           // share of pixels that are not white, 0 to 1
  const uint8_t* Pixel(long x, long y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

struct RenderOptions {
  // kPaper: the whole paper of the page's size and orientation (letter when
  // the job names none), the PCL origin where a printer puts it: on the
  // logical page's left edge (a quarter of an inch in from the paper's on
  // upright inch-sized paper, 71 dots at 300 dpi on metric paper; a fifth
  // of an inch and 59 dots turned) and on the top margin (half an inch
  // down unless the job sets it; a page size, orientation or page length
  // command puts it back). kFrame: the picture frame the job sets up (the
  // logical page from the origin when it sets none), the surface the
  // driver drew on, pixel for pixel.
  enum class View { kPaper, kFrame };
  View view = View::kPaper;
  int resolution = 0;  // 0: the job's (PJL, units of measure or raster resolution; 300 without)
  size_t maxPagePixels = size_t{300} << 20;
};

// The pages of a decoded stream one after the other, each handed to onPage
// as it is drawn and freed when onPage returns, so that a long job never
// stands in memory drawn whole. False (with the reason) when the stream did
// not decode or a page is beyond the size limit; false with *why left as it
// is when onPage returned false (it stops the drawing).
bool RenderEachPage(const Result& result, const uint8_t* data, size_t size,
                    const std::function<bool(PageBitmap&)>& onPage, std::string* why, RenderOptions options = {});
inline bool RenderEachPage(const Result& result, const std::string& bytes,
                           const std::function<bool(PageBitmap&)>& onPage, std::string* why,
                           RenderOptions options = {}) {
  return RenderEachPage(result, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), onPage, why, options);
}

// The stream decoded and drawn a page at a time (DecodeEachPage), each page
// handed to onPage as it is drawn and freed when onPage returns: neither the
// decoded stream nor its pages stand in memory whole. False (with the
// reason) when the stream does not decode, also after the pages before the
// fault were handed on, or a page is beyond the size limit; false with *why
// left as it is when onPage returned false.
bool DecodeAndRenderEachPage(const uint8_t* data, size_t size, const std::function<bool(PageBitmap&)>& onPage,
                             std::string* why, RenderOptions options = {}, Mode mode = Mode::kStrict);
inline bool DecodeAndRenderEachPage(const std::string& bytes, const std::function<bool(PageBitmap&)>& onPage,
                                    std::string* why, RenderOptions options = {}, Mode mode = Mode::kStrict) {
  return DecodeAndRenderEachPage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), onPage, why, options,
                                 mode);
}

// Pages of a decoded stream, all of them. False (with the reason) when the
// stream did not decode or a page is beyond the size limit.
bool RenderPages(const Result& result, const uint8_t* data, size_t size, std::vector<PageBitmap>* pages,
                 std::string* why, RenderOptions options = {});
inline bool RenderPages(const Result& result, const std::string& bytes, std::vector<PageBitmap>* pages,
                        std::string* why, RenderOptions options = {}) {
  return RenderPages(result, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), pages, why, options);
}

}  // namespace pcl5dec
