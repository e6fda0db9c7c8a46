#include "idtrack/opbg.h"

namespace idtrack {
namespace {

// The answer of an operation that needs a target set up: 0 when the engine
// is ready, else the code of what is missing.
int32_t g_lastInit = background::kStatusNoBuffer;

int32_t NotReady() {
  if (!background::BackgroundActive() || g_lastInit == background::kStatusOk) return background::kStatusNoBuffer;
  return g_lastInit == background::kStatusBadRect ? background::kStatusBadRect : background::kStatusNoBuffer;
}

}  // namespace

int32_t OpbgInit(uint8_t* bits, const OpbgRect* rect) {
  // A missing rectangle is handed on as an empty one.
  const OpbgRect none{0, 0, -1, -1};
  g_lastInit = background::CreateBackground(bits, rect != nullptr ? *rect : none);
  return g_lastInit;
}

int32_t OpbgFillHalftone(int level, int screen) {
  if (!background::BackgroundReady()) return NotReady();
  return background::FillBackground(level, screen);
}

int32_t OpbgDrawHalftonedPatterns(const std::vector<PatternItem>& items, int level, int screen) {
  if (!background::BackgroundReady()) return NotReady();
  return background::ComposeBackground(items, level, screen);
}

int32_t OpbgDrawPatterns(const std::vector<PatternItem>& items) {
  if (!background::BackgroundReady()) return NotReady();
  return background::DrawBackgroundMasks(items);
}

int32_t OpbgTilePattern(const TileSpec& spec) {
  if (!background::BackgroundReady()) return NotReady();
  return background::TileBackground(spec);
}

int32_t OpbgFinish() {
  if (!background::BackgroundReady()) {
    const int32_t status = NotReady();
    // An engine left by a failed set-up is still released (its target is
    // not touched).
    if (background::BackgroundActive()) background::FinishBackground();
    g_lastInit = background::kStatusNoBuffer;
    return status;
  }
  g_lastInit = background::kStatusNoBuffer;
  return background::FinishBackground();
}

int32_t OpbgMakeHalftoneBitmap(int screen, int level, int width, int height, uint32_t byteCount, const uint8_t* mask,
                               uint8_t* output) {
  return background::HalftoneBitmap(screen, level, width, height, byteCount, mask, output);
}

}  // namespace idtrack
