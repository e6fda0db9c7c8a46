// The grid of the sheet: whether it is shown, whether moved and resized
// objects snap to it, and its width in dots (2 to 100). The grid dialog and
// the settings read come with the editor's windows.
#pragma once

#include "imageedit/frame.h"

class CCPEGridInf {
 public:
  static constexpr int kMinWidth = 2;
  static constexpr int kMaxWidth = 100;

  bool GridDisplay = false;
  bool GridFit = false;
  int GridWidth = 50;
};

// The edges a drag changed (combinable); 0 is a move of the whole object.
enum CPESnapEdges : unsigned {
  kSnapMove = 0,
  kSnapTopLeft = 1,
  kSnapTopRight = 2,
  kSnapBottomLeft = 4,
  kSnapBottomRight = 8,
  kSnapLeft = 16,
  kSnapTop = 32,
  kSnapRight = 64,
  kSnapBottom = 128,
};

// Pulls the edges of the frame's rectangle that the mask names onto the grid
// (the whole part of each coordinate down to a multiple of the width toward
// zero; the fraction stays). Mask 0 snaps all four edges, only when GridFit
// is on. A width outside 2-100 changes nothing. The angle, pivot and derived
// values are left for the caller to recompute.
void SnapToGrid(const CCPEGridInf& grid, CPEFrame* frame, unsigned mask);
