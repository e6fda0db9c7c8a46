// Hand-built PCL 5 byte streams for the reader's tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pcl5test {

// Text with '~' standing for ESC.
inline std::string S(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c == '~') c = '\x1B';
  return out;
}

inline std::string Bytes(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) out += static_cast<char>(b);
  return out;
}

inline void Be16(std::string& s, unsigned v) {
  s += static_cast<char>((v >> 8) & 0xFF);
  s += static_cast<char>(v & 0xFF);
}

inline void Be32(std::string& s, uint32_t v) {
  Be16(s, v >> 16);
  Be16(s, v & 0xFFFF);
}

inline std::string Segment(const char tag[2], const std::string& data) {
  std::string s(tag, 2);
  Be32(s, static_cast<uint32_t>(data.size()));
  return s + data;
}

inline std::string NullSegment() { return Bytes({0xFF, 0xFF, 0, 0, 0, 0}); }

// The 72-byte format 16 descriptor: technology 254 bitmap or 1 TrueType.
inline std::string Descriptor(int technology, const std::string& name = "Test") {
  std::string d(72, '\0');
  d[0] = 0;
  d[1] = 72;
  d[2] = 16;
  d[3] = 3;
  d[4] = 3;
  d[13] = 1;
  d[23] = static_cast<char>(0xE0);
  d[26] = static_cast<char>(0xF0);
  d[28] = 2;
  d[38] = static_cast<char>(0xFF);
  d[39] = static_cast<char>(0xFF);
  for (size_t i = 0; i < name.size() && i < 16; ++i) d[48 + i] = name[i];
  d[70] = static_cast<char>(technology);
  return d;
}

// The checksum byte of a format 15 or 16 header: the bytes from byte 64 to
// the end, the checksum included, sum to 0 modulo 256.
inline char HeaderChecksum(const std::string& before) {
  unsigned sum = 0;
  for (size_t i = 64; i < before.size(); ++i) sum += static_cast<uint8_t>(before[i]);
  return static_cast<char>((256 - sum % 256) % 256);
}

// The 90-byte bitmap header: descriptor, "BR", null segment, reserved
// byte and the checksum.
inline std::string BitmapHeader(unsigned resolution = 600) {
  std::string br;
  Be16(br, resolution);
  Be16(br, resolution);
  std::string h = Descriptor(254) + Segment("BR", br) + NullSegment() + std::string(1, '\0');
  return h + HeaderChecksum(h);
}

// A TrueType header with GC, PA, a GT of the given tables, the null
// segment, the reserved byte and the checksum.
inline std::string TrueTypeHeader(const std::vector<std::pair<std::string, std::string>>& tables) {
  std::string gc;
  Be16(gc, 0);
  Be16(gc, 0xFFFF);
  Be16(gc, 1);
  Be16(gc, 0);
  Be16(gc, 0xFF);
  Be16(gc, 0x20);
  std::string gt;
  Be32(gt, 0x00010000);
  Be16(gt, 8);
  Be16(gt, 64);
  Be16(gt, 2);
  Be16(gt, 32);
  uint32_t offset = 140;
  std::string data;
  for (size_t i = 0; i < 8; ++i) {
    if (i < tables.size()) {
      gt += tables[i].first;
      Be32(gt, 0);
      Be32(gt, offset);
      Be32(gt, static_cast<uint32_t>(tables[i].second.size()));
      std::string padded = tables[i].second;
      padded.resize((padded.size() + 3) / 4 * 4, '\0');
      data += padded;
      offset += static_cast<uint32_t>(padded.size());
    } else {
      gt += i == 7 ? std::string("gdir") : std::string(4, '\0');
      Be32(gt, 0);
      Be32(gt, i == 7 ? 0 : offset);
      Be32(gt, 0);
    }
  }
  const std::string h = Descriptor(1) + Segment("GC", gc) + Segment("PA", std::string(10, '\0')) + Segment("GT", gt + data) +
                        NullSegment() + std::string(1, '\0');
  return h + HeaderChecksum(h);
}

// A format 4 class 1 character of the given rows ((width + 7) / 8 bytes each).
inline std::string Format4(int width, int height, const std::string& rows, int left = 0, int top = 0) {
  std::string c = Bytes({4, 0, 14, 1, 0, 0});
  Be16(c, static_cast<unsigned>(left) & 0xFFFF);
  Be16(c, static_cast<unsigned>(top) & 0xFFFF);
  Be16(c, static_cast<unsigned>(width));
  Be16(c, static_cast<unsigned>(height));
  Be16(c, 0);
  return c + rows;
}

// A format 15 character: glyph data, reserved byte and checksum.
inline std::string Format15(unsigned glyphId, const std::string& glyph, bool goodChecksum = true) {
  std::string c = Bytes({15, 0, 2, 15});
  Be16(c, static_cast<unsigned>(glyph.size() + 4));
  Be16(c, glyphId);
  c += glyph;
  c += '\0';
  unsigned sum = 0;
  for (size_t i = 4; i < c.size(); ++i) sum += static_cast<uint8_t>(c[i]);
  c += static_cast<char>(((256 - sum % 256) % 256 + (goodChecksum ? 0 : 1)) & 0xFF);
  return c;
}

// ESC followed by the escape text and its data, the count taken from the data.
inline std::string WithData(const std::string& prefix, char terminator, const std::string& data) {
  return S(prefix) + std::to_string(data.size()) + terminator + data;
}

}  // namespace pcl5test
