// The view scale of one document: the user's zoom choice (a percentage, -1
// whole page, -2 page width), the scale in device pixels per dot that every
// drawing and hit test uses, and the base factor (screen pixels per dot at
// 100 %). It also runs the zoom dialog (template 144).
#pragma once

#include "imageedit/res_lib.h"
#include "platform/types.h"

class CCPEZoomInf : public CCPEResLib {
 public:
  static constexpr int kFitPage = -1;
  static constexpr int kFitWidth = -2;
  static constexpr int kComboId = 1027;
  static constexpr int kMargin = 16;  // pixels the fit modes keep free

  HWND DialogWindow = nullptr;
  int Zoom = 40;
  double Scale = 1.0;
  int Resolution = 0;
  double BaseFactor = 0.0;

  // The stored scale.
  double GetScale() const { return Scale; }
  // The scale for the view rectangle and page size in dots, stored.
  double GetScale(const RECT& view, double pageWidth, double pageHeight);
  // Resolution := resolution; base := screen pixels per inch / resolution.
  static void SetBase(CCPEZoomInf* zoom, int resolution);
  // The key "ZOOM" of the section in the settings file: one of the choices,
  // else (and by default) -1.
  void ReadZoom(const char* section, const char* file);
  bool WriteZoom(const char* section, const char* file) const;
  // The zoom dialog, modal: IDOK or IDCANCEL.
  INT_PTR RunZoomDialog(HWND owner);
  // Exported by the editor library under its decorated name.
  __attribute__((visibility("default"))) static INT_PTR DialogProcedure(HWND dialog, UINT message, WPARAM wParam,
                                                                        LPARAM lParam);

  // The dialog's choices: string id and value, in the combo box's order.
  struct Choice {
    UINT stringId;
    int value;
  };
  static const Choice kChoices[12];
};
