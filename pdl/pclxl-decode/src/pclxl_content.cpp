// Images, raster patterns and soft fonts of a decoded stream, rebuilt from
// the operators' embedded data.
#include <array>
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "pdl/pclxl_decode/pclxl_decoder.h"
#include "pdl/pclxl_decode/raster_decoders.h"

namespace pxldec {

namespace {

// An attribute value as a small whole number: anything out of range, NaN
// included, gives fallback.
// A value as a whole number, or the fallback when it has none in 32 bits.
long WholeOf(double v, long fallback) {
  // The test is negated because every comparison with NaN is false, so NaN takes the fallback path
  // instead of reaching the cast. The range spans both signed and unsigned 32-bit values, and a
  // fraction is cut toward zero: 12.9 gives 12.
  if (!(v >= -2147483648.0 && v <= 4294967295.0)) return fallback;
  return static_cast<long>(v);
}

// An absent attribute and a value out of range both come back as fallback. With the default of -1
// they then fail the callers' range checks, so no separate presence test is needed.
long Whole(const Item& item, uint16_t id, long fallback = -1) {
  return WholeOf(item.Value(id, static_cast<double>(fallback)), fallback);
}

// Keeps the first fault and drops later ones. A raster starts with ok false and no rule, so the
// rule text is tested as well; testing ok alone would lose a fault found before ok is set. A rule
// passed here must not be empty, or the next fault would overwrite it.
void SetError(bool& ok, Error& error, size_t offset, const std::string& rule) {
  if (!ok && !error.rule.empty()) return;
  ok = false;
  error.offset = offset;
  error.rule = rule;
}

// --- Rasters -----------------------------------------------------------------

class RasterBuilder {
 public:
  // The bytes are borrowed, not copied, and must be the ones the result was decoded from, since
  // every dataOffset indexes into them.
  RasterBuilder(const uint8_t* data, size_t size, RasterOptions options)
      : m_data(data), m_size(size), m_options(options) {}

  // Walks the items once, tracking just enough graphics state to stamp each raster when it begins.
  // Rasters come out in stream order, including failed ones. The list is moved out at the end, so
  // a builder serves for one run.
  std::vector<Raster> Run(const Result& result) {
    for (const Item& item : result.items) {
      // Tested before the operator filter below, which would otherwise skip the header. The page
      // count is kept, because page indexes run over the whole stream rather than per job.
      if (item.kind == Item::Kind::kStreamHeader) Reset();
      if (item.kind != Item::Kind::kOperator) continue;
      switch (item.op) {
        case 0x43:  // BeginPage: the graphics state starts afresh
          ++m_page;
          m_inPage = true;
          m_colorSpace = 1;
          m_palette.clear();
          m_cursor = m_origin = {0, 0};
          break;
        case 0x6B:  // SetCursor
          // A point that is absent or not a pair leaves the previous cursor in place.
          if (const Attribute* a = item.Find(0x4C); a && a->values.size() == 2) m_cursor = {a->values[0], a->values[1]};
          break;
        case 0x75:  // SetPageOrigin
          if (const Attribute* a = item.Find(0x2A); a && a->values.size() == 2) m_origin = {a->values[0], a->values[1]};
          break;
        case 0x44:
          m_inPage = false;
          break;
        case 0x6A:
          // The palette is replaced along with the colour space, so a colour space without one
          // clears the earlier palette. An absent colour space becomes -1, which gives direct
          // pixels no known layout.
          m_colorSpace = static_cast<int>(Whole(item, 0x03));
          m_palette = item.Find(0x06) ? item.Find(0x06)->bytes : std::string();
          break;
        case 0xB0:
        case 0xB3:
          Begin(item);
          break;
        case 0xB1:
        case 0xB4:
          Block(item);
          break;
        case 0xB2:
        case 0xB5:
          End(item);
          break;
        default:
          break;
      }
    }
    // A raster still open here never met its end operator. It is reported at its own start, as
    // there is no later operator to point to.
    if (m_open) Fail(m_rasters.back().offset, "the stream ends before the image or pattern does");
    // The move is explicit because a returned member, unlike a local variable, would be copied
    // with all its pixels.
    return std::move(m_rasters);
  }

 private:
  void Reset() {
    m_inPage = false;
    m_colorSpace = 1;
    m_palette.clear();
  }

  Raster& Current() { return m_rasters.back(); }

  // Acts on the most recent raster, so one must exist. The pixel memory is released at once, which
  // keeps a stream of many broken images from holding their buffers. The raster stays open, and
  // m_failed stops further decoding into the emptied buffer.
  void Fail(size_t offset, const std::string& rule) {
    Raster& r = Current();
    SetError(r.ok, r.error, offset, rule);
    r.pixels.clear();
    r.pixels.shrink_to_fit();
    m_failed = true;
  }

  void Begin(const Item& item) {
    // Must come before emplace_back: Fail works on the last raster, which at this point is still
    // the unfinished one. The m_failed it sets is cleared again for the new raster.
    if (m_open) Fail(item.offset, "a new image or pattern begins inside this one");
    m_rasters.emplace_back();
    Raster& r = Current();
    m_open = true;
    m_failed = false;
    m_nextLine = 0;
    r.pattern = item.op == 0xB3;
    r.offset = item.offset;
    r.page = m_inPage ? m_page : 0;
    r.colorSpace = m_colorSpace;
    r.palette = m_palette;
    r.x = m_cursor[0];
    r.y = m_cursor[1];
    r.originX = m_origin[0];
    r.originY = m_origin[1];
    r.colorDepth = static_cast<int>(Whole(item, 0x62));
    r.colorMapping = static_cast<int>(Whole(item, 0x64));
    r.width = Whole(item, 0x6C, 0);
    r.height = Whole(item, 0x6B, 0);
    // A missing destination size leaves both sides at 0 and is no fault. WholeOf turns an unusable
    // number into -1, so one test for negatives catches both cases.
    if (const Attribute* dest = item.Find(0x67); dest && dest->values.size() == 2) {
      r.destWidth = WholeOf(dest->values[0], -1);
      r.destHeight = WholeOf(dest->values[1], -1);
      if (r.destWidth < 0 || r.destHeight < 0) return Fail(item.offset, "destination size out of range");
    }
    if (r.pattern) {
      r.patternId = Whole(item, 0x69, 0);
      r.persistence = static_cast<int>(Whole(item, 0x68));
    }
    r.ok = true;
    const int bits = r.BitsPerPixel();
    if (bits == 0) return Fail(item.offset, "pixel layout unknown (colour space, mapping or depth)");
    // A height of 0 is accepted: such a raster has no pixels and ends well without any block. A
    // width of 0 is refused.
    if (r.width <= 0 || r.height < 0 || r.width > 65535 || r.height > 65535)
      return Fail(item.offset, "source size out of range");
    // Rounds the row up to whole bytes. A width of 10 at 1 bit gives (10 + 7) / 8 = 2 bytes, sent
    // padded as 4; a width of 5 at 24 bits gives 15 bytes, sent as 16.
    r.rowBytes = (static_cast<size_t>(r.width) * static_cast<size_t>(bits) + 7) / 8;
    // At most 3 x 65535 bytes a row and 65535 rows: the product fits.
    const size_t bytes = r.rowBytes * static_cast<size_t>(r.height);
    // The limits are checked before anything is allocated. The second test compares with what
    // remains of the total, and std::min keeps that subtraction from wrapping below zero. With a
    // total of 100 and 90 used, 20 bytes are refused because 20 > 10.
    if (bytes > m_options.maxBytes ||
        bytes > m_options.maxTotalBytes - std::min(m_total, m_options.maxTotalBytes))
      return Fail(item.offset, "larger than the rebuild limit");
    // The amount is not given back if a later block fails, so the total bounds all the pixel
    // memory ever requested in a run, not just what is held at the end.
    m_total += bytes;
    r.pixels.assign(bytes, 0);
    // The delta-row seed has the padded length, as that is the row the blocks carry. It starts as
    // zeros for each raster and then passes from one block to the next.
    m_seed.assign(r.PaddedRowBytes(), 0);
  }

  void Block(const Item& item) {
    // A block outside any raster, or of the other kind (an image block inside a pattern), is
    // ignored rather than reported.
    if (!m_open || (item.op == 0xB4) != Current().pattern) return;
    Raster& r = Current();
    RasterBlock b;
    b.offset = item.offset;
    b.compression = static_cast<int>(Whole(item, 0x65));
    b.startLine = Whole(item, 0x6D);
    b.height = Whole(item, 0x63);
    b.dataOffset = item.dataOffset;
    b.dataLength = item.hasData ? item.dataLength : 0;
    // Recorded before any check, so that the listing still shows the block that failed and those
    // after it.
    r.blocks.push_back(b);
    if (m_failed) return;
    // Blocks must follow each other without gap or overlap. An absent start line is -1 and never
    // matches, since m_nextLine is 0 or more.
    if (b.startLine != m_nextLine) return Fail(item.offset, "block does not start at the next line");
    // This bound is what keeps the writes below inside the pixels, which hold exactly r.height
    // rows. It also limits the number of lines handed to the decoders.
    if (b.height <= 0 || b.startLine + b.height > r.height) return Fail(item.offset, "block runs past the last line");
    m_nextLine = b.startLine + b.height;
    // Written as a subtraction after the offset test, so that offset plus length cannot wrap
    // around and pass.
    if (b.dataOffset > m_size || m_size - b.dataOffset < b.dataLength)
      return Fail(item.offset, "block data outside the stream");
    const uint8_t* p = m_data + b.dataOffset;
    const size_t lines = static_cast<size_t>(b.height);
    uint8_t* out = r.pixels.data() + static_cast<size_t>(b.startLine) * r.rowBytes;
    std::string why;
    if (b.compression == 2) {
      // Only direct 8-bit grey or RGB has one byte per component, which is how the JPEG rows
      // arrive.
      if (r.colorMapping != 0 || r.colorDepth != 2 || r.colorSpace == 0)
        return Fail(item.offset, "JPEG block of an image that is not direct 8-bit grey or RGB");
      // Room for the block's lines at three components, so that a JPEG of the
      // wrong kind is named as such.
      const auto image = DecodeJpeg(p, b.dataLength, static_cast<size_t>(r.width) * 3 * lines, &why);
      if (!image) return Fail(item.offset, why);
      const int components = r.colorSpace == 2 ? 3 : 1;
      if (image->width != static_cast<size_t>(r.width) || image->height != lines || image->components != components)
        return Fail(item.offset, "JPEG block of " + std::to_string(image->width) + "x" + std::to_string(image->height) +
                                     " pixels of " + std::to_string(image->components) + " components");
      // One copy does for the whole block: JPEG rows carry no padding, and at 8 bits per component
      // rowBytes equals width times components.
      std::copy(image->pixels.begin(), image->pixels.end(), out);
      return;
    }
    const size_t padded = r.PaddedRowBytes();
    // Decoding runs on padded rows and hands m_seed on, so blocks have to be decoded in stream
    // order.
    const auto rows = DecodeBlock(b.compression, p, b.dataLength, padded, lines, m_seed, &why);
    if (!rows) return Fail(item.offset, why);
    // Drops the padding: the source advances by the padded length and the target by rowBytes, for
    // example 16 and 15 bytes for five RGB pixels.
    for (size_t i = 0; i < lines; ++i) std::copy_n(rows->data() + i * padded, r.rowBytes, out + i * r.rowBytes);
  }

  void End(const Item& item) {
    // An end of the other kind is ignored and leaves the raster open, so a raster never closed
    // fails at the next begin or at the end of the stream.
    if (!m_open || (item.op == 0xB5) != Current().pattern) return;
    m_open = false;
    if (!m_failed && m_nextLine != Current().height) Fail(item.offset, "blocks do not cover every line");
  }

  const uint8_t* m_data;
  size_t m_size;
  RasterOptions m_options;
  std::vector<Raster> m_rasters;
  int m_page = 0;
  bool m_inPage = false;
  int m_colorSpace = 1;
  std::string m_palette;
  std::array<double, 2> m_cursor{0, 0}, m_origin{0, 0};
  bool m_open = false;
  // Separate from m_open: a failed raster goes on collecting block records until its end, but its
  // data is no longer decoded.
  bool m_failed = false;
  long m_nextLine = 0;
  std::vector<uint8_t> m_seed;
  size_t m_total = 0;  // pixel bytes of the rasters rebuilt so far
};

// --- Soft fonts --------------------------------------------------------------

uint16_t U16(const std::string& s, size_t at) {
  // The bytes are made unsigned before they are combined, since a signed char of 0x80 or more
  // would spread its sign into the high byte. The caller must have checked that at + 1 lies inside
  // the string.
  return static_cast<uint16_t>((static_cast<uint8_t>(s[at]) << 8) | static_cast<uint8_t>(s[at + 1]));
}
uint32_t U32(const std::string& s, size_t at) {
  return (static_cast<uint32_t>(U16(s, at)) << 16) | U16(s, at + 2);
}

// The header's fault, or empty when it reads well.
std::string ParseHeader(SoftFont& f) {
  const std::string& h = f.header;
  if (h.size() < 8) return "font header of " + std::to_string(h.size()) + " bytes, shorter than its descriptor";
  f.headerFormat = static_cast<uint8_t>(h[0]);
  f.orientation = static_cast<uint8_t>(h[1]);
  f.symbolSet = U16(h, 2);
  f.technology = static_cast<uint8_t>(h[4]);
  f.variety = static_cast<uint8_t>(h[5]);
  f.characters = U16(h, 6);
  size_t pos = 8;
  bool ended = false;
  while (!ended) {
    // Since pos never passes the end of the header, the subtraction cannot wrap. Each turn
    // consumes at least the 6 bytes of tag and size, so the loop ends even when segments are
    // empty.
    if (h.size() - pos < 6) return "header byte " + std::to_string(pos) + ": no null segment at the end";
    FontSegment seg;
    seg.tag = U16(h, pos);
    seg.offset = pos;
    const uint32_t size = U32(h, pos + 2);
    pos += 6;
    if (seg.tag == 0xFFFF) {
      if (size != 0) return "header byte " + std::to_string(seg.offset) + ": null segment with data";
      if (pos != h.size())
        return "header byte " + std::to_string(pos) + ": " + std::to_string(h.size() - pos) + " bytes after the null segment";
      ended = true;
    } else {
      // The size is compared with the bytes left before substr, which would otherwise quietly
      // return a shorter segment.
      if (h.size() - pos < size) return "header byte " + std::to_string(seg.offset) + ": segment runs past the header";
      seg.data = h.substr(pos, size);
      pos += size;
    }
    f.segments.push_back(std::move(seg));
  }
  if (const FontSegment* gt = f.FindSegment(0x4754)) {
    const std::string& d = gt->data;
    if (d.size() < 12) return "GT segment shorter than its table directory";
    f.sfntVersion = U32(d, 0);
    f.numTables = U16(d, 4);
    f.searchRange = U16(d, 6);
    f.entrySelector = U16(d, 8);
    f.rangeShift = U16(d, 10);
    // Dividing the space left gives the number of whole entries that fit. A segment of 44 bytes
    // has room for (44 - 12) / 16 = 2 tables; one of 43 bytes has room for 1.
    if ((d.size() - 12) / 16 < f.numTables) return "GT table directory runs past its segment";
    for (size_t i = 0; i < f.numTables; ++i) {
      const size_t e = 12 + 16 * i;
      FontTable t;
      t.tag = d.substr(e, 4);
      t.checksum = U32(d, e + 4);
      t.offset = U32(d, e + 8);
      t.length = U32(d, e + 12);
      // An empty table is kept with its offset unchecked, as it refers to no data. Placeholder
      // entries depend on this.
      if (t.length != 0) {
        // Offset and length are 32-bit values from the stream whose sum could wrap, hence the
        // subtraction. In a segment of 100 bytes, offset 90 with length 20 fails because only 10
        // bytes are left.
        if (t.offset > d.size() || d.size() - t.offset < t.length)
          return "GT table " + std::to_string(i) + " runs past its segment";
        t.data = d.substr(t.offset, t.length);
      }
      f.tables.push_back(std::move(t));
    }
  }
  if (const FontSegment* gc = f.FindSegment(0x4743)) {
    const std::string& d = gc->data;
    if (d.size() < 6) return "GC segment shorter than its header";
    f.galleyFormat = U16(d, 0);
    f.defaultGalley = U16(d, 2);
    const size_t count = U16(d, 4);
    // The size must match exactly, so both missing ranges and trailing bytes are faults: two
    // ranges need 6 + 12 = 18 bytes.
    if (d.size() != 6 + 6 * count) return "GC segment size does not match its ranges";
    for (size_t i = 0; i < count; ++i)
      f.galley.push_back(GalleyRange{U16(d, 6 + 6 * i), U16(d, 8 + 6 * i), U16(d, 10 + 6 * i)});
  }
  if (const FontSegment* br = f.FindSegment(0x4252)) {
    if (br->data.size() != 4) return "BR segment of " + std::to_string(br->data.size()) + " bytes";
    f.xResolution = U16(br->data, 0);
    f.yResolution = U16(br->data, 2);
  }
  // The technology is judged last, after the segments have been read, so a font refused here still
  // shows what its header held.
  if (f.technology == 1 && !f.FindSegment(0x4754)) return "TrueType font header without a GT segment";
  if (f.technology == 254 && !f.FindSegment(0x4252)) return "bitmap font header without a BR segment";
  if (f.technology != 1 && f.technology != 254)
    return "font scaling technology " + std::to_string(f.technology);
  return std::string();
}

// The character's fault, or empty.
std::string ParseChar(const SoftFont& f, SoftChar& c) {
  const std::string& r = c.record;
  if (r.size() < 4) return "character record of " + std::to_string(r.size()) + " bytes";
  c.format = static_cast<uint8_t>(r[0]);
  c.charClass = static_cast<uint8_t>(r[1]);
  if (f.technology == 1 && c.format != 1) return "character of format " + std::to_string(c.format) + " in a TrueType font";
  if (f.technology == 254 && c.format != 0)
    return "character of format " + std::to_string(c.format) + " in a bitmap font";
  if (c.format == 1) {
    // Class 0 has its glyph id at byte 4 and data from byte 6. Class 1 puts two metrics before the
    // id, which moves these to 8 and 10. The id is thus found at fixed - 2 in both.
    const size_t fixed = c.charClass == 0 ? 6 : c.charClass == 1 ? 10 : 0;
    if (fixed == 0) return "TrueType character of class " + std::to_string(c.charClass);
    if (r.size() < fixed) return "TrueType character record shorter than its fields";
    // The size field counts itself and all that follows, but not the format and class bytes: a
    // record of 20 bytes must say 18.
    if (U16(r, 2) != r.size() - 2) return "TrueType character size field differs from its record";
    if (c.charClass == 1) {
      c.leftSideBearing = static_cast<int16_t>(U16(r, 4));
      c.advanceWidth = U16(r, 6);
    }
    c.glyphId = U16(r, fixed - 2);
    c.glyph = r.substr(fixed);
    return std::string();
  }
  if (c.format == 0) {
    if (c.charClass != 0) return "bitmap character of class " + std::to_string(c.charClass);
    if (r.size() < 10) return "bitmap character record shorter than its fields";
    c.left = static_cast<int16_t>(U16(r, 2));
    c.top = static_cast<int16_t>(U16(r, 4));
    c.width = U16(r, 6);
    c.height = U16(r, 8);
    // Rows are padded to whole bytes. A character 9 wide and 3 high needs (9 + 7) / 8 * 3 = 6
    // bytes, so its record is 16 bytes long. A zero width or height needs none.
    const size_t bytes = (static_cast<size_t>(c.width) + 7) / 8 * c.height;
    if (r.size() - 10 != bytes)
      return "bitmap character of " + std::to_string(r.size() - 10) + " bytes of rows for " + std::to_string(bytes);
    c.bits = r.substr(10);
    return std::string();
  }
  return "character of format " + std::to_string(c.format);
}

// Fonts are referred to by index, because push_back may move the vector and leave pointers
// dangling; SIZE_MAX stands for none. Header and character operators are tracked separately, and
// those that arrive with nothing open are skipped.
std::vector<SoftFont> BuildFonts(const Result& result, const uint8_t* data, size_t size) {
  std::vector<SoftFont> fonts;
  std::map<std::string, size_t> live;  // font name -> its most recent entry
  size_t header = SIZE_MAX;             // the entry whose header is open
  size_t chars = SIZE_MAX;              // the entry receiving characters
  int page = 0;
  bool inPage = false;
  auto dataOf = [&](const Item& item) {
    // Data outside the stream reads as empty, which the parsers then report as a header or record
    // that is too short.
    if (!item.hasData || item.dataOffset > size || size - item.dataOffset < item.dataLength) return std::string();
    return std::string(reinterpret_cast<const char*>(data + item.dataOffset), item.dataLength);
  };
  auto nameOf = [](const Item& item) {
    const Attribute* a = item.Find(0xA8);
    return a ? a->bytes : std::string();
  };
  auto fail = [&](size_t index, size_t offset, const std::string& rule) {
    SetError(fonts[index].ok, fonts[index].error, offset, rule);
  };
  for (const Item& item : result.items) {
    if (item.kind != Item::Kind::kOperator) continue;
    switch (item.op) {
      case 0x43:
        ++page;
        inPage = true;
        break;
      case 0x44:
        inPage = false;
        break;
      case 0x4F: {
        // The interrupted header is only marked as failed; it is not parsed, because its end never
        // came.
        if (header != SIZE_MAX) fail(header, item.offset, "a new font header begins inside this one");
        SoftFont f;
        f.name = nameOf(item);
        f.offset = item.offset;
        f.page = inPage ? page : 0;
        f.fontFormat = static_cast<int>(Whole(item, 0xA9));
        f.hasHeader = true;
        f.ok = true;
        fonts.push_back(std::move(f));
        header = fonts.size() - 1;
        // A repeated name now leads to the new entry. The earlier font stays in the result with
        // the characters it already received.
        live[fonts.back().name] = header;
        break;
      }
      case 0x50:
        if (header != SIZE_MAX) {
          // Pieces are joined unparsed, since a segment may be split between two operators.
          fonts[header].header += dataOf(item);
          ++fonts[header].headerPieces;
        }
        break;
      case 0x51:
        if (header != SIZE_MAX) {
          const std::string why = ParseHeader(fonts[header]);
          if (!why.empty()) fail(header, fonts[header].offset, why);
          header = SIZE_MAX;
        }
        break;
      case 0x52: {
        const std::string name = nameOf(item);
        const auto it = live.find(name);
        if (it != live.end()) {
          chars = it->second;
        } else {
          SoftFont f;
          f.name = name;
          f.offset = item.offset;
          f.page = inPage ? page : 0;
          f.ok = true;
          fonts.push_back(std::move(f));
          chars = fonts.size() - 1;
          // Registering the headerless font lets later character groups of that name join this
          // entry instead of creating one each.
          live[name] = chars;
          fail(chars, item.offset, "characters for a font without a header");
        }
        break;
      }
      case 0x53:
        if (chars != SIZE_MAX) {
          SoftFont& f = fonts[chars];
          SoftChar c;
          c.code = static_cast<uint16_t>(Whole(item, 0xA2, 0));
          c.offset = item.offset;
          c.record = dataOf(item);
          const std::string why = ParseChar(f, c);
          if (!why.empty()) fail(chars, item.offset, why);
          // A malformed character is kept too, with whatever fields were read, so that counts and
          // listings include it.
          f.chars.push_back(std::move(c));
        }
        break;
      case 0x54:
        chars = SIZE_MAX;
        break;
      case 0x55:
        // Forgets only the name; the font stays in the result. Characters sent later under that
        // name start a new entry without a header.
        live.erase(nameOf(item));
        break;
      default:
        break;
    }
  }
  if (header != SIZE_MAX) fail(header, fonts[header].offset, "the stream ends before the font header does");
  return fonts;
}

// --- Listing -----------------------------------------------------------------

const char* CompressionName(int mode) {
  switch (mode) {
    case 0:
      return "none";
    case 1:
      return "rle";
    case 2:
      return "jpeg";
    case 3:
      return "delta";
    default:
      return "?";
  }
}

// Quotes and backslashes are escaped along with unprintable bytes, so a name cannot close its
// quotes in the listing or break its line. A zero byte becomes \x00.
std::string Printable(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c >= 0x20 && c <= 0x7E && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char sz[8];
      std::snprintf(sz, sizeof(sz), "\\x%02X", c);
      out += sz;
    }
  }
  return out;
}

std::string ErrorText(bool ok, const Error& e) {
  return ok ? std::string() : " ERROR at " + std::to_string(e.offset) + ": " + e.rule;
}

}  // namespace

int Raster::BitsPerPixel() const {
  const int depth = colorDepth == 0 ? 1 : colorDepth == 1 ? 4 : colorDepth == 2 ? 8 : 0;
  // Indexed pixels hold one palette index whatever the colour space, so they are not multiplied.
  // Direct RGB at 8 bits gives 24. An unknown depth is 0 and stays 0 on either path.
  if (colorMapping == 1) return depth;
  if (colorMapping != 0 || colorSpace < 0 || colorSpace > 2) return 0;
  return colorSpace == 2 ? depth * 3 : depth;
}

// The pointer leads into the vector and is valid only until the segments change. With duplicate
// tags the first one wins.
const FontSegment* SoftFont::FindSegment(uint16_t tag) const {
  for (const FontSegment& s : segments)
    if (s.tag == tag) return &s;
  return nullptr;
}

const FontTable* SoftFont::FindTable(const std::string& tag) const {
  for (const FontTable& t : tables)
    if (t.tag == tag) return &t;
  return nullptr;
}

const SoftChar* SoftFont::FindChar(uint16_t code) const {
  for (const SoftChar& c : chars)
    if (c.code == code) return &c;
  return nullptr;
}

std::vector<Raster> Rasters(const Result& result, const uint8_t* data, size_t size, RasterOptions options) {
  static const uint8_t kEmpty = 0;
  // Null data is replaced by a valid pointer with size 0, so the builder never does arithmetic on
  // null and any block that claims data fails its range check.
  return RasterBuilder(data ? data : &kEmpty, data ? size : 0, options).Run(result);
}

std::vector<SoftFont> Fonts(const Result& result, const uint8_t* data, size_t size) {
  static const uint8_t kEmpty = 0;
  return BuildFonts(result, data ? data : &kEmpty, data ? size : 0);
}

// Images and patterns are numbered separately. Each block reads as compression:start+lines:bytes,
// so a grey image might give: image 1 page 1: 10x8 grey 8 bits to 100x80, 1 blocks delta:0+8:52.
std::string ContentListing(const std::vector<Raster>& rasters, const std::vector<SoftFont>& fonts) {
  static const char* const kSpaces[] = {"bilevel", "grey", "rgb"};
  std::string out;
  int images = 0, patterns = 0;
  for (const Raster& r : rasters) {
    std::string line = r.pattern ? "pattern " + std::to_string(++patterns) + " id " + std::to_string(r.patternId)
                                 : "image " + std::to_string(++images);
    line += " page " + std::to_string(r.page) + ": " + std::to_string(r.width) + "x" + std::to_string(r.height) + " ";
    // The colour space is range-checked before it indexes the names, since failed rasters are
    // listed too and may hold any value.
    line += r.colorMapping == 1 ? "indexed" : (r.colorSpace >= 0 && r.colorSpace <= 2 ? kSpaces[r.colorSpace] : "?");
    line += " " + std::to_string(r.BitsPerPixel()) + " bits to " + std::to_string(r.destWidth) + "x" +
            std::to_string(r.destHeight) + ", " + std::to_string(r.blocks.size()) + " blocks";
    for (const RasterBlock& b : r.blocks)
      line += " " + std::string(CompressionName(b.compression)) + ":" + std::to_string(b.startLine) + "+" +
              std::to_string(b.height) + ":" + std::to_string(b.dataLength);
    out += line + ErrorText(r.ok, r.error) + "\n";
  }
  for (const SoftFont& f : fonts) {
    std::string line = "font \"" + Printable(f.name) + "\" page " + std::to_string(f.page) + ": ";
    if (!f.hasHeader) {
      line += "no header";
    } else if (f.technology == 1) {
      line += "truetype symbol set " + std::to_string(f.symbolSet) + ", " + std::to_string(f.tables.size()) + " tables";
      for (const FontTable& t : f.tables) line += " " + Printable(t.tag) + ":" + std::to_string(t.length);
    } else if (f.technology == 254) {
      line += "bitmap symbol set " + std::to_string(f.symbolSet) + ", resolution " + std::to_string(f.xResolution) +
              "x" + std::to_string(f.yResolution);
    } else {
      line += "technology " + std::to_string(f.technology);
    }
    line += ", " + std::to_string(f.chars.size()) + " characters";
    for (const SoftChar& c : f.chars) {
      char sz[16];
      std::snprintf(sz, sizeof(sz), " %04X", c.code);
      line += sz;
    }
    out += line + ErrorText(f.ok, f.error) + "\n";
  }
  return out;
}

}  // namespace pxldec
