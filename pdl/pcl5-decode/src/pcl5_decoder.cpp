/*
 * Reads a PCL 5 byte stream in one forward pass and fills a Result with items, pages, rebuilt
 * rasters, patterns and soft fonts. A loop over one shared position hands control to the framing,
 * PCL or HP-GL/2 branch, depending on the current context. A parameterised escape is stored as an
 * item first and then applied to the reader's state, on which later escapes, raster rows and
 * characters depend. Open rasters, then open characters, have to be completed before a reset or a
 * job boundary ends the page. The first failure is recorded and ends the loop.
 */
#include "pdl/pcl5_decode/pcl5_decoder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "pcl5_tables.h"
#include "pdl/pclxl_decode/raster_decoders.h"

namespace pcl5dec {

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr char kUel[] = "\x1B%-12345X";
// sizeof counts the closing NUL, so one is taken off: ESC, %, -, five digits and X make 9 bytes.
constexpr size_t kUelSize = sizeof(kUel) - 1;
constexpr double kPeLimit = 1073741824.0;  // 2^30
// The largest character bitmap rebuilt (a PCL character holds at most
// 32767 bytes a block; a long one comes in several).
constexpr size_t kMaxCharBytes = size_t{1} << 24;

// The room is tested as n - pos rather than pos + len, which cannot wrap around as long as pos is
// not beyond n.
bool At(const uint8_t* d, size_t n, size_t pos, const char* text, size_t len) {
  return n - pos >= len && std::memcmp(d + pos, text, len) == 0;
}

// High byte first: 01 2C gives 300. The casts through uint8_t keep a char of 0x80 or more from
// being sign-extended. There is no range check, so s must hold at + 1; the callers test the size
// before.
unsigned Be16(const std::string& s, size_t at) {
  return (static_cast<unsigned>(static_cast<uint8_t>(s[at])) << 8) | static_cast<uint8_t>(s[at + 1]);
}

// Two 16-bit halves, high half first; s must hold at + 3.
uint32_t Be32(const std::string& s, size_t at) {
  return (static_cast<uint32_t>(Be16(s, at)) << 16) | Be16(s, at + 2);
}

std::string ByteName(uint8_t b) {
  char buf[16];
  if (b >= 0x20 && b < 0x7F)
    std::snprintf(buf, sizeof buf, "'%c'", b);
  else
    std::snprintf(buf, sizeof buf, "0x%02X", b);
  return buf;
}

// The bytes of one long-form image-data configuration past its 6-byte
// header, by colour space.
int LongFormLength(int space) {
  switch (space) {
    // Together with the 6-byte header these give totals of 18, 86, 30 and 122 bytes.
    case 0:
    case 1: return 12;
    case 2: return 80;
    case 3: return 24;
    case 4: return 116;
    // Strict mode refuses spaces above 4 before this value is used.
    default: return -1;
  }
}

// The rows a delta-row code reaches: the byte after its last replacement.
// nullopt when a command is cut short.
std::optional<size_t> DeltaRowExtent(const uint8_t* p, size_t n) {
  // i walks the code and pos the row it describes. A command skips offset bytes from where the
  // last one stopped and then replaces count bytes, so pos does not go back.
  size_t pos = 0, i = 0, end = 0;
  while (i < n) {
    const uint8_t cmd = p[i++];
    // The top three bits hold the count less one, the low five the offset. Command 0x41 replaces 3
    // bytes after skipping 1, so as the first command it reaches byte 4.
    const size_t count = (cmd >> 5) + 1;
    size_t offset = cmd & 0x1F;
    // Offset 31 means that more offset bytes follow, up to and including the first that is not
    // 255: 1F FF 02 gives 31 + 255 + 2 = 288, and with its one replacement byte the row reaches
    // 289.
    if (offset == 31) {
      uint8_t extra;
      do {
        if (i >= n) return std::nullopt;
        extra = p[i++];
        offset += extra;
      } while (extra == 255);
    }
    if (n - i < count) return std::nullopt;
    pos += offset + count;
    end = std::max(end, pos);
    i += count;
  }
  return end;
}

// Image-data configuration in force.
struct ImageConfig {
  bool set = false;  // a configuration came (else monochrome, or the simple colour)
  int space = 0;
  int encoding = 0;
  // Number of planes when indexed by plane, bits of a pixel when indexed by pixel; it also sets
  // the size of the default palette.
  int bitsPerIndex = 1;
  int bitsPerPrimary[3] = {8, 8, 8};
};

// A raster being received.
struct OpenRaster {
  Raster r;
  // True when ESC*r#S gave a positive width. Plane data is then fitted to planeBytes; otherwise
  // rows keep their own lengths until EndRaster finds the widest.
  bool knownWidth = false;
  size_t planeBytes = 0;  // bytes of a plane row when the width is known
  int plane = 0;          // the next plane of the row
  // The last row decoded for each plane: both the output of DecodePlane and the reference for the
  // next delta row.
  std::vector<std::vector<uint8_t>> seeds;
  std::vector<uint8_t> row;  // planes of the row received so far
  // Finished rows, their planes one after the other. An empty row stands for a blank one.
  std::vector<std::vector<uint8_t>> rows;
  // Running cost of the rows as AddRow counts it, held against maxRasterBytes.
  size_t bytes = 0;
};

// One reader serves one stream and one Run. Handlers move m_pos past what they consumed and report
// trouble through Fail; a caller that sees false, or ok cleared, has to return without changing
// the state further.
class Reader {
 public:
  // Neither the bytes nor the Result are copied or owned, so both must outlive the reader.
  Reader(const uint8_t* d, size_t n, Mode mode, Limits limits, Result* r)
      : m_d(d), m_n(n), m_strict(mode == Mode::kStrict), m_limits(limits), m_r(r) {}

  // Each page handed on as it ends (see DecodeEachPage); the items and
  // rasters read up to it are dropped when the hook returns.
  void SetPageHook(std::function<bool(const Result&)> hook) { m_onPage = std::move(hook); }

  void Run() {
    NewPage(0);
    while (m_pos < m_n && m_r->ok && !m_stopped) {
      // The universal exit is looked for before the context is, so it also ends HP-GL/2. Handlers
      // that read on by themselves, such as a label or a data count, take the same bytes as their
      // data.
      if (At(m_d, m_n, m_pos, kUel, kUelSize)) {
        Uel();
      } else if (m_hpgl) {
        Hpgl();
      } else {
        Pcl();
      }
    }
    // After an error or a stop by the hook the unfinished page is not closed and does not appear
    // in the pages.
    if (!m_r->ok || m_stopped) return;
    // A stream may end with a raster graphic still open; it is rebuilt as if it had been ended
    // here. This comes before EndPage, which may hand the result to the hook.
    if (m_raster) EndRaster(m_n);
    if (m_r->ok) CloseChar(m_n);
    if (m_r->ok && m_strict && m_polygonMode) Fail(m_polygonOffset, "polygon mode (PM0) never ended by PM2");
    EndPage(false);
  }

 private:
  // Keeps the first error: a later call leaves it as it is. Returning false lets callers write
  // "return Fail(...)", and "!m_strict || Fail(...)" gives true in lenient mode and the error in
  // strict mode.
  bool Fail(size_t offset, const std::string& rule) {
    if (m_r->ok) {
      m_r->ok = false;
      m_r->error.offset = std::min(offset, m_n);
      m_r->error.rule = rule;
    }
    return false;
  }

  // The reference returned lasts until the next Push, which may move the items.
  Item& Push(Item item) {
    m_r->items.push_back(std::move(item));
    return m_r->items.back();
  }

  // ---- pages ---------------------------------------------------------------

  void NewPage(size_t offset) {
    m_page = PageSummary();
    // Counted from m_pagesEnded and not from the pages vector, which HandOn empties.
    m_page.index = m_pagesEnded + 1;
    m_page.job = m_r->jobs;
    m_page.offset = offset;
    m_page.firstItem = m_r->items.size();
    m_marks = false;
  }

  // A form feed ends a page; a reset, the universal exit and the end of
  // the stream end a page with marks on it.
  void EndPage(bool formFeed) {
    // Without marks there is no page to end: the index and the counts gathered so far carry on,
    // and only the start and the job move to this point. A form feed ends a page even when it is
    // blank.
    if (!formFeed && !m_marks) {
      m_page.firstItem = m_r->items.size();
      m_page.offset = m_pos;
      m_page.job = m_r->jobs;
      return;
    }
    m_page.ended = formFeed;
    m_page.pageSize = m_setup.pageSize;
    m_page.orientation = m_setup.orientation;
    m_page.source = m_setup.source;
    m_page.duplex = m_setup.duplex;
    m_page.copies = m_setup.copies;
    m_page.units = m_setup.units;
    m_page.topMargin = m_setup.topMargin;
    m_page.endItem = m_r->items.size();
    m_r->pages.push_back(m_page);
    ++m_pagesEnded;
    // HandOn empties the items, so it has to run before NewPage takes the item count as the next
    // page's first item.
    if (m_onPage) HandOn();
    NewPage(m_pos);
  }

  // The page just ended goes to the hook with what was read since the page
  // before; the resolution is the one known so far (a job's PJL line, else
  // the units of measure). Raster graphics are closed at every page end, so
  // none refers to an item dropped here; soft fonts and patterns stay.
  void HandOn() {
    // The units of measure are lent to the hook as the resolution and taken back afterwards. With
    // 600 units and no PJL line the hook sees 600, while the stored value stays 0 so that a later
    // unit command still counts.
    const int resolution = m_r->resolution;
    if (resolution == 0) m_r->resolution = m_unitsSeen;
    if (!m_onPage(*m_r)) m_stopped = true;
    m_r->resolution = resolution;
    m_r->items.clear();
    m_r->rasters.clear();
    m_r->pages.clear();
    // The total now starts afresh, which turns the stream's raster limit into one for the span
    // between two pages handed on.
    m_totalRaster = 0;
  }

  // ---- framing ---------------------------------------------------------------

  void Uel() {
    // The order matters: the raster and the character are completed while their page is still
    // open, and EndPage comes before the job count goes up, so that the page ended keeps the
    // number of its own job.
    if (m_raster) EndRaster(m_pos);
    if (!m_r->ok) return;
    CloseChar(m_pos);
    if (!m_r->ok) return;
    EndPage(false);
    Item item;
    item.kind = Item::Kind::kUel;
    item.offset = m_pos;
    Push(item);
    m_pos += kUelSize;
    ++m_r->jobs;
    // EndPage has set up the page that follows with the old job number.
    m_page.job = m_r->jobs;
    m_hpgl = false;
    m_parsing = 0;
    // PJL lines up to the language switch (or the next escape).
    while (m_pos < m_n) {
      // Blank space is looked past without being consumed: if no "@PJL" follows, m_pos stays and
      // the bytes are read as ordinary controls or text.
      size_t p = m_pos;
      while (p < m_n && (m_d[p] == '\r' || m_d[p] == '\n' || m_d[p] == ' ' || m_d[p] == '\t')) ++p;
      if (!At(m_d, m_n, p, "@PJL", 4)) break;
      // A line also ends at an ESC, so a universal exit that follows without a line feed is not
      // swallowed.
      size_t end = p;
      while (end < m_n && m_d[end] != '\n' && m_d[end] != kEsc) ++end;
      Item line;
      line.kind = Item::Kind::kPjl;
      line.offset = p;
      size_t textEnd = end;
      while (textEnd > p && (m_d[textEnd - 1] == '\r' || m_d[textEnd - 1] == ' ')) --textEnd;
      line.text.assign(reinterpret_cast<const char*>(m_d + p), textEnd - p);
      m_pos = end < m_n && m_d[end] == '\n' ? end + 1 : end;
      Pjl(line.text);
      Push(std::move(line));
    }
  }

  void Pjl(const std::string& line) {
    std::string upper = line;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The name and the '=' must be adjacent, and the number is read 11 characters on, the length
    // of "RESOLUTION=". The line "@PJL SET RESOLUTION=600" gives 600, in either letter case.
    const size_t at = upper.find("RESOLUTION=");
    if (at != std::string::npos && upper.rfind("@PJL SET", 0) == 0) {
      const int r = std::atoi(upper.c_str() + at + 11);
      // Numbers outside 1 to 4800, and text that atoi turns into 0, leave the resolution known
      // before.
      if (r > 0 && r <= 4800) m_r->resolution = r;
    }
  }

  // Sorts out what comes next by its first bytes. Text is last, since it takes whatever the
  // earlier tests did not claim.
  void Pcl() {
    const uint8_t b = m_d[m_pos];
    if (b == kEsc) {
      Escape();
      return;
    }
    if (b == 0x0C) {
      Item item;
      item.kind = Item::Kind::kFormFeed;
      item.offset = m_pos;
      // The raster is closed first, so that it is in the result when EndPage hands the page on.
      if (m_raster) {
        EndRaster(m_pos);
        if (!m_r->ok) return;
      }
      // Pushed before EndPage, which makes the form feed the last item of the page it ends.
      Push(item);
      ++m_pos;
      EndPage(true);
      return;
    }
    if (b == '\r' || b == '\n' || b == '\b' || b == '\t' || b == 0x0E || b == 0x0F) {
      Item item;
      item.kind = Item::Kind::kControl;
      item.offset = m_pos;
      item.text = std::string(1, static_cast<char>(b));
      Push(item);
      ++m_pos;
      return;
    }
    if (At(m_d, m_n, m_pos, "!R!", 3)) {
      Block();
      return;
    }
    Text();
  }

  // Reads a command block whole. Its "EXIT;" has to come before the next ESC; otherwise strict
  // mode fails and lenient mode takes the bytes as text.
  void Block() {
    const size_t start = m_pos;
    const uint8_t* found = nullptr;
    // A search that found no "EXIT;" before an ESC or the end holds for
    // every later start before that point: it is not made again.
    if (m_pos >= m_blockSearchEnd) {
      size_t p = m_pos + 3;
      for (; p + 5 <= m_n; ++p) {
        if (m_d[p] == kEsc) break;
        if (std::memcmp(m_d + p, "EXIT;", 5) == 0) {
          found = m_d + p;
          break;
        }
      }
      // p is where the search gave up: at the ESC, or near the end where "EXIT;" no longer fits.
      if (!found) m_blockSearchEnd = p;
    }
    if (!found) {
      if (m_strict) {
        Fail(start, "\"!R!\" block not closed by \"EXIT;\"");
        return;
      }
      Text();
      return;
    }
    Item item;
    item.kind = Item::Kind::kBlock;
    item.offset = start;
    const std::string body(reinterpret_cast<const char*>(m_d + start + 3), static_cast<size_t>(found - m_d) - start - 3);
    size_t from = 0;
    // With <= the piece after the last ';' is looked at too; pieces of blank space are dropped.
    // "!R! A; B; EXIT;" gives the commands A and B and the text "A; B".
    while (from <= body.size()) {
      size_t semi = body.find(';', from);
      if (semi == std::string::npos) semi = body.size();
      std::string cmd = body.substr(from, semi - from);
      const size_t a = cmd.find_first_not_of(" \t\r\n");
      const size_t z = cmd.find_last_not_of(" \t\r\n");
      if (a != std::string::npos) item.commands.push_back(cmd.substr(a, z - a + 1));
      from = semi + 1;
    }
    for (size_t i = 0; i < item.commands.size(); ++i) item.text += (i ? "; " : "") + item.commands[i];
    m_pos = static_cast<size_t>(found - m_d) + 5;
    ++m_page.blocks;
    Push(std::move(item));
  }

  // Tells whether a byte begins a two-byte character under the parsing method set by ESC&t#P.
  // Under methods not listed here a byte is a character by itself.
  bool IsLead(uint8_t b) const {
    switch (m_parsing) {
      case 21: return b >= 0x21;
      case 31: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
      case 38: return b >= 0x80;
      default: return false;
    }
  }

  // Gathers a run of text up to the next control byte, escape or command block. Under method 31
  // the bytes 83 41 42 are one pair and one single: 3 data bytes, 2 characters.
  void Text() {
    Item item;
    item.kind = Item::Kind::kText;
    item.offset = m_pos;
    item.hasData = true;
    item.dataOffset = m_pos;
    size_t p = m_pos;
    while (p < m_n) {
      const uint8_t b = m_d[p];
      // The second byte of a pair is taken without a look, even if its value is that of a control
      // code. A lead byte that is the last of the stream counts alone.
      if (IsLead(b) && p + 1 < m_n) {
        p += 2;
        ++item.chars;
        continue;
      }
      if (b == kEsc || b == 0x0C || b == '\r' || b == '\n' || b == '\b' || b == '\t' || b == 0x0E || b == 0x0F) break;
      // The first position is exempt: Block calls here in lenient mode with an unclosed "!R!" at
      // the start, which would otherwise stop the run before it began.
      if (p > m_pos && At(m_d, m_n, p, "!R!", 3)) break;
      ++p;
      ++item.chars;
    }
    if (p == m_pos) ++p, ++item.chars;  // a lone byte that starts nothing else
    item.dataLength = p - m_pos;
    m_page.textBytes += static_cast<int>(item.dataLength);
    m_marks = true;
    m_pos = p;
    Push(std::move(item));
  }

  // ---- escapes -------------------------------------------------------------

  void Escape() {
    // The byte after ESC decides: 0x21 to 0x2F opens a parameterised escape, 0x30 to 0x7E is a
    // two-character one.
    const size_t start = m_pos;
    if (m_pos + 1 >= m_n) {
      Fail(start, "ESC at the end of the stream");
      return;
    }
    const uint8_t c = m_d[m_pos + 1];
    if (c >= 0x21 && c <= 0x2F) {
      Parameterised(start);
      return;
    }
    if (c >= 0x30 && c <= 0x7E) {
      Item item;
      item.kind = Item::Kind::kTwoChar;
      item.offset = start;
      item.text = std::string(1, static_cast<char>(c));
      if (m_strict && !TwoCharName(static_cast<char>(c))) {
        Fail(start, "unknown two-character escape ESC " + ByteName(c));
        return;
      }
      m_pos += 2;
      // ESC E is accepted in HP-GL/2 context too, hence its place before the strict context test.
      // The raster is closed before Reset, because EndRaster still reads the palette that Reset
      // replaces.
      if (c == 'E') {
        if (m_raster) EndRaster(start);
        if (!m_r->ok) return;
        CloseChar(start);
        if (!m_r->ok) return;
        Push(item);
        Reset();
        EndPage(false);
        return;
      }
      if (m_hpgl && m_strict) {
        Fail(start, "PCL escape ESC " + std::string(1, static_cast<char>(c)) + " in HP-GL/2 context");
        return;
      }
      Push(item);
      if (c == 'Y' && !m_hpgl) {
        // Display functions: every byte up to ESC Z is printed, escapes
        // included, none carried out.
        size_t end = m_pos;
        while (end < m_n && !(m_d[end] == kEsc && end + 1 < m_n && m_d[end + 1] == 'Z')) ++end;
        if (end > m_pos) {
          Item text;
          text.kind = Item::Kind::kText;
          text.offset = m_pos;
          text.hasData = true;
          text.dataOffset = m_pos;
          text.dataLength = end - m_pos;
          text.chars = static_cast<int>(std::min<size_t>(end - m_pos, INT32_MAX));
          m_page.textBytes += static_cast<int>(std::min<size_t>(text.dataLength, INT32_MAX / 2));
          m_marks = true;
          Push(text);
        }
        // m_pos now stands at ESC Z, which is read next as an escape of its own, or at the end of
        // the stream if none came.
        m_pos = end;
      }
      return;
    }
    if (m_strict) {
      Fail(start, "ESC followed by " + ByteName(c));
      return;
    }
    // Lenient: the ESC is dropped.
    m_pos += 1;
  }

  void Reset() {
    m_hpgl = false;
    m_parsing = 0;
    m_cid = ImageConfig();
    // Palette() reads m_cid, so the configuration has to be cleared first; the result is the
    // two-entry palette of white and black.
    m_palette = Palette();
    m_palettes.clear();
    m_paletteControlId = 0;
    m_compression = 0;
    m_rasterWidth = -1;
    m_rasterHeight = -1;
    m_rasterResolution = 75;
    m_destWidth = m_destHeight = 0;
    m_polygonMode = false;
    m_havePolygon = false;
    m_setup.units = 300;
    m_setup.orientation = 0;
    m_setup.topMargin = -1;
  }

  // Splits one escape into an item for each parameter. A lower-case terminator lets another value
  // follow under the same group: ESC&l1o2A gives group "&l" with O = 1, then a combined A = 2.
  void Parameterised(size_t start) {
    std::string group(1, static_cast<char>(m_d[m_pos + 1]));
    size_t i = m_pos + 2;
    // The group letter is optional: ESC%0A has the group "%" alone.
    if (i < m_n && m_d[i] >= 0x60 && m_d[i] <= 0x7E) group += static_cast<char>(m_d[i++]);
    bool first = true;
    for (;;) {
      const size_t paramStart = i;
      if (i < m_n && (m_d[i] == '+' || m_d[i] == '-')) ++i;
      while (i < m_n && std::isdigit(m_d[i])) ++i;
      if (i < m_n && m_d[i] == '.') {
        ++i;
        while (i < m_n && std::isdigit(m_d[i])) ++i;
      }
      if (i - paramStart > 24) {
        Fail(paramStart, "value of more than 24 characters in ESC" + group);
        return;
      }
      if (i >= m_n) {
        Fail(start, "escape ESC" + group + " cut short at the end of the stream");
        return;
      }
      const uint8_t t = m_d[i];
      const bool upper = t >= 0x40 && t <= 0x5E;
      const bool lower = t >= 0x60 && t <= 0x7E;
      if (!upper && !lower) {
        // In lenient mode an escape that has already given a parameter may break off: reading goes
        // on at the odd byte, and value digits just before it are dropped.
        if (m_strict || first) {
          Fail(i, "byte " + ByteName(t) + " where ESC" + group + " needs its terminator");
          return;
        }
        m_pos = i;
        return;
      }
      Item item;
      item.kind = Item::Kind::kEscape;
      // A combined parameter has no ESC of its own, so its offset is that of its value.
      item.offset = first ? start : paramStart;
      item.group = group;
      // Lower-case terminators lie 0x20 above the upper-case ones: 'o' (0x6F) becomes 'O' (0x4F).
      item.terminator = static_cast<char>(upper ? t : t - 0x20);
      item.combined = !first;
      item.valueText.assign(reinterpret_cast<const char*>(m_d + paramStart), i - paramStart);
      item.hasValue = !item.valueText.empty() && item.valueText != "+" && item.valueText != "-";
      item.value = item.hasValue ? std::strtod(item.valueText.c_str(), nullptr) : 0;
      ++i;
      if (first && upper && group == "%" && item.terminator == 'X' && item.valueText == "-12345") {
        // Handled by Uel() at the loop; only reached for other forms.
      }
      if (m_strict && !FindEscape(group, item.terminator)) {
        Fail(item.offset, "unknown escape " + item.EscapeText());
        return;
      }
      const bool inHpgl = m_hpgl;
      if (inHpgl && !(group == "%" && (item.terminator == 'A' || item.terminator == 'B'))) {
        if (m_strict) {
          Fail(item.offset, "PCL escape " + item.EscapeText() + " in HP-GL/2 context");
          return;
        }
      }
      if (CarriesData(group, item.terminator)) {
        // The count is tested while it is still a double, so a negative, fractional or huge number
        // is refused before the cast to size_t.
        if (!item.hasValue || item.value < 0 || item.value != std::floor(item.value)) {
          Fail(item.offset, "data count \"" + item.valueText + "\" of " + item.EscapeText() + " is no count");
          return;
        }
        const double left = static_cast<double>(m_n - i);
        if (item.value > left) {
          Fail(item.offset, item.EscapeText() + " counts " + item.valueText + " data bytes, " +
                                std::to_string(m_n - i) + " left in the stream");
          return;
        }
        item.hasData = true;
        item.dataOffset = i;
        item.dataLength = static_cast<size_t>(item.value);
        // The data is stepped over here. Apply reads it through dataOffset, and a combined escape
        // goes on behind it.
        i += item.dataLength;
      }
      m_pos = i;
      ++m_page.escapes;
      // Pushed before Apply, which takes an index because a raster records the item that started
      // it.
      Push(item);
      if (!Apply(m_r->items.size() - 1)) return;
      if (upper) return;
      if (m_hpgl != inHpgl) return;  // a context switch ends the escape
      first = false;
    }
  }

  // Clamping first keeps the cast defined where long has 32 bits. The fraction is cut off, so 1.9
  // gives 1; the strict checks for units and orientation compare the result with the value as
  // written to notice that.
  long IntValue(const Item& it) const {
    const double v = std::clamp(it.value, -2147483647.0, 2147483647.0);
    return static_cast<long>(v);
  }

  // Applies an escape to the reader's state and checks its data. False
  // after a failure.
  bool Apply(size_t index) {
    const Item it = m_r->items[index];
    const std::string& g = it.group;
    const char t = it.terminator;
    const long v = IntValue(it);
    auto key = [&](const char* group, char term) { return g == group && t == term; };
    if (key("%", 'B')) {
      // Entering HP-GL/2 ends an open raster graphic. Adding its last row may hit a size limit, so
      // the outcome is read from ok.
      if (m_raster) EndRaster(it.offset);
      m_hpgl = true;
      return m_r->ok;
    }
    if (key("%", 'A')) {
      // Outside HP-GL/2 (after ESC E, which ends it) the switch back means
      // the writer took HP-GL/2 to be in force where it was not.
      if (m_strict && !m_hpgl) return Fail(it.offset, it.EscapeText() + " outside HP-GL/2 context");
      if (m_strict && m_polygonMode) return Fail(it.offset, "HP-GL/2 context left inside polygon mode");
      m_hpgl = false;
      return true;
    }
    if (key("&l", 'X')) m_setup.copies = static_cast<int>(v);
    if (key("&l", 'S')) m_setup.duplex = static_cast<int>(v);
    // A page size, orientation or page length puts the top margin back to
    // the printer's half inch.
    if (key("&l", 'A') || key("&l", 'O') || key("&l", 'P')) m_setup.topMargin = -1;
    if (key("&l", 'E')) m_setup.topMargin = static_cast<int>(v);
    if (key("&l", 'A')) m_setup.pageSize = static_cast<int>(v);
    if (key("&l", 'O')) m_setup.orientation = static_cast<int>(v);
    if (key("&l", 'H')) m_setup.source = static_cast<int>(v);
    // The values a printer takes for the unit of measure, the raster
    // presentation and the orientation; it ignores any other.
    if (key("&u", 'D') && m_strict) {
      static constexpr long kUnits[] = {96,  100, 120, 144, 150, 160,  180,  200,  225,  240,  288,  300,  360,
                                        400, 450, 480, 600, 720, 800, 900, 1200, 1440, 1800, 2400, 3600, 7200};
      if (std::find(std::begin(kUnits), std::end(kUnits), v) == std::end(kUnits) || it.value != static_cast<double>(v))
        return Fail(it.offset, "unit of measure " + it.valueText + " (96 to 7200 units an inch, of the values a printer takes)");
    }
    if (key("*r", 'F') && m_strict && v != 0 && v != 3)
      return Fail(it.offset, "raster presentation " + it.valueText + " (0 or 3)");
    if (key("&l", 'O') && m_strict && (v < 0 || v > 3 || it.value != static_cast<double>(v)))
      return Fail(it.offset, "orientation " + it.valueText + " (0 to 3)");
    if (key("&u", 'D')) {
      m_setup.units = static_cast<int>(v);
      // Kept aside and not written to the result at once, since a PJL RESOLUTION line takes
      // precedence even when it comes later.
      if (m_r->resolution == 0 && v > 0 && v <= 4800) m_unitsSeen = static_cast<int>(v);
    }
    if (key("&t", 'P')) m_parsing = static_cast<int>(v);
    if (key("*t", 'R') && v > 0) m_rasterResolution = static_cast<int>(v);
    if (key("*r", 'S')) m_rasterWidth = v;
    if (key("*r", 'T')) m_rasterHeight = v;
    if (key("*t", 'H')) m_destWidth = v;
    if (key("*t", 'V')) m_destHeight = v;
    // Simple colour: 3 selects three planes of RGB and -3 three planes of CMY, both with 8 palette
    // entries; other values go back to monochrome. The palette is built last because it depends on
    // m_cid.
    if (key("*r", 'U')) {
      m_cid = ImageConfig();
      if (v == 3 || v == -3) {
        m_cid.set = true;
        m_cid.space = v == 3 ? 0 : 1;
        m_cid.encoding = 0;  // by plane
        m_cid.bitsPerIndex = 3;
      }
      m_palette = Palette();
    }
    // The palette in force: colour entries, saved and selected palettes.
    if (key("*v", 'A')) m_component[0] = it.value;
    if (key("*v", 'B')) m_component[1] = it.value;
    if (key("*v", 'C')) m_component[2] = it.value;
    if (key("*v", 'I')) {
      // An index past the palette is ignored: with 8 entries, 24 bytes, 7 is the last that fits.
      if (v >= 0 && static_cast<size_t>(v) * 3 + 3 <= m_palette.size()) {
        for (int k = 0; k < 3; ++k) {
          const double c = std::clamp(std::round(m_component[k]), 0.0, 255.0);
          const auto b = static_cast<uint8_t>(c);
          // The palette holds RGB in either space, so CMY components are inverted: 255, 0, 0 is
          // stored as 0, 255, 255.
          m_palette[static_cast<size_t>(v) * 3 + static_cast<size_t>(k)] = m_cid.space == 1 ? static_cast<uint8_t>(255 - b) : b;
        }
      }
      // Cleared even when the index was ignored, so the next entry starts from zeros.
      m_component[0] = m_component[1] = m_component[2] = 0;
    }
    if (key("&p", 'I')) m_paletteControlId = v;
    if (key("&p", 'C')) {
      // Control 6 saves a copy under the current id, 0 drops the saved palettes and 2 drops the
      // one with that id. The palette in force is not touched by any of them.
      if (v == 6) m_palettes[m_paletteControlId] = m_palette;
      if (v == 0) m_palettes.clear();
      if (v == 2) m_palettes.erase(m_paletteControlId);
    }
    if (key("&p", 'S')) {
      const auto found = m_palettes.find(v);
      // This is a copy, so later colour entries do not alter the saved palette. An unknown id
      // leaves the palette in force as it is.
      if (found != m_palettes.end()) m_palette = found->second;
    }
    if (key("*b", 'M')) {
      if (m_strict && v != 0 && v != 1 && v != 2 && v != 3 && v != 5)
        return Fail(it.offset, "compression method " + it.valueText + " (0, 1, 2, 3 or 5)");
      // Lenient mode stores unknown methods too; DecodePlane fails on them if a transfer comes.
      m_compression = static_cast<int>(v);
    }
    if (key("*r", 'A')) {
      // In lenient mode a second start is passed over and the open raster goes on.
      if (m_raster) {
        if (m_strict) return Fail(it.offset, "raster graphics started again before their end");
        return true;
      }
      StartRaster(index, static_cast<int>(v));
      return m_r->ok;
    }
    if (key("*r", 'B') || key("*r", 'C')) {
      if (m_raster) EndRaster(it.offset);
      // The C form also puts the printer back to uncompressed rows; the B
      // form keeps the method for the next raster graphic.
      if (it.terminator == 'C') m_compression = 0;
      return m_r->ok;
    }
    if (key("*b", 'Y')) {
      if (m_raster) {
        if (v > 0) {
          // A row still waiting for planes is finished first, so that the blank rows fall after
          // it.
          FinishRow();
          for (long k = 0; k < v && m_r->ok; ++k) AddRow(std::vector<uint8_t>(), it.offset);
          // The skipped rows are blank, so the next delta row has to build on zeros and not on the
          // last row sent.
          for (auto& s : m_raster->seeds) std::fill(s.begin(), s.end(), 0);
        }
      }
      return m_r->ok;
    }
    if (key("*b", 'W') || key("*b", 'V')) {
      // Lenient mode opens a raster graphic, at start mode 0, for a transfer that has none; the
      // transfer's own item then counts as its start.
      if (!m_raster) {
        if (m_strict) return Fail(it.offset, "raster transfer " + it.EscapeText() + " outside raster graphics");
        StartRaster(index, 0);
        if (!m_r->ok) return false;
      }
      Transfer(it, t == 'V');
      return m_r->ok;
    }
    if (key("*c", 'G')) m_patternId = v;
    if (key("*c", 'P')) {
      ++m_page.fills;
      m_marks = true;
    }
    if (key("*c", 'W')) return PatternData(it);
    if (key("*v", 'W')) return ImageData(it);
    if (key("*o", 'W')) return DriverConfig(it);
    if (key("*c", 'D')) m_fontId = v;
    if (key("*c", 'E')) m_charCode = v;
    if (key("*c", 'F')) return FontControl(it, v);
    if (key(")s", 'W')) return FontHeader(it);
    if (key("(s", 'W')) return CharData(it);
    return true;
  }

  // ---- raster graphics -------------------------------------------------------

  void StartRaster(size_t index, int mode) {
    // Built apart and moved into m_raster at the end, so a width beyond the limit leaves no raster
    // open. The resolution and the image-data configuration are copied here, so changes to them
    // during the raster do not reach it.
    auto open = std::make_unique<OpenRaster>();
    Raster& r = open->r;
    r.offset = m_r->items[index].offset;
    r.item = index;
    r.page = m_page.index;
    r.startMode = mode;
    r.resolution = m_rasterResolution;
    r.destWidth = m_destWidth;
    r.destHeight = m_destHeight;
    // A destination size counts in start modes 2 and 3; one of its two sides is enough.
    r.scaled = (mode == 2 || mode == 3) && (m_destWidth > 0 || m_destHeight > 0);
    r.encoding = m_cid.set ? m_cid.encoding : -1;
    r.colorSpace = m_cid.space;
    if (!m_cid.set) {
      r.planes = 1;
      r.bitsPerPixel = 1;
    } else {
      // Indexed by plane has one plane for each bit of the index, while indexed by pixel packs the
      // bits into a single plane. Direct colour has three planes of one bit, or by pixel the sum
      // of the primaries, 24 bits at 8 each.
      switch (m_cid.encoding) {
        case 0: r.planes = std::max(1, m_cid.bitsPerIndex); r.bitsPerPixel = 1; break;
        case 1: r.planes = 1; r.bitsPerPixel = std::max(1, m_cid.bitsPerIndex); break;
        case 2: r.planes = 3; r.bitsPerPixel = 1; break;
        default: r.planes = 1; r.bitsPerPixel = m_cid.bitsPerPrimary[0] + m_cid.bitsPerPrimary[1] + m_cid.bitsPerPrimary[2]; break;
      }
    }
    if (m_rasterWidth > 0) {
      if (m_rasterWidth > m_limits.maxRasterWidth) {
        Fail(r.offset, "raster width " + std::to_string(m_rasterWidth) + " beyond the limit of " +
                           std::to_string(m_limits.maxRasterWidth));
        return;
      }
      open->knownWidth = true;
      r.width = m_rasterWidth;
      // Rounded up to whole bytes: 100 pixels take 13 bytes at 1 bit and 300 at 24 bits.
      open->planeBytes = (static_cast<size_t>(m_rasterWidth) * static_cast<size_t>(r.bitsPerPixel) + 7) / 8;
    }
    // One seed for each plane, zeroed so that a delta row sent first builds on a blank row.
    open->seeds.assign(static_cast<size_t>(r.planes), std::vector<uint8_t>(open->planeBytes, 0));
    m_raster = std::move(open);
    ++m_page.rasters;
    m_marks = true;
  }

  void FinishRow() {
    OpenRaster& o = *m_raster;
    // No plane pending means there is nothing to finish: PushPlane adds a row as soon as it is
    // complete.
    if (o.plane == 0) return;
    // A row cut short by its planes: the missing planes are blank.
    std::vector<uint8_t> row = std::move(o.row);
    // A moved-from vector has no promised content, so it is cleared before the next row uses it.
    o.row.clear();
    o.plane = 0;
    AddRow(std::move(row), 0);
  }

  void AddRow(std::vector<uint8_t> row, size_t offset) {
    OpenRaster& o = *m_raster;
    if (o.rows.size() >= static_cast<size_t>(m_limits.maxRasterRows)) {
      Fail(offset, "raster of more than " + std::to_string(m_limits.maxRasterRows) + " rows");
      return;
    }
    // The 16 bytes added for a row make blank rows, which hold no data, count towards the limits
    // too.
    o.bytes += row.size() + 16;
    m_totalRaster += row.size() + 16;
    if (o.bytes > m_limits.maxRasterBytes || m_totalRaster > m_limits.maxTotalRasterBytes) {
      Fail(offset, "raster data beyond the size limit");
      return;
    }
    o.rows.push_back(std::move(row));
  }

  // Decodes one plane's data into the seed of that plane.
  bool DecodePlane(const uint8_t* p, size_t n, std::vector<uint8_t>& seed, int method, size_t offset) {
    OpenRaster& o = *m_raster;
    // Without a set width a plane may take 4 bytes for each pixel of the width limit, 262140 by
    // default.
    const size_t limit = o.knownWidth ? o.planeBytes : static_cast<size_t>(m_limits.maxRasterWidth) * 4;
    // Fits the row to a known width and makes it the new seed, so that a delta row can follow a
    // row sent by another method.
    auto fit = [&](std::vector<uint8_t> bytes) {
      if (o.knownWidth) bytes.resize(o.planeBytes, 0);
      seed = std::move(bytes);
    };
    switch (method) {
      case 0:
        fit(std::vector<uint8_t>(p, p + std::min(n, limit)));
        return true;
      case 1: {
        auto out = pxldec::DecodeRunLength(p, n);
        if (!out) return Fail(offset, "run-length row of an odd byte count");
        if (out->size() > limit) out->resize(limit);
        fit(std::move(*out));
        return true;
      }
      case 2: {
        auto out = pxldec::DecodePackBits(p, n, SIZE_MAX);
        if (!out) return Fail(offset, "PackBits row cut short");
        if (out->size() > limit) out->resize(limit);
        fit(std::move(*out));
        return true;
      }
      case 3: {
        const auto extent = DeltaRowExtent(p, n);
        if (!extent) return Fail(offset, "delta-row code cut short");
        // With no set width the seed may be shorter than the code reaches. It is first grown with
        // zeros up to that point, within the limit.
        if (!o.knownWidth && seed.size() < std::min(*extent, limit)) seed.resize(std::min(*extent, limit), 0);
        auto out = pxldec::DecodeDeltaRow(p, n, seed);
        if (!out) return Fail(offset, "delta-row code cut short");
        seed = std::move(*out);
        return true;
      }
      default:
        return Fail(offset, "compression method " + std::to_string(method) + " is no row code");
    }
  }

  // Joins planes into a row. The plane comes by value because the seed it is copied from has to
  // stay for the next row. With three planes, V V W makes one row; a W after fewer planes ends the
  // row early.
  void PushPlane(std::vector<uint8_t> plane, bool last, size_t offset) {
    OpenRaster& o = *m_raster;
    o.row.insert(o.row.end(), plane.begin(), plane.end());
    ++o.plane;
    if (last || o.plane >= o.r.planes) {
      std::vector<uint8_t> row = std::move(o.row);
      o.row.clear();
      o.plane = 0;
      AddRow(std::move(row), offset);
    }
  }

  // Decodes one ESC*b#W or ESC*b#V. The plane flag is true for V, which leaves the row open while
  // planes are missing; W completes it whatever their number.
  void Transfer(const Item& it, bool plane) {
    OpenRaster& o = *m_raster;
    ++o.r.transfers;
    const uint8_t* p = m_d + it.dataOffset;
    const size_t n = it.dataLength;
    if (std::find(o.r.compressions.begin(), o.r.compressions.end(), m_compression) == o.r.compressions.end())
      o.r.compressions.push_back(m_compression);
    if (m_compression == 5) {
      if (plane && m_strict) {
        Fail(it.offset, "adaptive compression sent by plane");
        return;
      }
      // Method 5 adds whole rows by itself and so does not go through PushPlane.
      Adaptive(p, n, it.dataOffset);
      return;
    }
    const size_t planeIndex = std::min(static_cast<size_t>(o.plane), o.seeds.size() - 1);
    if (!DecodePlane(p, n, o.seeds[planeIndex], m_compression, it.offset)) return;
    if (plane && o.plane + 1 >= o.r.planes && m_strict) {
      // The last plane of a row comes with W; a V there starts a plane the
      // row does not have.
    }
    PushPlane(o.seeds[planeIndex], !plane, it.offset);
  }

  // Compression method 5: blocks of a command byte, a 16-bit count (high
  // byte first) and, for commands 0 to 3, that many bytes of row code.
  void Adaptive(const uint8_t* p, size_t n, size_t offset) {
    OpenRaster& o = *m_raster;
    size_t i = 0;
    while (i < n && m_r->ok) {
      if (n - i < 3) {
        Fail(offset + i, "adaptive block header cut short");
        return;
      }
      // For commands 0 to 3 the count is the length of one row's code, and the command is the
      // method given to DecodePlane. For 4 and 5 it is a number of rows and no data follows. 00 00
      // 02 AA 55 is a row of two bytes, 04 00 03 three blank rows.
      const int cmd = p[i];
      const size_t count = (static_cast<size_t>(p[i + 1]) << 8) | p[i + 2];
      i += 3;
      // Rows of this method use the first seed alone, which is also the row that command 5
      // repeats.
      std::vector<uint8_t>& seed = o.seeds[0];
      if (cmd <= 3) {
        if (n - i < count) {
          Fail(offset + i - 3, "adaptive row of " + std::to_string(count) + " bytes runs past its transfer");
          return;
        }
        if (!DecodePlane(p + i, count, seed, cmd, offset + i - 3)) return;
        i += count;
        AddRow(seed, offset + i);
      } else if (cmd == 4 || cmd == 5) {
        // Clearing the seed, and not just adding blank rows, lets a delta row after them start
        // from zeros.
        if (cmd == 4) std::fill(seed.begin(), seed.end(), 0);
        for (size_t k = 0; k < count && m_r->ok; ++k) AddRow(seed, offset + i - 3);
      } else {
        Fail(offset + i - 3, "adaptive block command " + std::to_string(cmd) + " (0 to 5)");
        return;
      }
    }
  }

  void EndRaster(size_t offset) {
    (void)offset;
    OpenRaster& o = *m_raster;
    // Adds pending planes first. If that hits a limit, the raster is not put into the result.
    FinishRow();
    if (!m_r->ok) return;
    Raster& r = o.r;
    size_t rowBytes = o.knownWidth ? o.planeBytes * static_cast<size_t>(r.planes) : 0;
    if (!o.knownWidth) {
      // With no set width the widest row gives it. Trailing zero bytes of single-plane rows are
      // not counted, so padding does not widen the image.
      size_t used = 0;
      for (const auto& row : o.rows) {
        size_t end = row.size();
        while (end > 0 && row[end - 1] == 0) --end;
        used = std::max(used, end);
      }
      // By plane, a row holds the planes one after the other: the widest
      // plane sets the width.
      size_t planeBytes = used;
      if (r.planes > 1) {
        planeBytes = 0;
        for (const auto& row : o.rows) planeBytes = std::max(planeBytes, row.size() / static_cast<size_t>(r.planes));
      }
      // 30 bytes at 24 bits a pixel give 10 pixels.
      r.width = static_cast<long>(planeBytes * 8 / static_cast<size_t>(std::max(1, r.bitsPerPixel)));
      rowBytes = planeBytes * static_cast<size_t>(r.planes);
      o.planeBytes = planeBytes;
    }
    r.rowBytes = rowBytes;
    r.height = static_cast<long>(o.rows.size());
    // Filled with zeros at the full size, so blank and short rows need no treatment beyond copying
    // the bytes they have.
    r.rows.assign(rowBytes * o.rows.size(), 0);
    for (size_t k = 0; k < o.rows.size(); ++k) {
      const auto& row = o.rows[k];
      if (r.planes > 1 && !o.knownWidth) {
        // Planes of unequal lengths: each to its place.
        const size_t each = row.size() / static_cast<size_t>(r.planes);
        const size_t count = std::min(each, o.planeBytes);
        for (int pl = 0; pl < r.planes && count > 0; ++pl)
          std::memcpy(&r.rows[k * rowBytes + static_cast<size_t>(pl) * o.planeBytes], row.data() + static_cast<size_t>(pl) * each,
                      count);
      } else if (const size_t count = std::min(row.size(), rowBytes); count > 0) {
        std::memcpy(&r.rows[k * rowBytes], row.data(), count);
      }
    }
    r.palette = m_palette;
    m_r->rasters.push_back(std::move(r));
    // r refers into *m_raster, so the reset has to come last.
    m_raster.reset();
  }

  // The default palette of the configuration in force, RGB an entry.
  std::vector<uint8_t> Palette() const {
    std::vector<uint8_t> pal;
    if (!m_cid.set) {
      pal = {255, 255, 255, 0, 0, 0};
      return pal;
    }
    // Bit 0 of the index adds red, bit 1 green and bit 2 blue, so 5 is red with blue.
    static const uint8_t rgb8[8][3] = {{0, 0, 0},     {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                       {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    const int bits = std::clamp(m_cid.bitsPerIndex, 1, 8);
    const int entries = 1 << bits;
    // Entries past 7 repeat the eighth colour, white for RGB and black for CMY, until the stream
    // assigns them.
    for (int e = 0; e < entries; ++e) {
      const uint8_t* c = rgb8[std::min(e, 7)];
      if (m_cid.space == 1) {
        // CMY runs through the same table from its end: entry 0 is white and entry 1 is cyan (0,
        // 255, 255).
        const uint8_t* k = rgb8[7 - std::min(e, 7)];
        pal.insert(pal.end(), k, k + 3);
      } else {
        pal.insert(pal.end(), c, c + 3);
      }
    }
    // The loop would have made the two entries black and red, or white and cyan; with one bit they
    // are black and white instead.
    if (bits == 1) pal = {0, 0, 0, 255, 255, 255};
    if (bits == 1 && m_cid.space == 1) pal = {255, 255, 255, 0, 0, 0};
    return pal;
  }

  // ---- patterns and colour -------------------------------------------------

  std::string Data(const Item& it) const {
    // Parameterised has made sure that this range lies within the stream.
    return std::string(reinterpret_cast<const char*>(m_d + it.dataOffset), it.dataLength);
  }

  // The header holds the format at byte 0, the bits a pixel at 2, the height at 4 and the width at
  // 6; formats from 20 on add the two resolutions at 8 and 10. The pattern takes the id that
  // ESC*c#G set last.
  bool PatternData(const Item& it) {
    const std::string d = Data(it);
    if (d.size() < 8) return Fail(it.offset, "pattern of " + std::to_string(d.size()) + " bytes, shorter than its 8-byte header");
    Pattern p;
    p.offset = it.offset;
    p.page = m_page.index;
    p.id = m_patternId;
    p.format = static_cast<uint8_t>(d[0]);
    p.bits = static_cast<uint8_t>(d[2]);
    p.height = static_cast<int>(Be16(d, 4));
    p.width = static_cast<int>(Be16(d, 6));
    size_t header = 8;
    if (p.format >= 20) {
      if (d.size() < 12) return Fail(it.offset, "format " + std::to_string(p.format) + " pattern without its 12-byte header");
      p.xResolution = static_cast<int>(Be16(d, 8));
      p.yResolution = static_cast<int>(Be16(d, 10));
      header = 12;
    }
    if (m_strict) {
      if (p.format != 0 && p.format != 1 && p.format != 20 && p.format != 21)
        return Fail(it.offset, "pattern format " + std::to_string(p.format) + " (0, 1, 20 or 21)");
      if (d[1] != 0) return Fail(it.offset + 1, "pattern continuation byte not 0");
      if (d[3] != 0) return Fail(it.offset + 3, "pattern reserved byte not 0");
      if ((p.format == 0 && p.bits != 1) || (p.bits != 1 && p.bits != 2 && p.bits != 4 && p.bits != 8))
        return Fail(it.offset, "pattern of " + std::to_string(p.bits) + " bits a pixel in format " + std::to_string(p.format));
      if (p.width < 1 || p.height < 1) return Fail(it.offset, "pattern of no pixels");
      if (p.format >= 20 && (p.xResolution < 1 || p.yResolution < 1)) return Fail(it.offset, "pattern resolution 0");
    }
    // With direct colour in force a pixel is three bytes and not an index. This ties the pattern
    // to the configuration in force when it arrives, so a later change does not alter how it was
    // read.
    p.direct = p.format != 0 && m_cid.set && (m_cid.encoding == 2 || m_cid.encoding == 3) && p.bits == 8;
    p.rowBytes = p.direct ? static_cast<size_t>(p.width) * 3 : (static_cast<size_t>(p.width) * static_cast<size_t>(p.bits) + 7) / 8;
    // An 8 x 8 pattern of 1 bit in format 0 needs 8 + 8 = 16 bytes; in direct colour and format 20
    // it needs 12 + 24 x 8 = 204.
    const size_t need = header + p.rowBytes * static_cast<size_t>(p.height);
    if (m_strict && d.size() != need)
      return Fail(it.offset, "pattern count " + std::to_string(d.size()) + ", its " + std::to_string(p.width) + " x " +
                                 std::to_string(p.height) + " pixels need " + std::to_string(need));
    // Leniently a pattern cut short keeps the rows it has.
    if (need > d.size()) p.height = p.rowBytes ? static_cast<int>((d.size() - header) / p.rowBytes) : 0;
    p.data = d.substr(header, p.rowBytes * static_cast<size_t>(p.height));
    ++m_page.patterns;
    m_r->patterns.push_back(std::move(p));
    return true;
  }

  // Takes the colour space, the pixel encoding, the bits of an index and the bits of the three
  // primaries from the first 6 bytes. The rest of a long form is checked for its length in strict
  // mode and is not kept.
  bool ImageData(const Item& it) {
    const std::string d = Data(it);
    if (d.size() < 6) return Fail(it.offset, "image-data configuration of " + std::to_string(d.size()) + " bytes (at least 6)");
    ImageConfig c;
    c.set = true;
    c.space = static_cast<uint8_t>(d[0]);
    c.encoding = static_cast<uint8_t>(d[1]);
    c.bitsPerIndex = static_cast<uint8_t>(d[2]);
    for (int k = 0; k < 3; ++k) c.bitsPerPrimary[k] = static_cast<uint8_t>(d[3 + k]);
    if (m_strict) {
      if (c.space > 4) return Fail(it.offset, "colour space " + std::to_string(c.space) + " (0 to 4)");
      if (c.encoding > 3) return Fail(it.offset, "pixel encoding mode " + std::to_string(c.encoding) + " (0 to 3)");
      const int extra = LongFormLength(c.space);
      if (d.size() != 6 && static_cast<int>(d.size()) != 6 + extra)
        return Fail(it.offset, "image-data configuration of " + std::to_string(d.size()) + " bytes for colour space " +
                                   std::to_string(c.space) + " (6 or " + std::to_string(6 + extra) + ")");
      if (c.encoding <= 1 && (c.bitsPerIndex < 1 || c.bitsPerIndex > 8))
        return Fail(it.offset + 2, "bits per index " + std::to_string(c.bitsPerIndex) + " (1 to 8)");
      if (c.encoding == 3 && (c.bitsPerPrimary[0] != 8 || c.bitsPerPrimary[1] != 8 || c.bitsPerPrimary[2] != 8))
        return Fail(it.offset + 3, "direct by pixel with other than 8 bits a primary");
    }
    // Replaced after the checks, so a refused configuration leaves the old one. The new default
    // palette discards colour entries made before; saved palettes stay.
    m_cid = c;
    m_palette = Palette();
    return true;
  }

  // Checks the form and stores nothing beyond the item already pushed. Byte 1 is the function; in
  // strict mode function 5 takes 4 bytes in total and the others 3.
  bool DriverConfig(const Item& it) {
    const std::string d = Data(it);
    if (d.size() < 3) return Fail(it.offset, "driver configuration of " + std::to_string(d.size()) + " bytes (at least 3)");
    if (m_strict) {
      const int function = static_cast<uint8_t>(d[1]);
      const size_t need = function == 5 ? 4 : 3;
      if (function != 0 && function != 1 && function != 3 && function != 4 && function != 5)
        return Fail(it.offset, "driver configuration function " + std::to_string(function) + " (0, 1, 3, 4 or 5)");
      if (d.size() != need)
        return Fail(it.offset, "driver configuration function " + std::to_string(function) + " of " +
                                   std::to_string(d.size()) + " bytes (" + std::to_string(need) + ")");
    }
    return true;
  }

  // ---- soft fonts ------------------------------------------------------------

  SoftFont* FindFont(long id) {
    // The map holds indices and not pointers because the fonts vector moves as it grows. The
    // pointer returned is good until a font is added.
    const auto found = m_fontById.find(id);
    return found == m_fontById.end() ? nullptr : &m_r->fonts[found->second];
  }

  // Values 0 and 1 delete the fonts that still have an ID, 2 the current one; 3 to 6 change
  // nothing here. Deleted fonts stay in the result with their mark and are no longer found by ID.
  bool FontControl(const Item& it, long v) {
    CloseChar(it.offset);
    if (!m_r->ok) return false;
    if (m_strict && (v < 0 || v > 6)) return Fail(it.offset, "font control " + it.valueText + " (0 to 6)");
    if (v == 0 || v == 1) {
      for (const auto& [id, index] : m_fontById) m_r->fonts[index].deleted = true;
      m_fontById.clear();
    } else if (v == 2) {
      if (SoftFont* f = FindFont(m_fontId)) f->deleted = true;
      m_fontById.erase(m_fontId);
    }
    return true;
  }

  // Adds a soft font under the current ID. A second header for the same ID adds another font, and
  // the map then leads to the new one; the earlier font stays in the list with its characters.
  bool FontHeader(const Item& it) {
    // The character before is checked for completeness now, as a continuation block after this
    // header has nothing to join to.
    CloseChar(it.offset);
    if (!m_r->ok) return false;
    const std::string d = Data(it);
    SoftFont f;
    f.id = m_fontId;
    f.offset = it.offset;
    f.page = m_page.index;
    f.header = d;
    if (m_strict && m_fontId < 0) return Fail(it.offset, "font header without a font ID (ESC*c#D)");
    if (d.size() < 64) return Fail(it.offset, "font header of " + std::to_string(d.size()) + " bytes (at least 64)");
    const unsigned descriptor = Be16(d, 0);
    f.headerFormat = static_cast<uint8_t>(d[2]);
    f.fontType = static_cast<uint8_t>(d[3]);
    f.spacing = static_cast<uint8_t>(d[13]);
    f.symbolSet = static_cast<int>(Be16(d, 14));
    // The name is at most 16 bytes, 48 to 63, and stops at a NUL if one comes sooner.
    for (size_t k = 48; k < 64 && d[k] != '\0'; ++k) f.name += d[k];
    if (f.headerFormat == 16 || f.headerFormat == 15 || f.headerFormat == 11 || f.headerFormat == 20) {
      if (d.size() >= 72) f.technology = static_cast<uint8_t>(d[70]);
    }
    if (m_strict) {
      if (f.headerFormat != 16) return Fail(it.offset, "font header format " + std::to_string(f.headerFormat) + " (16)");
      if (descriptor != 72) return Fail(it.offset, "font descriptor size " + std::to_string(descriptor) + " (72)");
      if (d.size() < 72) return Fail(it.offset, "format 16 font header of " + std::to_string(d.size()) + " bytes");
      if (f.technology != 1 && f.technology != 254)
        return Fail(it.offset + 70, "font scaling technology " + std::to_string(f.technology) + " (1 TrueType, 254 bitmap)");
    }
    // The segments start where the descriptor ends. In lenient mode a descriptor size that does
    // not fit leaves them unread.
    if (f.headerFormat == 16 && d.size() >= 72 && descriptor >= 72 && descriptor <= d.size()) {
      if (!Segments(it, d, descriptor, &f)) return false;
    }
    // A printer refuses a scalable or universal header (format 15 or 16)
    // whose bytes from byte 64 to its end, the checksum byte last, do not
    // sum to 0 modulo 256: the font is corrupt and none of its text prints.
    if (f.headerFormat == 15 || f.headerFormat == 16) {
      if (d.size() < 66) return Fail(it.offset, "format " + std::to_string(f.headerFormat) + " font header of " + std::to_string(d.size()) + " bytes has no checksum byte after byte 64");
      unsigned sum = 0;
      for (size_t k = 64; k < d.size(); ++k) sum += static_cast<uint8_t>(d[k]);
      if (sum % 256 != 0)
        return Fail(it.dataOffset + d.size() - 1, "font header checksum: bytes 64 to the end sum to " + std::to_string(sum % 256) + ", not 0 (a corrupt font)");
    }
    ++m_page.fontHeaders;
    m_r->fonts.push_back(std::move(f));
    m_fontById[m_fontId] = m_r->fonts.size() - 1;
    return true;
  }

  // Walks the segments: a 2-byte tag, a 4-byte size and the data. A strict bitmap header may thus
  // be 72 bytes of descriptor, 10 of "BR", 6 of null segment and the 2 closing bytes, 90 together.
  bool Segments(const Item& it, const std::string& d, size_t from, SoftFont* f) {
    size_t i = from;
    bool null = false;
    while (i < d.size()) {
      if (d.size() - i < 6) {
        if (m_strict) return Fail(it.dataOffset + i, "font segment header cut short");
        break;
      }
      FontSegment s;
      s.tag = static_cast<uint16_t>(Be16(d, i));
      s.offset = i;
      const uint32_t size = Be32(d, i + 2);
      // Compared with what is left after the 6 bytes, so that a huge size cannot wrap a sum. It
      // fails in lenient mode as well, since there is no way to find the next segment.
      if (size > d.size() - i - 6) return Fail(it.dataOffset + i, "font segment of " + std::to_string(size) + " bytes runs past the header");
      s.data = d.substr(i + 6, size);
      i += 6 + size;
      if (s.tag == 0xFFFF) {
        if (m_strict && size != 0) return Fail(it.dataOffset + s.offset, "null segment of " + std::to_string(size) + " bytes");
        f->segments.push_back(std::move(s));
        null = true;
        break;
      }
      if (!Segment(it, s, f)) return false;
      f->segments.push_back(std::move(s));
    }
    // Lenient mode asks for no null segment and leaves the bytes after one alone.
    if (!m_strict) return true;
    if (!null) return Fail(it.offset, "font header without its null segment");
    // The segments end with the null segment, then a reserved byte and the
    // checksum byte (checked by the caller).
    const size_t rest = d.size() - i;
    if (rest != 2) return Fail(it.dataOffset + i, std::to_string(rest) + " bytes after the null segment (2: reserved and checksum)");
    if (f->technology == 254) {
      if (!f->FindSegment(0x4252)) return Fail(it.offset, "bitmap font header without its \"BR\" segment");
    } else {
      if (!f->FindSegment(0x4754)) return Fail(it.offset, "TrueType font header without its \"GT\" segment");
    }
    return true;
  }

  // Checks one segment and takes the resolutions or the TrueType directory out of it. For "BR",
  // "GC" and "PA" a bad size counts in strict mode alone; a "GT" segment whose directory does not
  // fit fails in both.
  bool Segment(const Item& it, const FontSegment& s, SoftFont* f) {
    const size_t at = it.dataOffset + s.offset;
    const std::string& d = s.data;
    switch (s.tag) {
      case 0x4252:  // "BR"
        if (d.size() != 4) return !m_strict || Fail(at, "\"BR\" segment of " + std::to_string(d.size()) + " bytes (4)");
        f->xResolution = static_cast<int>(Be16(d, 0));
        f->yResolution = static_cast<int>(Be16(d, 2));
        return true;
      case 0x4743:  // "GC"
        // Bytes 4 and 5 count the regions, 6 bytes each, after a 6-byte start: 2 regions make 18
        // bytes.
        if (d.size() < 6 || (d.size() - 6) % 6 != 0 || Be16(d, 4) * 6 + 6 != d.size())
          return !m_strict || Fail(at, "\"GC\" segment of " + std::to_string(d.size()) + " bytes does not hold its regions");
        return true;
      case 0x5041:  // "PA"
        if (d.size() != 10) return !m_strict || Fail(at, "\"PA\" segment of " + std::to_string(d.size()) + " bytes (10)");
        return true;
      case 0x4754: {  // "GT"
        if (d.size() < 12) return Fail(at, "\"GT\" segment of " + std::to_string(d.size()) + " bytes, shorter than its offset table");
        f->sfntVersion = Be32(d, 0);
        f->numTables = static_cast<uint16_t>(Be16(d, 4));
        // The 12-byte offset table is followed by 16 bytes for each table, so 8 tables need 140
        // bytes.
        if (12 + static_cast<size_t>(f->numTables) * 16 > d.size())
          return Fail(at, "\"GT\" directory of " + std::to_string(f->numTables) + " tables runs past the segment");
        for (size_t k = 0; k < f->numTables; ++k) {
          const size_t e = 12 + k * 16;
          FontTable t;
          t.tag = d.substr(e, 4);
          t.checksum = Be32(d, e + 4);
          t.offset = Be32(d, e + 8);
          t.length = Be32(d, e + 12);
          // An empty table may carry whatever offset it likes. For others the length is compared
          // with what is left after the offset, because the sum of the two could overflow 32 bits.
          if (t.length > 0 && (t.offset > d.size() || t.length > d.size() - t.offset))
            return Fail(at + 6 + e, "\"GT\" table " + std::to_string(k) + " lies past the segment");
          f->tables.push_back(t);
        }
        return true;
      }
      default:
        return !m_strict || Fail(at, "unknown font segment " + ByteName(static_cast<uint8_t>(s.tag >> 8)) + ByteName(static_cast<uint8_t>(s.tag)));
    }
  }

  // Characters: continuation blocks join to the character before; a
  // character is checked once it is complete.
  bool CharData(const Item& it) {
    const std::string d = Data(it);
    if (d.size() < 2) return Fail(it.offset, "character of " + std::to_string(d.size()) + " bytes");
    const int format = static_cast<uint8_t>(d[0]);
    const int continuation = static_cast<uint8_t>(d[1]);
    // Byte 1 is 0 in the first block of a format 4 character and the block's running number in the
    // later ones.
    if (format == 4 && continuation != 0) {
      if (!m_char) return !m_strict || Fail(it.offset, "continuation block without a character to continue");
      // m_charBlocks is 1 after the first block, so the numbers expected are 1, 2, 3 and so on.
      if (m_strict && continuation != m_charBlocks)
        return Fail(it.offset + 1, "continuation block " + std::to_string(continuation) + ", " + std::to_string(m_charBlocks) + " expected");
      // The two leading bytes of a later block are left out, so the record reads as one long
      // character.
      m_char->record += d.substr(2);
      ++m_char->blocks;
      ++m_charBlocks;
      m_charLast = it.offset;
      return CheckChar(it.offset, false);
    }
    CloseChar(it.offset);
    if (!m_r->ok) return false;
    SoftFont* font = FindFont(m_fontId);
    if (!font) {
      if (m_strict) return Fail(it.offset, "character for font ID " + std::to_string(m_fontId) + ", whose header did not come first");
      // Lenient mode makes a font without a header, so the character has somewhere to go and later
      // ones with this ID find it.
      m_r->fonts.emplace_back();
      font = &m_r->fonts.back();
      font->id = m_fontId;
      font->offset = it.offset;
      font->page = m_page.index;
      m_fontById[m_fontId] = m_r->fonts.size() - 1;
    }
    SoftChar c;
    c.code = m_charCode;
    c.offset = it.offset;
    c.format = format;
    c.blocks = 1;
    c.record = d;
    font->chars.push_back(std::move(c));
    // Points into the vector, so it must be given up before another character is pushed; the
    // CloseChar above sees to that.
    m_char = &font->chars.back();
    m_charFont = font->id;
    m_charBlocks = 1;
    m_charLast = it.offset;
    ++m_page.chars;
    // A character that came whole is read at once; one that lacks bytes waits for its next block
    // or for CloseChar.
    return CheckChar(it.offset, false);
  }

  // Called where no further block can belong to the character: at the next character, a font
  // header, font control, ESC E, the universal exit and the end of the stream. A class 1 or 2
  // bitmap still short of data is an error now, in lenient mode too.
  void CloseChar(size_t offset) {
    if (!m_char) return;
    CheckChar(offset, true);
    m_char = nullptr;
  }

  // Checks the character so far; incomplete is an error only when final.
  bool CheckChar(size_t offset, bool final) {
    // Runs after each block and once more at the close. It works from the joined record each time,
    // so a second run over the same bytes gives the same fields.
    SoftChar& c = *m_char;
    const std::string& d = c.record;
    const size_t at = c.offset;
    (void)offset;
    if (c.format == 4) {
      if (d.size() < 16) return final ? Fail(at, "format 4 character shorter than its 16-byte descriptor") : true;
      c.charClass = static_cast<uint8_t>(d[3]);
      // The offsets are signed; the cast through int16_t turns FF FE into -2.
      c.left = static_cast<int16_t>(Be16(d, 6));
      c.top = static_cast<int16_t>(Be16(d, 8));
      c.width = static_cast<int>(Be16(d, 10));
      c.height = static_cast<int>(Be16(d, 12));
      if (m_strict && static_cast<uint8_t>(d[2]) != 14) return Fail(at + 2, "format 4 descriptor size " + std::to_string(static_cast<uint8_t>(d[2])) + " (14)");
      // Rows are padded to whole bytes: 10 x 12 dots take 2 bytes a row, 24 together, which makes
      // a class 1 record of 16 + 24 = 40 bytes.
      const size_t bpr = (static_cast<size_t>(c.width) + 7) / 8;
      const size_t bitsSize = bpr * static_cast<size_t>(c.height);
      // Width and height may be up to 65535 each as sent, so the size is limited before a bitmap
      // is allocated for it.
      if (bitsSize > kMaxCharBytes)
        return Fail(at, "character of " + std::to_string(c.width) + " x " + std::to_string(c.height) + " dots beyond the size limit");
      if (c.charClass == 1) {
        const size_t need = 16 + bitsSize;
        if (d.size() > need) return !m_strict || Fail(at, "format 4 class 1 character of " + std::to_string(d.size()) + " bytes, its " + std::to_string(c.width) + " x " + std::to_string(c.height) + " dots need " + std::to_string(need));
        if (d.size() < need) {
          if (final) return Fail(at, "format 4 class 1 character of " + std::to_string(d.size()) + " bytes, its " + std::to_string(c.width) + " x " + std::to_string(c.height) + " dots need " + std::to_string(need));
          // The first block of a long character is 32767 bytes; so is
          // every block but the last.
          if (m_strict && c.blocks == 1 && d.size() != 32767)
            return Fail(at, "format 4 class 1 character of " + std::to_string(d.size()) + " bytes, its " + std::to_string(c.width) + " x " + std::to_string(c.height) + " dots need " + std::to_string(need));
          return true;
        }
        c.bits = d.substr(16);
        return true;
      }
      if (c.charClass == 2) {
        // Its rows are read once the character is complete, so that many
        // small continuation blocks cost no more than one.
        if (!final) return true;
        std::string bits;
        const int state = Class2(d, c.width, c.height, &bits);
        if (state == 0) {
          c.bits = std::move(bits);
          return true;
        }
        if (state == 1) {
          if (final) return Fail(at, "format 4 class 2 character data cut short");
          if (m_strict && c.blocks == 1 && d.size() != 32767) return Fail(at, "format 4 class 2 character data cut short");
          return true;
        }
        return !m_strict || Fail(at, "format 4 class 2 character: " + std::string(state == 2 ? "bytes after its last row" : "a row's runs pass its width"));
      }
      return !m_strict || Fail(at + 3, "format 4 character class " + std::to_string(c.charClass) + " (1 or 2)");
    }
    if (c.format == 15) {
      if (d.size() < 10) return Fail(at, "format 15 character of " + std::to_string(d.size()) + " bytes (at least 10)");
      c.charClass = static_cast<uint8_t>(d[3]);
      // The data size counts from byte 4: itself, the glyph ID and the glyph, but not the two
      // closing bytes. A glyph of 100 bytes has size 104 in a record of 110.
      const size_t size = Be16(d, 4);
      c.glyphId = static_cast<int>(Be16(d, 6));
      if (m_strict) {
        if (static_cast<uint8_t>(d[2]) != 2) return Fail(at + 2, "format 15 descriptor size " + std::to_string(static_cast<uint8_t>(d[2])) + " (2)");
        if (c.charClass != 15) return Fail(at + 3, "format 15 character class " + std::to_string(c.charClass) + " (15)");
        if (size + 6 != d.size())
          return Fail(at, "format 15 character of " + std::to_string(d.size()) + " bytes, its data size " + std::to_string(size) + " needs " + std::to_string(size + 6));
      }
      // A printer refuses a character whose checksum is wrong, in either
      // mode: bytes 4 to the end, the checksum last, sum to 0 modulo 256.
      unsigned sum = 0;
      for (size_t k = 4; k < d.size(); ++k) sum += static_cast<uint8_t>(d[k]);
      if (sum % 256 != 0) return Fail(at + d.size() - 1, "format 15 character checksum: bytes 4 to the end sum to " + std::to_string(sum % 256) + ", not 0");
      // Cut to the record as well, since lenient mode does not hold the size against it; a size
      // below 4 gives an empty glyph.
      c.glyph = d.substr(8, std::min(d.size() - 8, size >= 4 ? size - 4 : 0));
      return true;
    }
    return !m_strict || Fail(at, "character format " + std::to_string(c.format) + " (4 or 15)");
  }

  // Class 2 bitmap: per row a repeat count and alternating white and black
  // runs that add up to the width. 0 complete, 1 cut short, 2 bytes left
  // over, 3 runs past the width.
  int Class2(const std::string& d, int width, int height, std::string* bits) {
    const size_t bpr = (static_cast<size_t>(width) + 7) / 8;
    bits->assign(bpr * static_cast<size_t>(height), '\0');
    size_t i = 16;
    int row = 0;
    while (row < height) {
      if (i >= d.size()) return 1;
      // The repeat count is the number of extra copies: 01 03 04 03 at a width of 10 makes two
      // rows with dots 3 to 6 black, 1E 00 each.
      const int repeat = static_cast<uint8_t>(d[i++]);
      std::string line(bpr, '\0');
      int x = 0;
      // A row starts with a white run, so one that begins black has a first run of 0. A run longer
      // than 255 is split by a run of 0: 255, 0, 45 is 300 dots of one colour.
      bool black = false;
      while (x < width) {
        if (i >= d.size()) return 1;
        const int run = static_cast<uint8_t>(d[i++]);
        if (x + run > width) return 3;
        if (black)
          for (int k = x; k < x + run; ++k) line[static_cast<size_t>(k / 8)] = static_cast<char>(line[static_cast<size_t>(k / 8)] | (0x80 >> (k % 8)));
        x += run;
        black = !black;
      }
      for (int k = 0; k <= repeat && row < height; ++k, ++row) bits->replace(static_cast<size_t>(row) * bpr, bpr, line);
      if (row == height && repeat > 0 && false) return 3;
    }
    return i == d.size() ? 0 : 2;
  }

  // ---- HP-GL/2 -----------------------------------------------------------------

  bool IsSeparator(uint8_t b) const { return b == ' ' || b == '\r' || b == '\n' || b == '\t' || b == ';'; }

  // Reads one command or one escape. Separators come off first, among them the ';' that a comment
  // or a DT leaves behind.
  void Hpgl() {
    while (m_pos < m_n && IsSeparator(m_d[m_pos])) ++m_pos;
    if (m_pos >= m_n) return;
    // Skipping may have led to a universal exit, which is left to Run, since Escape would read it
    // as a plain parameterised escape.
    if (At(m_d, m_n, m_pos, kUel, kUelSize)) return;
    const uint8_t b = m_d[m_pos];
    if (b == kEsc) {
      Escape();
      return;
    }
    if (!std::isalpha(b)) {
      if (m_strict) {
        Fail(m_pos, "byte " + ByteName(b) + " where an HP-GL/2 mnemonic should begin");
        return;
      }
      ++m_pos;
      return;
    }
    if (m_pos + 1 >= m_n || !std::isalpha(m_d[m_pos + 1])) {
      if (m_strict) {
        Fail(m_pos, "HP-GL/2 mnemonic cut short");
        return;
      }
      ++m_pos;
      return;
    }
    Item item;
    item.kind = Item::Kind::kHpgl;
    item.offset = m_pos;
    item.mnemonic = {static_cast<char>(std::toupper(b)), static_cast<char>(std::toupper(m_d[m_pos + 1]))};
    m_pos += 2;
    const MnemonicDef* def = FindMnemonic(item.mnemonic);
    if (m_strict && !def) {
      Fail(item.offset, "unknown HP-GL/2 mnemonic " + item.mnemonic);
      return;
    }
    bool ok = true;
    if (item.mnemonic == "PE")
      ok = Pe(item);
    else if (item.mnemonic == "LB")
      ok = Label(item);
    else if (item.mnemonic == "DT")
      ok = Dt(item);
    else if (item.mnemonic == "CO")
      ok = Comment(item);
    else
      ok = Params(item, def);
    if (!ok) return;
    ++m_page.hpgl;
    // The state check comes before the push, so a command out of place ends the decoding without
    // becoming an item.
    if (!HpglState(item)) return;
    Push(std::move(item));
  }

  // Reads numbers until something that cannot start one. Commas and blank space separate them but
  // are not required: PA1-2 gives 1 and -2, and in PA1,2PD the 'P' ends the command.
  bool Params(Item& item, const MnemonicDef* def) {
    const size_t start = m_pos;
    for (;;) {
      while (m_pos < m_n && (m_d[m_pos] == ' ' || m_d[m_pos] == ',' || m_d[m_pos] == '\r' || m_d[m_pos] == '\n' || m_d[m_pos] == '\t')) ++m_pos;
      const bool semicolon = m_pos < m_n && m_d[m_pos] == ';';
      const bool number = m_pos < m_n && (m_d[m_pos] == '+' || m_d[m_pos] == '-' || m_d[m_pos] == '.' || std::isdigit(m_d[m_pos]));
      // A command without parameters is ended by ';' at once: the writer's
      // rule, and what keeps "PM" from reading the next command's numbers.
      if (m_strict && item.params.empty() && item.mnemonic != "DT" && !number && (!semicolon || m_pos != start))
        return Fail(item.offset, item.mnemonic + " without parameters not ended by ';'");
      if (m_pos >= m_n) return true;
      const uint8_t b = m_d[m_pos];
      if (semicolon) {
        ++m_pos;
        return true;
      }
      if (b == '+' || b == '-' || b == '.' || std::isdigit(b)) {
        const size_t start = m_pos;
        if (b == '+' || b == '-') ++m_pos;
        while (m_pos < m_n && std::isdigit(m_d[m_pos])) ++m_pos;
        if (m_pos < m_n && m_d[m_pos] == '.') {
          ++m_pos;
          while (m_pos < m_n && std::isdigit(m_d[m_pos])) ++m_pos;
        }
        if (m_pos - start > 24) return Fail(start, "HP-GL/2 number of more than 24 characters");
        const std::string text(reinterpret_cast<const char*>(m_d + start), m_pos - start);
        if (text == "+" || text == "-" || text == "." ) return Fail(start, "HP-GL/2 number \"" + text + "\" without digits");
        item.params.push_back(std::strtod(text.c_str(), nullptr));
        // A negative maxParams sets no upper bound.
        if (m_strict && def && def->maxParams >= 0 && static_cast<int>(item.params.size()) > def->maxParams)
          return Fail(start, item.mnemonic + " with more than " + std::to_string(def->maxParams) + " parameters");
        if (item.params.size() > 100000) return Fail(start, "HP-GL/2 command of more than 100000 parameters");
        continue;
      }
      // Anything else begins the next command.
      return true;
    }
  }

  // Takes the quoted text after CO, if there is one. Without an opening quote nothing but spaces
  // is consumed, and what follows is read as further commands. A missing closing quote fails in
  // both modes.
  bool Comment(Item& item) {
    while (m_pos < m_n && m_d[m_pos] == ' ') ++m_pos;
    if (m_pos < m_n && m_d[m_pos] == '"') {
      const size_t start = ++m_pos;
      while (m_pos < m_n && m_d[m_pos] != '"') ++m_pos;
      if (m_pos >= m_n) return Fail(item.offset, "CO comment not closed");
      item.text.assign(reinterpret_cast<const char*>(m_d + start), m_pos - start);
      ++m_pos;
    }
    return true;
  }

  // Sets the byte that ends labels. "DT;" puts back the default, ETX (3); otherwise the next byte
  // becomes the terminator, with further parameters read if a comma follows.
  bool Dt(Item& item) {
    if (m_pos >= m_n) return Fail(item.offset, "DT at the end of the stream");
    const uint8_t t = m_d[m_pos];
    if (t == ';' || t == kEsc) {
      m_terminator = 3;
      // An ESC is left in place, as it begins the next escape.
      if (t == ';') ++m_pos;
      item.text = std::string(1, '\x03');
      return true;
    }
    ++m_pos;
    m_terminator = t;
    item.text = std::string(1, static_cast<char>(t));
    if (m_pos < m_n && m_d[m_pos] == ',') {
      ++m_pos;
      return Params(item, FindMnemonic("DT"));
    }
    return true;
  }

  // Label text is raw: ';', ESC and line ends belong to it until the terminator in force. The
  // terminator is consumed but not stored. A label that runs to the end of the stream fails in
  // both modes.
  bool Label(Item& item) {
    const size_t start = m_pos;
    while (m_pos < m_n && m_d[m_pos] != m_terminator) ++m_pos;
    if (m_pos >= m_n) return Fail(item.offset, "label not ended by its terminator " + ByteName(m_terminator));
    item.text.assign(reinterpret_cast<const char*>(m_d + start), m_pos - start);
    item.hasData = true;
    item.dataOffset = start;
    item.dataLength = m_pos - start;
    ++m_pos;
    m_marks = true;
    return true;
  }

  // One PE number from its first byte; false at the end of the data.
  bool PeNumber(bool seven, double* out, size_t* bigAt) {
    // Digits come low end first, 5 or 6 bits each, and the last is marked by lying in the higher
    // byte range. In 8-bit form 71, 194 is 8 + 3 x 64 = 200; its low bit is 0, so the number is
    // +100.
    uint64_t v = 0;
    int shift = 0;
    const int base = seven ? 5 : 6;
    const size_t start = m_pos;
    for (;;) {
      if (m_pos >= m_n) return Fail(start, "PE number cut short at the end of the stream");
      const uint8_t b = m_d[m_pos];
      bool final = false;
      int digit;
      if (seven) {
        if (b >= 63 && b <= 94) digit = b - 63;
        else if (b >= 95 && b <= 126) digit = b - 95, final = true;
        else return Fail(m_pos, "byte " + ByteName(b) + " inside a PE number");
      } else {
        if (b >= 63 && b <= 126) digit = b - 63;
        else if (b >= 191 && b <= 254) digit = b - 191, final = true;
        else return Fail(m_pos, "byte " + ByteName(b) + " inside a PE number");
      }
      ++m_pos;
      // From bit 48 on nothing more is shifted in. A non-zero digit there sets a number far beyond
      // the limit and zero digits change nothing, so an overlong number cannot wrap into a small
      // one.
      if (shift < 48) v |= static_cast<uint64_t>(digit) << shift;
      else if (digit) v = UINT64_MAX >> 2;
      shift += base;
      if (final) break;
    }
    const double mag = static_cast<double>(v >> 1);
    // Flagged and not refused here: the caller decides what a number this large means.
    if (mag >= kPeLimit) *bigAt = start;
    *out = (v & 1) ? -mag : mag;
    return true;
  }

  // Reads flags and numbers in turn. The pen-up and absolute flags hold for the next point alone,
  // while the 7-bit flag and the fraction last to the end of the command. The flag characters lie
  // below 63, so they cannot be taken for digits.
  bool Pe(Item& item) {
    bool penUp = false, absolute = false, haveX = false;
    int frac = 0;
    double x = 0;
    for (;;) {
      if (m_pos >= m_n) {
        if (m_strict) return Fail(item.offset, "PE not ended by ';'");
        break;
      }
      const uint8_t b = m_d[m_pos];
      if (b == ';') {
        ++m_pos;
        break;
      }
      if (b == kEsc) {
        if (m_strict) return Fail(item.offset, "PE not ended by ';'");
        break;
      }
      size_t bigAt = SIZE_MAX;
      double v = 0;
      if (b == '<') {
        penUp = true;
        ++m_pos;
        continue;
      }
      if (b == '=') {
        absolute = true;
        ++m_pos;
        continue;
      }
      if (b == '7') {
        item.sevenBit = true;
        ++m_pos;
        continue;
      }
      if (b == ':' || b == '>') {
        ++m_pos;
        if (!PeNumber(item.sevenBit, &v, &bigAt)) return false;
        if (b == ':') item.pen = static_cast<int>(std::clamp(v, -1.0, 1e6));
        else frac = static_cast<int>(std::clamp(v, 0.0, 26.0));
        continue;
      }
      const bool digit = item.sevenBit ? (b >= 63 && b <= 126) : ((b >= 63 && b <= 126) || (b >= 191 && b <= 254));
      if (!digit) {
        if (m_strict) return Fail(m_pos, "byte " + ByteName(b) + " inside PE");
        ++m_pos;
        continue;
      }
      if (!PeNumber(item.sevenBit, &v, &bigAt)) return false;
      if (bigAt != SIZE_MAX && m_strict) return Fail(bigAt, "PE number of 2^30 or more");
      // With 4 fraction bits an encoded 24 means 1.5. The clamp to 26 bits above keeps the shift
      // in range.
      v /= static_cast<double>(1 << frac);
      if (!haveX) {
        // The first number of a pair waits here until its y comes.
        x = v;
        haveX = true;
        continue;
      }
      PePoint p;
      p.penUp = penUp;
      p.absolute = absolute;
      p.x = x;
      p.y = v;
      item.pe.push_back(p);
      if (item.pe.size() > 10000000) return Fail(item.offset, "PE of more than 10000000 points");
      penUp = absolute = haveX = false;
    }
    if (haveX && m_strict) return Fail(item.offset, "PE coordinate without its pair");
    return true;
  }

  // Polygon mode and the drawing state of the strict checks.
  bool HpglState(const Item& item) {
    const std::string& m = item.mnemonic;
    const double p0 = item.params.empty() ? 0 : item.params[0];
    if (m == "IN") {
      if (m_strict && m_polygonMode) return Fail(item.offset, "IN inside polygon mode");
      m_polygonMode = false;
      m_havePolygon = false;
      m_terminator = 3;
      return true;
    }
    if (m == "PM") {
      // PM without a parameter counts as PM0, since p0 is then 0.
      if (p0 == 0) {
        if (m_strict && m_polygonMode) return Fail(item.offset, "PM0 inside polygon mode");
        m_polygonMode = true;
        m_polygonOffset = item.offset;
        return true;
      }
      // PM1 leaves the mode on, as more of the polygon may follow; PM2 ends it and leaves a
      // polygon for FP and EP.
      if (p0 == 1 || p0 == 2) {
        if (m_strict && !m_polygonMode) return Fail(item.offset, "PM" + std::to_string(static_cast<int>(p0)) + " outside polygon mode (no PM0 before it)");
        if (p0 == 2) {
          m_polygonMode = false;
          m_havePolygon = true;
        }
        return true;
      }
      return !m_strict || Fail(item.offset, "PM with mode " + std::to_string(p0) + " (0, 1 or 2)");
    }
    if (m == "FP" || m == "EP") {
      if (m_strict && (m_polygonMode || !m_havePolygon)) return Fail(item.offset, m + " without a polygon (PM0 ... PM2) before it");
      m_marks = true;
      return true;
    }
    if (m == "RA" || m == "RR" || m == "EA" || m == "ER" || m == "WG" || m == "EW") {
      if (m_strict && m_polygonMode) return Fail(item.offset, m + " inside polygon mode");
      // Rectangles and wedges count as a polygon too, so FP or EP may follow them in strict mode.
      m_havePolygon = true;
      m_marks = true;
      return true;
    }
    // Enough to count the page as marked, without working out whether ink results.
    if (m == "PD" || m == "PE" || m == "CI" || m == "AA" || m == "AR" || m == "BZ" || m == "BR") m_marks = true;
    return true;
  }

  const uint8_t* m_d;
  size_t m_n;
  bool m_strict;
  Limits m_limits;
  Result* m_r;
  size_t m_pos = 0;
  bool m_hpgl = false;
  // The text parsing method, read by IsLead; the universal exit and ESC E put it back to 0.
  int m_parsing = 0;
  // Page set-up in force.
  struct Setup {
    // These last from page to page, at -1 until a command or ESC E sets them, and are copied into
    // the PageSummary when a page ends.
    int pageSize = -1, orientation = -1, source = -1, duplex = -1, copies = -1, units = -1;
    int topMargin = -1;  // lines; -1 the printer's half inch
  } m_setup;
  // The last unit of measure from 1 to 4800 seen while no PJL resolution was known.
  int m_unitsSeen = 0;
  PageSummary m_page;
  // True once something was printed on the current page; decides whether a reset, a universal exit
  // or the end of the stream ends a page.
  bool m_marks = false;
  // Raster graphics.
  ImageConfig m_cid;
  // The palette in force, RGB an entry, with the colour entries assigned;
  // saved palettes by id.
  std::vector<uint8_t> m_palette;
  std::map<long, std::vector<uint8_t>> m_palettes;
  long m_paletteControlId = 0;
  double m_component[3] = {0, 0, 0};
  // Lasts from one raster graphic to the next, unless ESC*r#C or ESC E puts it back to 0.
  int m_compression = 0;
  long m_rasterWidth = -1, m_rasterHeight = -1;
  int m_rasterResolution = 75;
  long m_destWidth = 0, m_destHeight = 0;
  std::unique_ptr<OpenRaster> m_raster;
  // Cost of the rows since the stream began, or since the last page was handed on.
  size_t m_totalRaster = 0;
  long m_patternId = 0;
  // Fonts.
  long m_fontId = -1;
  long m_charCode = 0;
  // The character whose blocks may still be joined, owned by its font's list; null when none is
  // open.
  SoftChar* m_char = nullptr;
  long m_charFont = -1;
  // Blocks received for m_char, which is also the number the next continuation block has to carry
  // in strict mode.
  int m_charBlocks = 0;
  size_t m_charLast = 0;
  // HP-GL/2.
  bool m_polygonMode = false;
  bool m_havePolygon = false;
  size_t m_polygonOffset = 0;
  // ETX until DT names another byte; "DT;" and IN bring it back.
  uint8_t m_terminator = 3;
  // Block has found that no "!R!" before this offset can be closed. This keeps lenient reading
  // linear when many unclosed ones come in a row.
  size_t m_blockSearchEnd = 0;
  int m_pagesEnded = 0;
  std::function<bool(const Result&)> m_onPage;
  bool m_stopped = false;
  // Fonts by ID (the latest header of each), and those not deleted.
  std::map<long, size_t> m_fontById;

 public:
  int UnitsSeen() const { return m_unitsSeen; }
};

}  // namespace

// Looks the name up in the command tables at each call; kinds without such a table, such as text,
// form feeds and PJL lines, give null.
const char* Item::Name() const {
  switch (kind) {
    case Kind::kEscape: {
      const EscapeDef* d = FindEscape(group, terminator);
      return d ? d->name : nullptr;
    }
    case Kind::kTwoChar: return text.empty() ? nullptr : TwoCharName(text[0]);
    case Kind::kHpgl: {
      const MnemonicDef* d = FindMnemonic(mnemonic);
      return d ? d->name : nullptr;
    }
    default: return nullptr;
  }
}

// Uses the upper-case terminator, so a combined parameter reads as an escape of its own.
std::string Item::EscapeText() const { return "ESC" + group + valueText + std::string(1, terminator); }

// Gives the first segment with the tag. The pointer leads into the font and lasts while its
// segments are left unchanged.
const FontSegment* SoftFont::FindSegment(uint16_t tag) const {
  for (const FontSegment& s : segments)
    if (s.tag == tag) return &s;
  return nullptr;
}

// Searched from the back: a character sent again under the same code is appended to the list, so
// the later one is found.
const SoftChar* SoftFont::FindChar(long code) const {
  for (auto it = chars.rbegin(); it != chars.rend(); ++it)
    if (it->code == code) return &*it;
  return nullptr;
}

std::string EncodePe(long value, bool sevenBit) {
  // For negatives, -(value + 1) avoids negating the smallest long, which would overflow. -5 gives
  // 4 x 2 + 3 = 11, the same as 5 x 2 + 1.
  uint64_t v = value >= 0 ? static_cast<uint64_t>(value) * 2 : static_cast<uint64_t>(-(value + 1)) * 2 + 3;
  std::string out;
  const unsigned base = sevenBit ? 32 : 64;
  // Digits before the last start at 63 in both forms; the last starts at 95 or 191, which marks
  // the end. 100 becomes 200, so the bytes are 71 and 194 in 8-bit form, and 71 and 101 in 7-bit
  // form.
  while (v >= base) {
    out += static_cast<char>(v % base + 63);
    v /= base;
  }
  out += static_cast<char>(v + (sevenBit ? 95 : 191));
  return out;
}

// The result is returned after an error too, with what was read up to that point and ok set to
// false.
Result Decode(const uint8_t* data, size_t size, Mode mode, Limits limits) {
  Result result;
  Reader reader(data, size, mode, limits, &result);
  reader.Run();
  if (result.resolution == 0) result.resolution = reader.UnitsSeen();
  return result;
}

Result DecodeEachPage(const uint8_t* data, size_t size, const std::function<bool(const Result&)>& onPage, Mode mode,
                      Limits limits) {
  Result result;
  Reader reader(data, size, mode, limits, &result);
  // Set before Run, because the pages are handed on from inside it.
  reader.SetPageHook(onPage);
  reader.Run();
  if (result.resolution == 0) result.resolution = reader.UnitsSeen();
  return result;
}

}  // namespace pcl5dec
