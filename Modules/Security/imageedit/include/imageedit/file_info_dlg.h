// The sheet size dialog (template 129): shows the drawing's file name and
// sets the page width (300 to 4500 dots) and height (300 to 1800 dots) of
// the editing context in place.
#pragma once

#include "imageedit/context.h"
#include "imageedit/res_lib.h"
#include "platform/types.h"

class CCPEFileInfoDlg : public CCPEResLib {
 public:
  static constexpr int kTemplate = 129;
  static constexpr int kFileId = 1016;
  static constexpr int kWidthId = 1009;
  static constexpr int kHeightId = 1010;
  static constexpr int kMinWidth = 300;
  static constexpr int kMaxWidth = 4500;
  static constexpr int kMinHeight = 300;
  static constexpr int kMaxHeight = 1800;
  static constexpr UINT kCaptionText = 101;

  HWND DialogWindow = nullptr;  // while the dialog is open
  MieEditContext* Context = nullptr;

  // Modal: IDOK or IDCANCEL. A width that passes is stored before the
  // height is checked.
  int Run(HWND owner, MieEditContext* context);
  // Exported by the editor library under its decorated name.
  __attribute__((visibility("default"))) static INT_PTR DialogProcedure(HWND dialog, UINT message, WPARAM wParam,
                                                                        LPARAM lParam);

 private:
  void Initialise();
  // False (reported and corrected in the control) when the value is out of
  // range; else *value receives it.
  bool CheckField(int id, int low, int high, int* value);
  void OnOk();
};
