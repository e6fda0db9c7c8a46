// The property dialog: edits the text, line, fill and rotation properties of
// the selected objects. The selection's properties are merged into one
// edited object (-1 and an empty face name where they differ); a selection
// of one kind gets that kind's dialog, a mixed one a container assembled
// from the pages every selected kind has. A preview paints a sample object
// with the edited properties.
#pragma once

#include <memory>
#include <vector>

#include "imageedit/context.h"
#include "imageedit/draw_kit.h"
#include "imageedit/objects.h"
#include "platform/types.h"

struct DRAWITEMSTRUCT;

class CCPEPropatyDlg : public CCPEDrawKit {
 public:
  static constexpr int kMixedTemplate = 1553;
  static constexpr int kPreviewId = 1041;
  static constexpr int kFaceLimit = 127;

  explicit CCPEPropatyDlg(MieEditContext* document);
  ~CCPEPropatyDlg() override;

  // IDOK or IDCANCEL (the previous result when no template could be
  // loaded). The selection is the selected objects in list order; the
  // caller applies EditedObject's properties when the result is IDOK.
  int Run(HWND owner, std::vector<CCPEObject*> selection);
  __attribute__((visibility("default"))) static INT_PTR DialogProc(HWND window, UINT message, WPARAM wParam,
                                                                   LPARAM lParam);

  // The page bits of a kind (line 0x0C, rectangle 0x7C, ellipse 0x5C, image
  // 0x4C, text and field 0x5F); the template of a one-kind dialog.
  static int PageMask(int kind);
  static int KindTemplate(int kind);
  static int PageTemplate(int bit);

  MieEditContext* Document;
  std::unique_ptr<CCPEObject> EditedObject;
  int Kind = 0;
  int FieldType = -1;
  int Result = 2;  // IDCANCEL
  // While open: the one-kind dialog or the mixed container, and its pages.
  HWND DialogWindow = nullptr;
  std::vector<HWND> Pages;

  // The mixed dialog's Tab and Shift+Tab (its loop takes the key): the tab
  // stops of the left column's pages, then the right column's, then OK and
  // Cancel, cyclic; nothing when the focus is on none of them.
  void MoveTabFocus(bool backwards);

 private:
  void Init(HWND dialog);
  void InitControls(HWND dialog);
  void OnCommand(HWND dialog, int id, int code, HWND control);
  void OnDrawItem(DRAWITEMSTRUCT* item);
  void RepaintPreview(HWND dialog);
  void NumberField(HWND dialog, int id, int code, bool pixels, int low, int high, int* property);
  void PaintPreview(HWND preview, HDC target);
  void End(HWND dialog, int id);
  // Set while the dialog writes its own controls (their notifications are not
  // edits of the user's).
  bool updating_ = false;
  static LRESULT PreviewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};
