// The grid of the sheet: whether it is shown, whether moved and resized
// objects snap to it, and its width in dots (2 to 100); read from and
// written to the editor's settings file, and changed in the grid dialog
// (template 143).
#pragma once

#include "imageedit/frame.h"
#include "imageedit/res_lib.h"
#include "platform/types.h"

class CCPEGridInf : public CCPEResLib {
 public:
  static constexpr int kMinWidth = 2;
  static constexpr int kMaxWidth = 100;
  static constexpr int kDefaultWidth = 50;
  static constexpr int kTemplate = 143;
  static constexpr int kDisplayId = 1011;
  static constexpr int kFitId = 1018;
  static constexpr int kWidthId = 1028;
  static constexpr int kSpinId = 1029;

  HWND DialogWindow = nullptr;  // while the dialog is open
  int GridDsp = 0;
  int GridFit = 0;
  int GridWidth = kDefaultWidth;

  // "GridDsp", "GridFit", "GridWidth" of the section; a width outside 2-100
  // reads as 50 (snapping divides by it). Returns 1.
  int Read(const char* section, const char* file);
  // The three values with "%d"; 1 when all were written, else 0.
  int Write(const char* section, const char* file) const;
  // The grid dialog, modal: IDOK or IDCANCEL.
  int Run(HWND owner);
  // Exported by the editor library under its decorated name.
  __attribute__((visibility("default"))) static INT_PTR DialogProcedure(HWND dialog, UINT message, WPARAM wParam,
                                                                        LPARAM lParam);

 private:
  void Initialise();
  void EnableWidth();
  void OnOk();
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
