#include "builder/pclxl_stream.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/no_coverage.h"

namespace builder {

const uint8_t kCharAttributeReset[32] = {0xD5, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x80, 0x3F, 0xF8, 0xA4,
                                         0x65, 0xC5, 0x00, 0x00, 0x00, 0x00, 0xF8, 0xA1, 0x64, 0xD5, 0x00,
                                         0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0xA5, 0x66};

CPclXLStream::~CPclXLStream() { std::free(m_data); }

bool CPclXLStream::Reserve(size_t n) {
  const uint64_t needed = static_cast<uint64_t>(m_length) + n;
  if (needed <= static_cast<uint64_t>(m_capacity)) return true;
  uint64_t capacity = static_cast<uint64_t>(m_capacity);
  while (capacity < needed) capacity += kGrowStep;
  if (capacity > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
  auto* grown = static_cast<uint8_t*>(std::realloc(m_data, capacity));
  if (grown == nullptr) return false;
  std::memset(grown + m_capacity, 0, capacity - static_cast<uint64_t>(m_capacity));
  m_data = grown;
  m_capacity = static_cast<int32_t>(capacity);
  return true;
}

void CPclXLStream::Append(const void* bytes, size_t n) {
  if (n == 0 || bytes == nullptr) return;
  if (!Reserve(n)) return;
  std::memcpy(m_data + m_length, bytes, n);
  m_length += static_cast<int32_t>(n);
}

void CPclXLStream::AppendByte(uint8_t b) { Append(&b, 1); }

int32_t CPclXLStream::CopyTo(uint8_t* destination) const {
  if (m_length > 0 && destination != nullptr) std::memcpy(destination, m_data, static_cast<size_t>(m_length));
  return m_length;
}

int32_t CPclXLStream::CopyTo(uint8_t* destination, uint32_t capacity) const {
  if (destination == nullptr) return 0;
  const uint32_t n = static_cast<uint32_t>(m_length) < capacity ? static_cast<uint32_t>(m_length) : capacity;
  if (n > 0) std::memcpy(destination, m_data, n);
  return static_cast<int32_t>(n);
}

void CPclXLStream::Reset() {
  std::free(m_data);
  m_data = nullptr;
  m_capacity = 0;
  m_length = 0;
}

void CPclXLStream::U16(uint16_t v) {
  const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
  Append(b, 2);
}

void CPclXLStream::U32(uint32_t v) {
  const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                        static_cast<uint8_t>(v >> 24)};
  Append(b, 4);
}

void CPclXLStream::Attr(uint8_t id) {
  const uint8_t b[2] = {0xF8, id};
  Append(b, 2);
}

void CPclXLStream::Name(const std::string& name) {
  const size_t n = name.size() > 255 ? 255 : name.size();
  const uint8_t head[2] = {0xC8, 0xC1};
  Append(head, 2);
  U16(static_cast<uint16_t>(n));
  Append(name.data(), n);
  Attr(0xA8);
}

void CPclXLStream::PushGS() { AppendByte(0x61); }
void CPclXLStream::PopGS() { AppendByte(0x60); }
void CPclXLStream::NewPath() { AppendByte(0x85); }
void CPclXLStream::PaintPath() { AppendByte(0x86); }

void CPclXLStream::SetColorSpace(uint8_t cs) {
  const uint8_t b[5] = {0xC0, cs, 0xF8, 0x03, 0x6A};
  Append(b, 5);
}

void CPclXLStream::SetPaletteColorSpace(uint8_t cs, uint32_t colorClass) {
  uint8_t r = 0, g = 0, bl = 0;
  switch (colorClass) {
    case 1: r = 0x00; g = 0xFF; bl = 0xFF; break;
    case 2: r = 0xFF; g = 0x00; bl = 0xFF; break;
    case 3: r = 0xFF; g = 0xFF; bl = 0x00; break;
    default: break;
  }
  const uint8_t b[] = {0xC0, cs,   0xF8, 0x03, 0xC0, 0x02, 0xF8, 0x02, 0xC8, 0xC1, 0x06,
                       0x00, r,    g,    bl,   0xFF, 0xFF, 0xFF, 0xF8, 0x06, 0x6A};
  Append(b, sizeof b);
}

void CPclXLStream::SetBrushGray(uint8_t g) {
  const uint8_t b[5] = {0xC0, g, 0xF8, 0x09, 0x63};
  Append(b, 5);
}

void CPclXLStream::SetBrushRGB(uint8_t r, uint8_t g, uint8_t bl) {
  const uint8_t b[] = {0xC8, 0xC1, 0x03, 0x00, r, g, bl, 0xF8, 0x0B, 0x63};
  Append(b, sizeof b);
}

void CPclXLStream::SetNullBrush() {
  const uint8_t b[5] = {0xC0, 0x00, 0xF8, 0x04, 0x63};
  Append(b, 5);
}

void CPclXLStream::SetPenGray(uint8_t g) {
  const uint8_t b[5] = {0xC0, g, 0xF8, 0x09, 0x79};
  Append(b, 5);
}

void CPclXLStream::SetPenRGB(uint8_t r, uint8_t g, uint8_t bl) {
  const uint8_t b[] = {0xC8, 0xC1, 0x03, 0x00, r, g, bl, 0xF8, 0x0B, 0x79};
  Append(b, sizeof b);
}

void CPclXLStream::SetNullPen() {
  const uint8_t b[5] = {0xC0, 0x00, 0xF8, 0x05, 0x79};
  Append(b, 5);
}

void CPclXLStream::SetPenWidth(uint8_t w) {
  const uint8_t b[5] = {0xC0, w, 0xF8, 0x4B, 0x7A};
  Append(b, 5);
}

void CPclXLStream::SetCursor(int32_t x, int32_t y) {
  const uint8_t b[8] = {0xD3, static_cast<uint8_t>(x), static_cast<uint8_t>(static_cast<uint32_t>(x) >> 8),
                        static_cast<uint8_t>(y), static_cast<uint8_t>(static_cast<uint32_t>(y) >> 8),
                        0xF8, 0x4C, 0x6B};
  Append(b, sizeof b);
}

void CPclXLStream::LinePath(int32_t x, int32_t y, int32_t ex, int32_t ey) {
  SetCursor(x, y);
  AppendByte(0xD1);
  U16(static_cast<uint16_t>(ex));
  U16(static_cast<uint16_t>(ey));
  Attr(0x45);
  AppendByte(0x9B);
}

void CPclXLStream::Rectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  AppendByte(0xE3);
  U16(static_cast<uint16_t>(x0));
  U16(static_cast<uint16_t>(y0));
  U16(static_cast<uint16_t>(x1));
  U16(static_cast<uint16_t>(y1));
  Attr(0x42);
  AppendByte(0xA0);
}

void CPclXLStream::SetClipRectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const uint8_t head[4] = {0xC0, 0x00, 0xF8, 0x53};
  Append(head, 4);
  AppendByte(0xE3);
  U16(static_cast<uint16_t>(x0));
  U16(static_cast<uint16_t>(y0));
  U16(static_cast<uint16_t>(x1));
  U16(static_cast<uint16_t>(y1));
  Attr(0x42);
  AppendByte(0x68);
}

void CPclXLStream::SetSourceTxMode(uint8_t m) {
  const uint8_t b[5] = {0xC0, m, 0xF8, 0x2D, 0x7C};
  Append(b, 5);
}

void CPclXLStream::SetPatternTxMode(uint8_t m) {
  const uint8_t b[5] = {0xC0, m, 0xF8, 0x2D, 0x78};
  Append(b, 5);
}

namespace {

// The n 16-bit values of an array, low byte first, from at; returns the
// end.
ZV_NO_COVERAGE uint8_t* PutValues(uint8_t* at, const uint16_t* values, uint16_t n) {
  for (uint16_t i = 0; i < n; ++i) {
    *at++ = static_cast<uint8_t>(values[i]);
    *at++ = static_cast<uint8_t>(values[i] >> 8);
  }
  return at;
}

ZV_NO_COVERAGE uint8_t* PutValues(uint8_t* at, const int16_t* values, uint16_t n) {
  for (uint16_t i = 0; i < n; ++i) {
    const uint16_t v = static_cast<uint16_t>(values[i]);
    *at++ = static_cast<uint8_t>(v);
    *at++ = static_cast<uint8_t>(v >> 8);
  }
  return at;
}

// An array attribute: its type, length, values and attribute id.
template <typename T>
uint8_t* PutArray(uint8_t* at, const T* values, uint16_t n, uint8_t type, uint8_t attr) {
  *at++ = type;
  *at++ = 0xC1;
  *at++ = static_cast<uint8_t>(n);
  *at++ = static_cast<uint8_t>(n >> 8);
  at = PutValues(at, values, n);
  *at++ = 0xF8;
  *at++ = attr;
  return at;
}

}  // namespace

void CPclXLStream::Text(const uint16_t* codes, uint16_t n, const int16_t* xs, const int16_t* ys) {
  // Encoded whole and appended at once: one storage check for the operator
  // instead of one for every number in it.
  std::vector<uint8_t> b(3 * (6 + 2 * static_cast<size_t>(n)) + 1);
  uint8_t* at = PutArray(b.data(), codes, n, 0xC9, 0xAB);
  if (xs != nullptr) at = PutArray(at, xs, n, 0xCB, 0xAF);
  if (ys != nullptr) at = PutArray(at, ys, n, 0xCB, 0xB0);
  *at++ = 0xA8;
  Append(b.data(), static_cast<size_t>(at - b.data()));
}

void CPclXLStream::SelectPatternBrush(int16_t id, uint16_t w, uint16_t h, int16_t ox, int16_t oy) {
  AppendByte(0xC3);
  U16(static_cast<uint16_t>(id));
  Attr(0x08);
  AppendByte(0xD3);
  U16(static_cast<uint16_t>(ox));
  U16(static_cast<uint16_t>(oy));
  Attr(0x0C);
  AppendByte(0xD1);
  U16(w);
  U16(h);
  Attr(0x0D);
  AppendByte(0x63);
}

void CPclXLStream::DefineRasterPattern(int16_t id, uint16_t w, uint16_t h, const uint8_t* bits) {
  const uint8_t a[] = {0xC0, 0x00, 0xF8, 0x62, 0xC0, 0x01, 0xF8, 0x64};
  Append(a, sizeof a);
  AppendByte(0xC1);
  U16(w);
  Attr(0x6C);
  AppendByte(0xC1);
  U16(h);
  Attr(0x6B);
  AppendByte(0xD1);
  U16(w);
  U16(h);
  Attr(0x67);
  AppendByte(0xC3);
  U16(static_cast<uint16_t>(id));
  Attr(0x69);
  const uint8_t b[] = {0xC0, 0x00, 0xF8, 0x68, 0xB3, 0xC0, 0x00, 0xF8, 0x65, 0xC1, 0x00, 0x00, 0xF8, 0x6D};
  Append(b, sizeof b);
  AppendByte(0xC1);
  U16(h);
  Attr(0x63);
  AppendByte(0xB4);
  const uint32_t length = static_cast<uint32_t>(h) * 4u * ((static_cast<uint32_t>(w) + 31u) / 32u);
  AppendByte(0xFA);
  U32(length);
  Append(bits, length);
  AppendByte(0xB5);
}

void CPclXLStream::BeginFontHeader(const std::string& name, uint8_t format) {
  Name(name);
  const uint8_t b[5] = {0xC0, format, 0xF8, 0xA9, 0x4F};
  Append(b, 5);
}

void CPclXLStream::ReadBitmapFontHeader() {
  static const uint8_t kBytes[41] = {0xC1, 0x12, 0x00, 0xF8, 0xA7, 0x50, 0xFB, 0x12, 0x00, 0x00, 0x02,
                                     0x63, 0xFE, 0x00, 0xFF, 0x00, 0x42, 0x52, 0x00, 0x00, 0x00, 0x04,
                                     0x02, 0x58, 0x02, 0x58, 0xC1, 0x06, 0x00, 0xF8, 0xA7, 0x50, 0xFB,
                                     0x06, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x51};
  Append(kBytes, sizeof kBytes);
}

void CPclXLStream::BeginChar(const std::string& name) {
  Name(name);
  AppendByte(0x52);
}

void CPclXLStream::EndChar() { AppendByte(0x54); }

void CPclXLStream::SetFont(const std::string& name, uint16_t symbolSet) {
  Name(name);
  const uint8_t size[7] = {0xC5, 0x00, 0x00, 0x80, 0x3F, 0xF8, 0xA6};
  Append(size, 7);
  AppendByte(0xC1);
  U16(symbolSet);
  Attr(0xAA);
  AppendByte(0x6F);
}

}  // namespace builder
