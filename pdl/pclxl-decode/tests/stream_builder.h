// A small writer of PCL XL streams for the reader's tests: attributes,
// operators and embedded data in the binary binding, low byte first, inside
// a session, data source and page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pxltest {

// Builds a binary token stream in one growing string: every writing call appends at the end and
// returns the object, so calls chain and their order is the byte order. An attribute goes out as
// type tag, value, 0xF8 and attribute id; the operator byte follows the attributes it uses, and
// embedded data follows its operator. The public helpers reduce to Byte, which masks to eight
// bits, or append to the string directly. A usual stream starts with Open, adds content, and ends
// with Close; Page alone starts a further page in the same session.
class Stream {
 public:
  Stream& UByte(uint8_t id, unsigned v) { return Tag(0xC0).Byte(v).Id(id); }
  Stream& UInt16(uint8_t id, unsigned v) { return Tag(0xC1).Word(v).Id(id); }
  // Negative values go out in two's complement, since Byte keeps only the low eight bits: -2
  // becomes FE FF.
  Stream& SInt16(uint8_t id, int v) { return Tag(0xC3).Word(static_cast<unsigned>(v)).Id(id); }
  Stream& UInt16XY(uint8_t id, unsigned x, unsigned y) { return Tag(0xD1).Word(x).Word(y).Id(id); }
  Stream& SInt16XY(uint8_t id, int x, int y) {
    return Tag(0xD3).Word(static_cast<unsigned>(x) & 0xFFFF).Word(static_cast<unsigned>(y) & 0xFFFF).Id(id);
  }
  // An array value: 0xC8, then the length as a tagged 16-bit number, then the bytes. The length
  // field holds at most 65535, so longer data must be split by the caller.
  Stream& Bytes(uint8_t id, const std::string& bytes) {
    Tag(0xC8).Tag(0xC1).Word(static_cast<unsigned>(bytes.size()));
    m_bytes += bytes;
    return Id(id);
  }
  Stream& Op(uint8_t op) { return Byte(op); }
  // Bytes as they are (values and attributes written by hand).
  Stream& Raw(const std::string& bytes) {
    m_bytes += bytes;
    return *this;
  }
  Stream& Data(const std::string& data) {
    // The length form depends on the size. 255 bytes still fit the one-byte form, FB FF; 300 bytes
    // take the four-byte form, FA 2C 01 00 00.
    if (data.size() < 256) {
      Byte(0xFB).Byte(static_cast<unsigned>(data.size()));
    } else {
      Byte(0xFA);
      for (int i = 0; i < 4; ++i) Byte(static_cast<unsigned>(data.size() >> (8 * i)));
    }
    m_bytes += data;
    return *this;
  }
  Stream& Data(const std::vector<uint8_t>& data) { return Data(std::string(data.begin(), data.end())); }

  // The stream header, BeginSession, OpenDataSource and BeginPage.
  Stream& Open() {
    m_bytes += ") HP-PCL XL;2;0;Comment test\r\n";
    UByte(0x86, 0).UInt16XY(0x89, 600, 600).UByte(0x8F, 0).Op(0x41);
    UByte(0x88, 0).UByte(0x82, 1).Op(0x48);
    return Page();
  }
  Stream& Page() { return UByte(0x28, 0).UByte(0x26, 1).UByte(0x25, 2).UByte(0x34, 0).Op(0x43); }
  // EndPage, CloseDataSource and EndSession.
  Stream& Close() { return Op(0x44).Op(0x49).Op(0x42); }

  // SetColorSpace, with a palette when one is given.
  Stream& ColorSpace(unsigned space, const std::string& palette = std::string()) {
    UByte(0x03, space);
    // Without a palette both attributes are left out, not sent with length zero.
    if (!palette.empty()) UByte(0x02, 2).Bytes(0x06, palette);
    return Op(0x6A);
  }
  Stream& BeginImage(unsigned depth, unsigned mapping, unsigned width, unsigned height) {
    return UByte(0x62, depth).UByte(0x64, mapping).UInt16(0x6C, width).UInt16(0x6B, height)
        .UInt16XY(0x67, width, height).Op(0xB0);
  }
  Stream& ReadImage(unsigned mode, unsigned start, unsigned lines, const std::string& data) {
    return UByte(0x65, mode).UInt16(0x6D, start).UInt16(0x63, lines).Op(0xB1).Data(data);
  }
  Stream& BeginPattern(unsigned depth, unsigned mapping, unsigned width, unsigned height, int id) {
    return UByte(0x62, depth).UByte(0x64, mapping).UInt16(0x6C, width).UInt16(0x6B, height)
        .UInt16XY(0x67, width, height).SInt16(0x69, id).UByte(0x68, 2).Op(0xB3);
  }
  Stream& ReadPattern(unsigned mode, unsigned start, unsigned lines, const std::string& data) {
    return UByte(0x65, mode).UInt16(0x6D, start).UInt16(0x63, lines).Op(0xB4).Data(data);
  }
  // A font header sent in pieces of at most 65532 bytes.
  Stream& FontHeader(const std::string& name, const std::string& header) {
    Bytes(0xA8, name).UByte(0xA9, 0).Op(0x4F);
    // The limit keeps each piece within the 16-bit size attribute. A header of 70000 bytes goes
    // out as 65532 and 4468; an empty one gives no piece, just the opening and closing operators.
    for (size_t at = 0; at < header.size(); at += 65532) {
      const std::string piece = header.substr(at, 65532);
      UInt16(0xA7, static_cast<unsigned>(piece.size())).Op(0x50).Data(piece);
    }
    return Op(0x51);
  }
  Stream& BeginChar(const std::string& name) { return Bytes(0xA8, name).Op(0x52); }
  Stream& ReadChar(unsigned code, const std::string& record) {
    return UInt16(0xA2, code).UInt16(0xA3, static_cast<unsigned>(record.size())).Op(0x53).Data(record);
  }
  Stream& EndChar() { return Op(0x54); }
  Stream& RemoveFont(const std::string& name) { return Bytes(0xA8, name).Op(0x55); }

  size_t Size() const { return m_bytes.size(); }
  const std::string& Str() const { return m_bytes; }

 private:
  Stream& Tag(unsigned t) { return Byte(t); }
  Stream& Byte(unsigned v) {
    m_bytes.push_back(static_cast<char>(v & 0xFF));
    return *this;
  }
  // The high byte needs no mask here because Byte drops the upper bits: 0x1234 goes out as 34 12.
  Stream& Word(unsigned v) { return Byte(v).Byte(v >> 8); }
  Stream& Id(uint8_t id) { return Byte(0xF8).Byte(id); }

  std::string m_bytes;
};

// Big-endian numbers, as soft-font headers and characters hold them.
inline std::string Be16(unsigned v) { return {static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)}; }
// 0x00012345 splits into 0x0001 and 0x2345 and gives 00 01 23 45.
inline std::string Be32(uint32_t v) { return Be16(v >> 16) + Be16(v & 0xFFFF); }

}  // namespace pxltest
