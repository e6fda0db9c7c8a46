// The PCL XL stream reader: tokens, framing and the strict checks.
#include "pdl/pclxl_decode/pclxl_decoder.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <utility>

#include "pclxl_tables.h"

namespace pxldec {

const Attribute* Item::Find(uint16_t id) const {
  for (const Attribute& a : attributes)
    if (a.id == id) return &a;
  return nullptr;
}

double Item::Value(uint16_t id, double fallback) const {
  const Attribute* a = Find(id);
  return a && !a->values.empty() ? a->values[0] : fallback;
}

namespace {

// A line number or count from an attribute: the attribute may be real or out
// of range, so it is clamped into +-2^40 (far beyond any image) before the
// conversion; NaN gives -1, which no block accepts.
long LineCount(double v) {
  if (!(v == v)) return -1;
  if (v < -1099511627776.0) return -1099511627776L;
  if (v > 1099511627776.0) return 1099511627776L;
  return static_cast<long>(v);
}


constexpr char kExit[] = "\x1B%-12345X";
constexpr size_t kExitSize = sizeof(kExit) - 1;
constexpr char kHeaderStart[] = ") HP-PCL XL;";
constexpr size_t kHeaderStartSize = sizeof(kHeaderStart) - 1;

bool At(const uint8_t* data, size_t size, size_t pos, const char* text, size_t n) {
  return size - pos >= n && std::memcmp(data + pos, text, n) == 0;
}

// Sizes of the protocol's data types: element size and element count (1
// for scalars, 2 for pairs, 4 for boxes, 0 for arrays).
struct TypeShape {
  size_t elementSize = 0;
  size_t elements = 0;
  bool known = false;
};

TypeShape ShapeOf(uint8_t tag) {
  static constexpr size_t kSizes[6] = {1, 2, 4, 2, 4, 4};
  TypeShape s;
  const uint8_t low = tag & 0x0F;
  const uint8_t high = tag & 0xF0;
  if (high == 0xC0 && low <= 5) {
    s.elementSize = kSizes[low];
    s.elements = 1;
  } else if (high == 0xC0 && low >= 8 && low <= 0xD) {
    s.elementSize = kSizes[low - 8];
    s.elements = 0;
  } else if ((high == 0xD0 || high == 0xE0) && low <= 5) {
    s.elementSize = kSizes[low];
    s.elements = high == 0xD0 ? 2 : 4;
  } else {
    return s;
  }
  s.known = true;
  return s;
}

double ReadElement(const uint8_t* p, uint8_t tag) {
  const uint8_t kind = (tag >= 0xC8 && tag <= 0xCD) ? tag - 0xC8 : (tag & 0x0F);
  switch (kind) {
    case 0:
      return p[0];
    case 1:
      return static_cast<uint16_t>(p[0] | (p[1] << 8));
    case 2:
      return static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
    case 3:
      return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
    case 4:
      return static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
    default: {
      const uint32_t bits = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
      float f = 0;
      std::memcpy(&f, &bits, sizeof(f));
      return f;
    }
  }
}

enum class Open { kNone, kImage, kPattern, kFontHeader, kChar };

const char* OpenName(Open o) {
  switch (o) {
    case Open::kImage:
      return "image";
    case Open::kPattern:
      return "raster pattern";
    case Open::kFontHeader:
      return "font header";
    case Open::kChar:
      return "character";
    default:
      return "nothing";
  }
}

class Reader {
 public:
  Reader(const uint8_t* data, size_t size, Mode mode) : m_data(data), m_size(size), m_mode(mode) {}

  // Each page handed on after its EndPage (see DecodeEachPage).
  void SetPageHook(std::function<bool(const Result&)> hook) { m_onPage = std::move(hook); }

  Result Run() {
    while (m_result.ok && !m_stopped && m_pos < m_size) {
      if (m_binary) Token();
      else TextStep();
    }
    if (m_result.ok && !m_stopped) HandOn();
    if (m_result.ok && !m_stopped) Finish();
    return std::move(m_result);
  }

 private:
  bool Strict() const { return m_mode == Mode::kStrict; }

  void Fail(size_t offset, const std::string& rule) {
    if (!m_result.ok) return;
    m_result.ok = false;
    m_result.error.offset = offset;
    m_result.error.rule = rule;
  }

  // A page that ended goes to the hook before the next operator, exit or
  // text line is read (embedded data after EndPage, which a lenient read
  // takes, still joins its item), and the items read up to it are dropped.
  void HandOn() {
    if (!m_pagePending) return;
    m_pagePending = false;
    if (!m_onPage(m_result)) m_stopped = true;
    m_result.items.clear();
  }

  // --- Text framing ------------------------------------------------------
  void TextStep() {
    HandOn();
    if (m_stopped) return;
    if (At(m_data, m_size, m_pos, kExit, kExitSize)) {
      Item item;
      item.kind = Item::Kind::kExit;
      item.offset = m_pos;
      m_result.items.push_back(std::move(item));
      m_pos += kExitSize;
      return;
    }
    if (At(m_data, m_size, m_pos, kHeaderStart, kHeaderStartSize)) {
      Item item;
      item.kind = Item::Kind::kStreamHeader;
      item.offset = m_pos;
      const size_t end = LineEnd(m_pos);
      item.text = LineText(m_pos, end);
      m_result.items.push_back(std::move(item));
      m_pos = end;
      ++m_result.jobs;
      m_binary = true;
      m_inSession = m_inSource = m_inPage = false;
      m_open = Open::kNone;
      return;
    }
    if (m_data[m_pos] == '(' && m_size - m_pos >= 2 && m_data[m_pos + 1] == ' ') {
      Fail(m_pos, "stream header declares a binding other than binary low byte first");
      return;
    }
    // A text line: up to its line feed, the exit or a stream header.
    Item item;
    item.kind = Item::Kind::kText;
    item.offset = m_pos;
    size_t end = m_pos;
    while (end < m_size && m_data[end] != '\n') {
      if (end > m_pos && (At(m_data, m_size, end, kExit, kExitSize) ||
                          At(m_data, m_size, end, kHeaderStart, kHeaderStartSize)))
        break;
      ++end;
    }
    const size_t next = end < m_size && m_data[end] == '\n' ? end + 1 : end;
    item.text = LineText(m_pos, end);
    m_result.items.push_back(std::move(item));
    m_pos = next;
  }

  size_t LineEnd(size_t pos) const {
    while (pos < m_size && m_data[pos] != '\n') ++pos;
    return pos < m_size ? pos + 1 : pos;
  }

  std::string LineText(size_t from, size_t to) const {
    std::string s(reinterpret_cast<const char*>(m_data + from), to - from);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
  }

  // --- Binary tokens -----------------------------------------------------
  void Token() {
    const uint8_t b = m_data[m_pos];
    if (m_expectData && b != 0xFA && b != 0xFB) {
      Fail(m_pos, std::string(NameOr(m_result.items.back().op)) + " without its embedded data");
      return;
    }
    if (b == 0x1B) {
      Exit();
    } else if (b == 0x00 || (b >= 0x09 && b <= 0x0D) || b == 0x20) {
      if (Strict()) Fail(m_pos, "white space between tokens");
      ++m_pos;
    } else if (b >= 0xC0 && b <= 0xEF) {
      Value();
    } else if (b == 0xF8 || b == 0xF9) {
      AttributeId(b);
    } else if (b == 0xFA || b == 0xFB) {
      Embedded(b);
    } else if (b >= 0x41 && b <= 0xBF) {
      Operator(b);
    } else {
      Fail(m_pos, "byte is no token of the protocol");
    }
  }

  void Exit() {
    HandOn();
    if (m_stopped) return;
    if (!At(m_data, m_size, m_pos, kExit, kExitSize)) {
      Fail(m_pos, "escape that is not the universal exit");
      return;
    }
    if (m_haveValue || !m_attrs.empty()) {
      Fail(m_pos, "attributes without operator before the exit");
      return;
    }
    if (Strict() && (m_inSession || m_inSource || m_inPage)) {
      Fail(m_pos, "exit inside an open session");
      return;
    }
    m_binary = false;
    Item item;
    item.kind = Item::Kind::kExit;
    item.offset = m_pos;
    m_result.items.push_back(std::move(item));
    m_pos += kExitSize;
  }

  void Value() {
    const size_t start = m_pos;
    const uint8_t tag = m_data[m_pos];
    if (m_haveValue) {
      Fail(start, "value without attribute identifier");
      return;
    }
    const TypeShape shape = ShapeOf(tag);
    if (!shape.known) {
      Fail(start, "unknown data type");
      return;
    }
    if (Strict() && !tables::IsWriterType(tag)) {
      Fail(start, "data type not used by this stream's operators");
      return;
    }
    ++m_pos;
    Attribute a;
    a.type = tag;
    a.offset = start;
    if (shape.elements == 0) {
      // Array: the element count as a ubyte or uint16 value.
      if (m_pos >= m_size) return Truncated(start);
      const uint8_t countTag = m_data[m_pos];
      size_t cbCount = 0;
      if (countTag == 0xC1) cbCount = 2;
      else if (countTag == 0xC0 && !Strict()) cbCount = 1;
      else return Fail(m_pos, "array count is not a uint16 value");
      if (m_size - m_pos - 1 < cbCount) return Truncated(start);
      const size_t count = cbCount == 2 ? (m_data[m_pos + 1] | (m_data[m_pos + 2] << 8)) : m_data[m_pos + 1];
      m_pos += 1 + cbCount;
      const size_t cb = count * shape.elementSize;
      if (m_size - m_pos < cb) return Truncated(start);
      if (tag == 0xC8) a.bytes.assign(reinterpret_cast<const char*>(m_data + m_pos), cb);
      a.values.reserve(count);
      for (size_t i = 0; i < count; ++i) a.values.push_back(ReadElement(m_data + m_pos + i * shape.elementSize, tag));
      m_pos += cb;
    } else {
      const size_t cb = shape.elementSize * shape.elements;
      if (m_size - m_pos < cb) return Truncated(start);
      for (size_t i = 0; i < shape.elements; ++i) a.values.push_back(ReadElement(m_data + m_pos + i * shape.elementSize, tag));
      m_pos += cb;
    }
    m_value = std::move(a);
    m_haveValue = true;
  }

  void Truncated(size_t start) { Fail(start, "value runs past the end of the stream"); }

  void AttributeId(uint8_t b) {
    const size_t start = m_pos;
    if (!m_haveValue) return Fail(start, "attribute identifier without a value");
    if (b == 0xF9 && Strict()) return Fail(start, "two-byte attribute identifier");
    const size_t cb = b == 0xF8 ? 1 : 2;
    if (m_size - m_pos - 1 < cb) return Fail(start, "attribute identifier runs past the end of the stream");
    m_value.id = cb == 1 ? m_data[m_pos + 1] : static_cast<uint16_t>(m_data[m_pos + 1] | (m_data[m_pos + 2] << 8));
    m_pos += 1 + cb;
    m_attrs.push_back(std::move(m_value));
    m_value = Attribute{};
    m_haveValue = false;
  }

  void Embedded(uint8_t b) {
    const size_t start = m_pos;
    if (m_haveValue || !m_attrs.empty() || !m_dataAllowed)
      return Fail(start, "embedded data not right after an operator that carries it");
    const size_t cbLen = b == 0xFB ? 1 : 4;
    if (m_size - m_pos - 1 < cbLen) return Fail(start, "embedded data length runs past the end of the stream");
    size_t length = m_data[m_pos + 1];
    if (cbLen == 4)
      length |= (m_data[m_pos + 2] << 8) | (m_data[m_pos + 3] << 16) | (static_cast<size_t>(m_data[m_pos + 4]) << 24);
    m_pos += 1 + cbLen;
    if (m_size - m_pos < length) return Fail(start, "embedded data runs past the end of the stream");
    Item& op = m_result.items.back();
    op.hasData = true;
    op.dataOffset = m_pos;
    op.dataLength = length;
    m_pos += length;
    m_expectData = false;
    m_dataAllowed = false;
    if (Strict()) CheckDataLength(op, start);
  }

  static const char* NameOr(uint8_t op) {
    const char* name = OperatorName(op);
    return name ? name : "operator";
  }

  void Operator(uint8_t b) {
    HandOn();
    if (m_stopped) return;
    const size_t start = m_attrs.empty() ? m_pos : m_attrs.front().offset;
    if (m_haveValue) return Fail(m_value.offset, "value without attribute identifier");
    Item item;
    item.kind = Item::Kind::kOperator;
    item.offset = start;
    item.op = b;
    item.attributes = std::move(m_attrs);
    m_attrs.clear();
    const tables::OperatorRow* row = tables::FindOperator(b);
    if (Strict()) {
      if (!row) return Fail(m_pos, "operator not written by this driver");
      if (!tables::MatchesRow(*row, item.attributes))
        return Fail(start, std::string(row->name) + " does not carry the attributes of its row");
      if (!Nest(item, m_pos)) return;
    }
    // A path operator given its end point carries no point data.
    const bool carries = row && row->carriesData && !(item.Find(0x45) != nullptr && item.Find(0x4D) == nullptr);
    m_dataAllowed = Strict() ? carries : true;
    m_expectData = Strict() && carries;
    ++m_pos;
    m_pagePending = b == 0x44 && m_onPage;
    m_result.items.push_back(std::move(item));
  }

  // --- Strict nesting ----------------------------------------------------
  bool Require(bool condition, size_t offset, const char* rule) {
    if (!condition) Fail(offset, rule);
    return condition;
  }

  bool Nest(const Item& item, size_t at) {
    const uint8_t op = item.op;
    const bool open = m_open != Open::kNone;
    switch (op) {
      case 0x41:
        if (!Require(!m_inSession, at, "BeginSession inside a session")) return false;
        m_inSession = true;
        return true;
      case 0x42:
        if (!Require(m_inSession && !m_inSource, at, "EndSession outside a session or with the data source open"))
          return false;
        m_inSession = false;
        return true;
      case 0x48:
        if (!Require(m_inSession && !m_inSource, at, "OpenDataSource outside a session or twice")) return false;
        m_inSource = true;
        return true;
      case 0x49:
        if (!Require(m_inSource && !m_inPage && !open, at, "CloseDataSource without an open data source or inside a page"))
          return false;
        m_inSource = false;
        return true;
      case 0x43:
        if (!Require(m_inSource && !m_inPage && !open, at, "BeginPage outside the data source or inside a page"))
          return false;
        m_inPage = true;
        return true;
      case 0x44:
        if (!Require(m_inPage, at, "EndPage outside a page")) return false;
        if (!Require(!open, at, "EndPage with an image, pattern or font download open")) return false;
        m_inPage = false;
        return true;
      case 0x47:
        return Require(m_inSession && !open, at, "Comment outside a session");
      case 0xBF:
        return Require(m_inSource && !open, at, "PassThrough outside the data source");
      case 0x4F:
      case 0x52:
        if (!Require(m_inSource && !open, at, "font download begun outside the data source or inside another"))
          return false;
        m_open = op == 0x4F ? Open::kFontHeader : Open::kChar;
        return true;
      case 0x50:
        return Require(m_open == Open::kFontHeader, at, "ReadFontHeader outside a font header");
      case 0x53:
        return Require(m_open == Open::kChar, at, "ReadChar outside a character");
      case 0x51:
      case 0x54:
        if (!Require(m_open == (op == 0x51 ? Open::kFontHeader : Open::kChar), at, "font download end without its begin"))
          return false;
        m_open = Open::kNone;
        return true;
      case 0x55:
        return Require(m_inSource && !open, at, "RemoveFont outside the data source");
      case 0xB0:
      case 0xB3:
        if (!Require(op == 0xB0 ? m_inPage && !open : m_inSource && !open, at,
                     op == 0xB0 ? "BeginImage outside a page or inside another block"
                                : "BeginRastPattern outside the data source or inside another block"))
          return false;
        m_open = op == 0xB0 ? Open::kImage : Open::kPattern;
        m_nextLine = 0;
        m_lines = LineCount(item.Value(0x6B, 0));
        return true;
      case 0xB1:
      case 0xB4: {
        if (!Require(m_open == (op == 0xB1 ? Open::kImage : Open::kPattern), at,
                     op == 0xB1 ? "ReadImage outside an image" : "ReadRastPattern outside a raster pattern"))
          return false;
        const long start = LineCount(item.Value(0x6D, 0));
        const long height = LineCount(item.Value(0x63, 0));
        if (!Require(start == m_nextLine, item.offset, "block does not start at the next line")) return false;
        if (!Require(height > 0 && start + height <= m_lines, item.offset, "block runs past the last line"))
          return false;
        m_nextLine = start + height;
        return true;
      }
      case 0xB2:
      case 0xB5:
        if (!Require(m_open == (op == 0xB2 ? Open::kImage : Open::kPattern), at, "image or pattern end without its begin"))
          return false;
        if (!Require(m_nextLine == m_lines, at, "blocks do not cover every line")) return false;
        m_open = Open::kNone;
        return true;
      default:
        if (!Require(m_inPage, at, "drawing or state operator outside a page")) return false;
        return Require(!open, at, "operator inside an image, pattern or font download");
    }
  }

  void CheckDataLength(const Item& op, size_t at) {
    double expected = -1;
    switch (op.op) {
      case 0x50:
        expected = op.Value(0xA7);
        break;
      case 0x53:
        expected = op.Value(0xA3);
        break;
      case 0x9B:
        expected = op.Value(0x4D) * 4;
        break;
      case 0x9D:
        expected = op.Value(0x4D) * 2;
        break;
      default:
        break;
    }
    if (expected >= 0 && static_cast<double>(op.dataLength) != expected)
      Fail(at, "embedded data length differs from the length its operator declares");
  }

  void Finish() {
    if (!m_binary) return;
    if (m_expectData) return Fail(m_size, std::string(NameOr(m_result.items.back().op)) + " without its embedded data");
    if (m_haveValue || !m_attrs.empty()) return Fail(m_size, "attributes without operator at the end of the stream");
    if (Strict() && (m_inSession || m_inSource || m_inPage || m_open != Open::kNone))
      Fail(m_size, std::string("stream ends with an open ") +
                       (m_open != Open::kNone ? OpenName(m_open) : m_inPage ? "page" : m_inSource ? "data source" : "session"));
  }

  const uint8_t* m_data;
  size_t m_size;
  Mode m_mode;
  size_t m_pos = 0;
  bool m_binary = false;
  Result m_result;
  std::vector<Attribute> m_attrs;
  Attribute m_value;
  bool m_haveValue = false;
  bool m_expectData = false;
  bool m_dataAllowed = false;
  bool m_inSession = false;
  bool m_inSource = false;
  bool m_inPage = false;
  Open m_open = Open::kNone;
  long m_nextLine = 0;
  long m_lines = 0;
  std::function<bool(const Result&)> m_onPage;
  bool m_pagePending = false;
  bool m_stopped = false;
};

}  // namespace

Result Decode(const uint8_t* data, size_t size, Mode mode) {
  static const uint8_t kEmpty = 0;
  return Reader(data ? data : &kEmpty, data ? size : 0, mode).Run();
}

Result DecodeEachPage(const uint8_t* data, size_t size, const std::function<bool(const Result&)>& onPage, Mode mode) {
  static const uint8_t kEmpty = 0;
  Reader reader(data ? data : &kEmpty, data ? size : 0, mode);
  reader.SetPageHook(onPage);
  return reader.Run();
}

}  // namespace pxldec
