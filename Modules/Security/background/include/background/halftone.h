// Clustered-dot halftone screens of the security watermark: two threshold
// matrices (a coarse 112 x 112 and a fine 180 x 180 screen, both 45 degrees),
// a 1-bit tile of one matrix at one level, and the filling of 1-bit pictures
// from that tile. Pictures are one bit per pixel, most significant bit first,
// rows padded to 32 bits. The halftone state is process-wide and unlocked:
// one setup, apply, release sequence at a time.
#pragma once

#include <cstdint>

namespace background {

// Statuses shared with the background engine.
inline constexpr int32_t kStatusOk = 0;
inline constexpr int32_t kStatusNoBuffer = static_cast<int32_t>(0xFFFF0001u);
inline constexpr int32_t kStatusBadRect = static_cast<int32_t>(0xFFFF0002u);
inline constexpr int32_t kStatusBadScreen = static_cast<int32_t>(0xFFFF0003u);
inline constexpr int32_t kStatusNoMemory = static_cast<int32_t>(0xFFFF0004u);
inline constexpr int32_t kStatusSetupFailed = static_cast<int32_t>(0xFFFF0005u);
inline constexpr int32_t kStatusApplyFailed = static_cast<int32_t>(0xFFFF0006u);

inline constexpr int kScreenCoarseSide = 112;
inline constexpr int kScreenFineSide = 180;

// The threshold matrices, row-major, one byte per pixel.
const uint8_t* ScreenMatrix112();  // 112 x 112, dots on the lattice (7, 7), (7, -7)
const uint8_t* ScreenMatrix180();  // 180 x 180, dots on the lattice (3, 3), (3, -3)

struct HalftoneRequest {
  const uint8_t* matrix;
  int width;
  int height;
  int level;  // 0 ... 255
};

struct HalftoneTarget {
  int width;
  int height;
  const uint8_t* mask;  // same layout as the destination, or null
  uint8_t* destination;
};

class CHalftoneScreen {
 public:
  CHalftoneScreen(uint32_t tileWidth, uint32_t tileHeight) : m_tileWidth(tileWidth), m_tileHeight(tileHeight) {}
  virtual ~CHalftoneScreen() = default;
  int Apply(const HalftoneTarget& target);
  void FillRow(int width, uint32_t* row) const;
  void SetPhase(int64_t column, int64_t row);
  void AdvanceColumn(uint32_t n);
  void AdvanceRow(uint32_t n);
  uint32_t ColumnPhase() const { return m_column; }
  uint32_t RowPhase() const { return m_row; }

 private:
  uint32_t m_tileWidth;
  uint32_t m_tileHeight;
  uint32_t m_column = 0;
  uint32_t m_row = 0;
};

// 0, or -1 when the tile or the screen object cannot be had.
int SetupHalftone(const HalftoneRequest& request);
// -1 without a screen (no setup since the last release).
int ApplyHalftone(const HalftoneTarget& target);
int ReleaseHalftone();
// Builds the current tile; returns its size in bytes (0 when it cannot be
// allocated).
uint32_t BuildThresholdTile(const uint8_t* matrix, int width, int height, int level);
// The current tile's bit at (row, column), for tests.
bool HalftoneTileBit(int row, int column);
bool HalftoneTileReady();
// Reverses the four bytes of every 32-bit word.
void SwapWordBytes(uint8_t* data, int bytesPerRow, int rows);
// One-shot halftoning: destination = mask and not tile (the first byteCount
// bytes), tile anchored at the bitmap's corner. Status codes above.
int32_t HalftoneBitmap(int screen, int level, int width, int height, uint32_t byteCount, const uint8_t* mask,
                       uint8_t* destination);

}  // namespace background
