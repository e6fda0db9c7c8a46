// The background pattern engine of the security watermark: composes one
// 1-bit page (a watermark cell) from a halftone fill, halftoned masks
// stamped at their positions, an image repeated over the page, and a final
// complement. Pictures are one bit per pixel, most significant bit first,
// rows padded to 32 bits and stored from the largest y down. The engine
// behind the module entry functions is process-wide and unlocked.
#pragma once

#include <cstdint>
#include <vector>

#include "background/halftone.h"

namespace background {

struct PixelRect {
  int32_t x0;
  int32_t y0;
  int32_t x1;
  int32_t y1;
};

struct MaskPosition {
  int32_t x;
  int32_t y;
};

struct MaskRecord {
  const uint8_t* bits = nullptr;  // not owned; null skips the mask
  int32_t width = 0;
  int32_t height = 0;
  std::vector<MaskPosition> positions;
};

struct ImageTileRecord {
  const uint8_t* bits = nullptr;  // not owned
  int32_t width = 0;
  int32_t height = 0;
  int32_t gapX = 0;
  int32_t gapY = 0;
};

class COpbackground {
 public:
  COpbackground() = default;
  COpbackground(const COpbackground&) = delete;
  COpbackground& operator=(const COpbackground&) = delete;
  virtual ~COpbackground();

  int32_t SetTarget(uint8_t* buffer, const PixelRect* rect);
  int32_t FillHalftone(int level, int screen);
  int32_t ComposeMasks(const std::vector<MaskRecord>& masks, int level, int screen);
  // ORs each mask's bits into the target at its positions (no halftone).
  int32_t DrawMasks(const std::vector<MaskRecord>& masks);
  int32_t TileImage(const ImageTileRecord& image);
  void ShiftCopy(const uint8_t* source, uint8_t* destination, const PixelRect& placement) const;
  int32_t AndBlit(const uint8_t* source, const PixelRect& placement, bool invert);
  void OrBlit(uint8_t* source, const PixelRect& placement, uint8_t* destination);
  int32_t ClipLeft(const uint8_t* source, PixelRect& placement, int slot);

  // Complements every 32-bit word of a valid target.
  void ComplementTarget();
  bool TargetValid() const { return m_targetValid; }
  int32_t Stride() const { return m_stride; }

 private:
  // Grows an owned buffer to at least n bytes (contents cleared); false when
  // it cannot be had.
  static bool Grow(uint8_t*& buffer, uint64_t& capacity, uint64_t n);

  uint8_t* m_target = nullptr;
  PixelRect m_rect{0, 0, -1, -1};
  int32_t m_width = 0;
  int32_t m_height = 0;
  int32_t m_stride = 0;
  int32_t m_maskWidth = 0;
  int32_t m_maskHeight = 0;
  const uint8_t* m_maskBits = nullptr;
  uint8_t* m_work = nullptr;
  uint64_t m_workCapacity = 0;
  PixelRect m_placement{0, 0, -1, -1};
  int32_t m_cachedShift = -1;
  uint8_t* m_shiftedMask = nullptr;
  uint64_t m_shiftedMaskCapacity = 0;
  uint8_t* m_shiftedWork = nullptr;
  uint64_t m_shiftedWorkCapacity = 0;
  uint8_t* m_clipMask = nullptr;
  uint64_t m_clipMaskCapacity = 0;
  uint8_t* m_clipWork = nullptr;
  uint64_t m_clipWorkCapacity = 0;
  uint8_t* m_scratch = nullptr;
  uint64_t m_scratchCapacity = 0;
  bool m_targetValid = false;
};

// Module entry functions over the one engine of the process.
int32_t CreateBackground(uint8_t* page, const PixelRect& rect);
int32_t FillBackground(int level, int screen);
int32_t ComposeBackground(const std::vector<MaskRecord>& masks, int level, int screen);
int32_t DrawBackgroundMasks(const std::vector<MaskRecord>& masks);
int32_t TileBackground(const ImageTileRecord& image);
int32_t FinishBackground();
// True while an engine exists (between CreateBackground and FinishBackground).
bool BackgroundActive();
// True while an engine exists and its last target set-up succeeded.
bool BackgroundReady();

}  // namespace background
