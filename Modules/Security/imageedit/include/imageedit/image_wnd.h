// The image window: the scrolling area of the editor main window that holds
// the sheet window. It centres the page when it is smaller than the visible
// area, scrolls it with two bars when it is larger and fills the area around
// the page with the application-workspace colour.
#pragma once

#include "imageedit/context.h"
#include "imageedit/draw_kit.h"
#include "imageedit/sheet.h"
#include "platform/types.h"

class CCPEImageWnd : public CCPEDrawKit {
 public:
  static constexpr const char16_t* kWindowClass = u"WLBX Image Wnd";
  static constexpr int kSlack = 8;  // pixels a page may exceed before a bar shows
  static constexpr int kLine = 32;  // pixels of one line (and one wheel notch)

  CCPESheetWnd Sheet;
  HWND Window = nullptr;
  HMODULE Module = nullptr;
  int VerticalBar = 0;
  int HorizontalBar = 0;
  MieEditContext* Context = nullptr;

  explicit CCPEImageWnd(MieEditContext* context);
  ~CCPEImageWnd() override;

  // rect: in the parent's client coordinates. Loads the drawing named in the
  // context's FilePath (Result -1 through ResultOut when that fails).
  bool Create(const RECT& rect, HWND parent, MieEditContext* context);
  void Relayout();
  void UpdateScrollBars();
  void ScrollVertical(int code, int thumb);
  void ScrollHorizontal(int code, int thumb);
  void Redraw(bool invalidate);

 private:
  static LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  double PageScale(const RECT& client);
  void Scroll(int bar, int code, int thumb);
};
