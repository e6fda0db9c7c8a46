/*
 * Turns a decoded Result into plain text in three independent views: one line an item, one line a
 * page, and one line for each raster, pattern and font. Each view reads the Result and appends to
 * a string of its own, so the views can be asked for in any order. The item and page views end
 * with an ERROR line when result.ok is false, after whatever was decoded before the fault; the
 * content view does not report it. Small helpers format numbers, quoted bytes and HP-GL/2 commands
 * for them.
 */
#include <cmath>
#include <cstdio>
#include <string>

#include "pdl/pcl5_decode/pcl5_decoder.h"

namespace pcl5dec {

namespace {

std::string Number(double v) {
  char buf[64];
  // Whole values print without a fraction and the rest with six decimals: 3 gives 3 and 2.5 gives
  // 2.500000. Values from 1e15 up, infinities and NaN take the second form too.
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
    std::snprintf(buf, sizeof buf, "%.0f", v);
  else
    std::snprintf(buf, sizeof buf, "%.6f", v);
  return buf;
}

// Text with the bytes outside printable ASCII (and the quote and
// backslash) as \xHH.
std::string Quote(const std::string& s, size_t max = 64) {
  std::string out = "\"";
  for (size_t i = 0; i < s.size() && i < max; ++i) {
    // The cast keeps bytes from 0x80 up positive, so 0xE9 prints as \xE9; a negative int would
    // print eight hex digits.
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  // max counts input bytes, not output characters: 64 unprintable bytes give 256 characters. A
  // string of exactly max bytes gets no dots.
  if (s.size() > max) out += "...";
  return out + "\"";
}

const char* ControlName(char c) {
  switch (c) {
    case '\r': return "CR";
    case '\n': return "LF";
    case '\b': return "BS";
    case '\t': return "HT";
    case 0x0E: return "SO";
    case 0x0F: return "SI";
    default: return "CONTROL";
  }
}

std::string HpglLine(const Item& it) {
  std::string line = it.mnemonic;
  // PE lists its decoded points instead of params. An absolute move to 10,20 with the pen up reads
  // PE <=10,20, and a negative pen number prints no pen field.
  if (it.mnemonic == "PE") {
    if (it.sevenBit) line += " 7";
    if (it.pen >= 0) line += " :" + std::to_string(it.pen);
    for (const PePoint& p : it.pe)
      line += std::string(" ") + (p.penUp ? "<" : "") + (p.absolute ? "=" : "") + Number(p.x) + "," + Number(p.y);
    return line;
  }
  if (it.mnemonic == "LB") return line + " " + Quote(it.text, 256);
  if (it.mnemonic == "DT") line += " " + Quote(it.text);
  if (it.mnemonic == "CO") return line + " " + Quote(it.text);
  // DT alone reaches this loop with its text already in the line, so its first parameter takes a
  // comma as well.
  for (size_t i = 0; i < it.params.size(); ++i) line += (i ? "," : (it.mnemonic == "DT" ? "," : "")) + Number(it.params[i]);
  return line;
}

}  // namespace

std::string Listing(const Result& result) {
  std::string out;
  for (const Item& it : result.items) {
    std::string line;
    switch (it.kind) {
      case Item::Kind::kUel: line = "UEL"; break;
      case Item::Kind::kPjl: line = "PJL " + it.text; break;
      case Item::Kind::kBlock: line = "!R! " + it.text; break;
      case Item::Kind::kEscape:
        line = it.EscapeText();
        // A null name must be skipped here, as building a std::string from a null pointer is
        // undefined.
        if (const char* name = it.Name()) line += std::string(" ") + name;
        if (it.combined) line += " (combined)";
        break;
      case Item::Kind::kTwoChar:
        line = "ESC " + it.text;
        if (const char* name = it.Name()) line += std::string(" ") + name;
        break;
      case Item::Kind::kFormFeed: line = "FF"; break;
      case Item::Kind::kText: line = "TEXT " + std::to_string(it.dataLength) + " bytes"; break;
      // An empty text is read as byte 0, which ControlName turns into CONTROL.
      case Item::Kind::kControl: line = ControlName(it.text.empty() ? 0 : it.text[0]); break;
      case Item::Kind::kHpgl: line = HpglLine(it); break;
    }
    // The suffix is kept to escapes; a text item already prints its length in its own line.
    if (it.hasData && it.kind == Item::Kind::kEscape) line += " [data " + std::to_string(it.dataLength) + "]";
    out += line + "\n";
  }
  if (!result.ok) out += "ERROR at " + std::to_string(result.error.offset) + ": " + result.error.rule + "\n";
  return out;
}

std::string PageSetUp(const PageSummary& p) {
  // A negative setting prints as a dash, so copies of -1 reads "copies -", while 0 stays a printed
  // 0.
  auto field = [](const char* name, int v) { return std::string(name) + " " + (v < 0 ? std::string("-") : std::to_string(v)); };
  return "job " + std::to_string(p.job) + ", " + field("page size", p.pageSize) + ", " + field("orientation", p.orientation) +
         ", " + field("source", p.source) + ", " + field("duplex", p.duplex) + ", " + field("copies", p.copies) + ", " +
         field("units", p.units) + ", " + field("top margin", p.topMargin) + "; " + std::to_string(p.escapes) + " escapes, " + std::to_string(p.hpgl) + " HP-GL/2, " +
         std::to_string(p.rasters) + " rasters, " + std::to_string(p.fills) + " fills, " + std::to_string(p.patterns) +
         " patterns, " + std::to_string(p.fontHeaders) + " font headers, " + std::to_string(p.chars) + " characters, " +
         std::to_string(p.textBytes) + " text bytes, " + std::to_string(p.blocks) + " blocks" + (p.ended ? "" : ", no form feed");
}

std::string PageListing(const Result& result) {
  std::string out;
  for (const PageSummary& p : result.pages) out += "page " + std::to_string(p.index) + ": " + PageSetUp(p) + "\n";
  if (!result.ok) out += "ERROR at " + std::to_string(result.error.offset) + ": " + result.error.rule + "\n";
  return out;
}

std::string ContentListing(const Result& result) {
  std::string out;
  for (const Raster& r : result.rasters) {
    std::string comp;
    for (size_t i = 0; i < r.compressions.size(); ++i) comp += (i ? "," : "") + std::to_string(r.compressions[i]);
    out += "raster at " + std::to_string(r.offset) + ": page " + std::to_string(r.page) + ", " + std::to_string(r.width) + " x " +
           std::to_string(r.height) + ", start " + std::to_string(r.startMode) + ", " + std::to_string(r.planes) +
           (r.planes == 1 ? " plane" : " planes") + " of " + std::to_string(r.bitsPerPixel) + " bits, compression " +
           (comp.empty() ? "-" : comp) + ", " + std::to_string(r.transfers) + " transfers, " + std::to_string(r.resolution) + " dpi";
    if (r.scaled)
      out += ", scaled to " + std::to_string(r.destWidth) + " x " + std::to_string(r.destHeight) + " decipoints";
    out += "\n";
  }
  for (const Pattern& p : result.patterns) {
    out += "pattern " + std::to_string(p.id) + " at " + std::to_string(p.offset) + ": format " + std::to_string(p.format) + ", " +
           std::to_string(p.width) + " x " + std::to_string(p.height) + ", " + std::to_string(p.bits) + " bits" +
           (p.direct ? " direct" : "");
    // Formats below 20 print no resolution; the renderer scales those as 300 dpi patterns.
    if (p.format >= 20) out += ", " + std::to_string(p.xResolution) + " x " + std::to_string(p.yResolution) + " dpi";
    out += "\n";
  }
  for (const SoftFont& f : result.fonts) {
    out += "font " + std::to_string(f.id) + " at " + std::to_string(f.offset) + ": ";
    if (f.header.empty()) {
      out += "no header";
    } else {
      out += "format " + std::to_string(f.headerFormat) + ", " +
             (f.technology == 254 ? std::string("bitmap") : f.technology == 1 ? std::string("TrueType") : "technology " + std::to_string(f.technology)) +
             ", symbol set " + std::to_string(f.symbolSet) + ", name " + Quote(f.name) + ", segments";
      // A tag packs two characters, the first in the high byte: 0x4754 prints as GT.
      for (const FontSegment& s : f.segments)
        out += s.tag == 0xFFFF ? std::string(" null") : " " + std::string(1, static_cast<char>(s.tag >> 8)) + static_cast<char>(s.tag & 0xFF);
      if (f.xResolution >= 0) out += ", " + std::to_string(f.xResolution) + " x " + std::to_string(f.yResolution) + " dpi";
      if (!f.tables.empty()) {
        out += ", tables";
        for (const FontTable& t : f.tables) out += " " + Quote(t.tag);
      }
    }
    out += ", " + std::to_string(f.chars.size()) + (f.chars.size() == 1 ? " character" : " characters");
    for (const SoftChar& c : f.chars) {
      // Reads as code/format, with more by format: code 65 in format 4, class 1, 20 by 30 gives
      // 65/4.1:20x30.
      out += " " + std::to_string(c.code) + "/" + std::to_string(c.format);
      if (c.format == 4) out += "." + std::to_string(c.charClass) + ":" + std::to_string(c.width) + "x" + std::to_string(c.height);
      if (c.format == 15) out += ":g" + std::to_string(c.glyphId);
      if (c.blocks > 1) out += "(" + std::to_string(c.blocks) + " blocks)";
    }
    if (f.deleted) out += ", deleted";
    out += "\n";
  }
  return out;
}

}  // namespace pcl5dec
