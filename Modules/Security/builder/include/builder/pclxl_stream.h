// A growable byte stream of PCL XL operators (binary encoding, little-endian
// binding) that the watermark builder hands to its host for splicing into a
// page: no stream header, job control, session or page operators.
#pragma once

#include <cstdint>
#include <string>

namespace builder {

class CPclXLStream {
 public:
  CPclXLStream() = default;
  CPclXLStream(const CPclXLStream&) = delete;
  CPclXLStream& operator=(const CPclXLStream&) = delete;
  virtual ~CPclXLStream();

  static constexpr int32_t kGrowStep = 128000;

  // Drops the bytes of the call when the storage cannot grow.
  void Append(const void* bytes, size_t n);
  void AppendByte(uint8_t b);
  int32_t GetLength() const { return m_length; }
  int32_t GetCapacity() const { return m_capacity; }
  const uint8_t* Data() const { return m_data; }
  int32_t CopyTo(uint8_t* destination) const;
  // At most capacity bytes; the bytes copied.
  int32_t CopyTo(uint8_t* destination, uint32_t capacity) const;
  void Reset();

  // Operator encoders.
  void PushGS();
  void PopGS();
  void NewPath();
  void PaintPath();
  void SetColorSpace(uint8_t cs);
  void SetPaletteColorSpace(uint8_t cs, uint32_t colorClass);
  void SetBrushGray(uint8_t g);
  void SetBrushRGB(uint8_t r, uint8_t g, uint8_t b);
  void SetNullBrush();
  void SetPenGray(uint8_t g);
  void SetPenRGB(uint8_t r, uint8_t g, uint8_t b);
  void SetNullPen();
  void SetPenWidth(uint8_t w);
  void SetCursor(int32_t x, int32_t y);
  void LinePath(int32_t x, int32_t y, int32_t ex, int32_t ey);
  void Rectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  void SetClipRectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  void SetSourceTxMode(uint8_t m);
  void SetPatternTxMode(uint8_t m);
  void Text(const uint16_t* codes, uint16_t n, const int16_t* xs, const int16_t* ys);
  void SelectPatternBrush(int16_t id, uint16_t w, uint16_t h, int16_t ox, int16_t oy);
  void DefineRasterPattern(int16_t id, uint16_t w, uint16_t h, const uint8_t* bits);

  // Font operators.
  void BeginFontHeader(const std::string& name, uint8_t format);
  void ReadBitmapFontHeader();
  void BeginChar(const std::string& name);
  void EndChar();
  void SetFont(const std::string& name, uint16_t symbolSet);

  // Value helpers.
  void U16(uint16_t v);
  void U32(uint32_t v);
  void Attr(uint8_t id);
  void Name(const std::string& name);

 private:
  bool Reserve(size_t n);

  uint8_t* m_data = nullptr;
  int32_t m_capacity = 0;
  int32_t m_length = 0;
};

// The character-attribute reset that opens every fragment (32 bytes).
extern const uint8_t kCharAttributeReset[32];

}  // namespace builder
