#include "imageedit/grid.h"

namespace {

double Snap(double v, int width) {
  const int whole = static_cast<int>(v);
  return v - whole % width;  // the remainder keeps the sign of the whole part
}

}  // namespace

void SnapToGrid(const CCPEGridInf& grid, CPEFrame* frame, unsigned mask) {
  const int w = grid.GridWidth;
  if (!frame || w < CCPEGridInf::kMinWidth || w > CCPEGridInf::kMaxWidth) return;
  bool left = false, top = false, right = false, bottom = false;
  if (mask == kSnapMove) {
    if (!grid.GridFit) return;
    left = top = right = bottom = true;
  }
  if (mask & kSnapTopLeft) left = top = true;
  if (mask & kSnapTop) top = true;
  if (mask & kSnapTopRight) top = right = true;
  if (mask & kSnapRight) right = true;
  if (mask & kSnapBottomRight) right = bottom = true;
  if (mask & kSnapBottom) bottom = true;
  if (mask & kSnapBottomLeft) left = bottom = true;
  if (mask & kSnapLeft) left = true;
  // Coordinates beyond the integer range are left as they are.
  auto snap = [w](double* v) {
    if (*v > -2147483648.0 && *v < 2147483648.0) *v = Snap(*v, w);
  };
  if (left) snap(&frame->Left);
  if (top) snap(&frame->Top);
  if (right) snap(&frame->Right);
  if (bottom) snap(&frame->Bottom);
}
