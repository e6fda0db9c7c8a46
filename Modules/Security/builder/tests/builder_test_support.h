// Helpers of the package builder tests: blocks, bit pictures and their PNG
// snapshots.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/security_package_params.h"
#include "platform/ui_snapshot.h"

namespace buildertest {

// The leftmost pixel is the high bit of its byte: x = 10 reads byte 1 with mask 0x20. Nothing
// checks x against the row's length, so callers must stay inside it.
inline bool Bit(const uint8_t* row, int x) { return (row[x >> 3] & (0x80 >> (x & 7))) != 0; }

// Bytes in a row padded to whole 32-bit words: width 40 takes two words, 8 bytes, and width 252
// takes 32.
inline size_t Stride(int width) { return static_cast<size_t>((width + 31) / 32) * 4; }

// A 1-bit picture (rows first to last, as stored) as a PNG: set bits white
// when setWhite, else black.
inline std::string WriteBits(const std::string& name, const uint8_t* bits, int width, int height, size_t stride,
                             bool setWhite) {
  std::vector<uint8_t> bgra(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool set = Bit(bits + stride * static_cast<size_t>(y), x);
      // One comparison serves both polarities: with setWhite false, a clear bit equals it and
      // comes out white.
      const uint8_t v = (set == setWhite) ? 255 : 0;
      uint8_t* px = &bgra[(static_cast<size_t>(y) * width + x) * 4];
      px[0] = px[1] = px[2] = v;
      px[3] = 255;
    }
  }
  const std::filesystem::path file = std::filesystem::path(ZV_SNAPSHOT_DIR) / (name + ".png");
  zv::ui::SurfaceView view{width, height, static_cast<ptrdiff_t>(width) * 4, bgra.data()};
  std::string error;
  // An empty string reports a failed write; callers test for it with empty().
  if (!zv::ui::WriteSnapshotPng(file, view, &error)) return std::string();
  return file.string();
}

inline void SetText(char16_t* field, const std::u16string& text) {
  // The field must hold 64 units (128 bytes). Shorter text is zero-padded, while text of 64 units
  // or more fills the field and leaves no terminator.
  std::memset(field, 0, 128);
  std::memcpy(field, text.data(), std::min<size_t>(text.size(), 64) * 2);
}

// A text watermark block on a Letter area in points.
inline SecurityPackageParams TextBlock(const std::u16string& line1, int32_t size = 72, int32_t angle = 0) {
  SecurityPackageParams p;
  // Fields not set below stay zero, bOverprint and nColorClass among them, so a test that wants
  // the mask path sets bOverprint itself.
  std::memset(&p, 0, sizeof p);
  p.dwVersion = 1;
  p.nStreamType = kSecurityStreamPclXl;
  p.nKind = kSecurityPackageWatermark;
  p.nPageLeft = 0;
  p.nPageRight = 600;
  p.nPageTop = 0;
  p.nPageBottom = 780;
  char16_t line[64];
  SetText(line, line1);
  // Copying bytes to the field's offset needs no char16_t pointer into the block, so the field's
  // alignment does not matter.
  std::memcpy(reinterpret_cast<char*>(&p) + offsetof(SecurityPackageParams, wm.wszLine1), line, 128);
  const char face[35] = "Arial";
  std::memcpy(reinterpret_cast<char*>(&p) + offsetof(SecurityPackageParams, wm.szFontName), face, 35);
  p.wm.nFontSize = static_cast<DWORD>(size);
  p.wm.nAngle = angle;
  p.wm.nFontStyle = 0;
  p.wm.nDesign = 15;
  p.wm.nShading = 1;
  p.wm.nContrast = 5;
  p.wm.nDeviceContrast = 5;
  p.wm.bResend = 1;
  return p;
}

inline void SetLine(SecurityPackageParams& p, int which, const std::u16string& text) {
  char16_t line[64];
  SetText(line, text);
  // Index 3 is the footer, 0 to 2 the text lines; which is not range-checked.
  const size_t offsets[4] = {offsetof(SecurityPackageParams, wm.wszLine1), offsetof(SecurityPackageParams, wm.wszLine2),
                             offsetof(SecurityPackageParams, wm.wszLine3), offsetof(SecurityPackageParams, wm.wszFooter)};
  std::memcpy(reinterpret_cast<char*>(&p) + offsets[which], line, 128);
}

// A one-page PCL XL job around a fragment (600 units an inch, Letter), as
// the host splices it into its page.
inline std::string WrapPage(const uint8_t* fragment, size_t size) {
  std::string job = ") HP-PCL XL;2;0;Comment builder test\r\n";
  const uint8_t open[] = {0xC0, 0x00, 0xF8, 0x86, 0xD1, 0x58, 0x02, 0x58, 0x02, 0xF8, 0x89, 0xC0, 0x00, 0xF8,
                          0x8F, 0x41, 0xC0, 0x00, 0xF8, 0x88, 0xC0, 0x01, 0xF8, 0x82, 0x48, 0xC0, 0x00, 0xF8,
                          0x28, 0xC0, 0x01, 0xF8, 0x26, 0xC0, 0x02, 0xF8, 0x25, 0xC0, 0x00, 0xF8, 0x34, 0x43};
  // The length is passed explicitly because the bytes contain zeros, at which a plain C-string
  // append would stop.
  job.append(reinterpret_cast<const char*>(open), sizeof open);
  job.append(reinterpret_cast<const char*>(fragment), size);
  const uint8_t close[] = {0x44, 0x49, 0x42};
  job.append(reinterpret_cast<const char*>(close), sizeof close);
  return job;
}

}  // namespace buildertest
