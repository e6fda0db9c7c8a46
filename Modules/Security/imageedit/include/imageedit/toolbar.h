// The editor main window's toolbar with its ten picture buttons and the
// status bar with the one text field the sheet writes pointer coordinates
// into. Their layouts come from dialog templates of the resource library,
// the button pictures from three bitmap strips of it (normal, disabled and
// the mask, each ten 32 x 32 slices).
#pragma once

#include <memory>
#include <vector>

#include "imageedit/context.h"
#include "imageedit/draw_kit.h"
#include "platform/types.h"

class CCPEToolBarBtn : public CCPEDrawKit {
 public:
  static constexpr int kSize = 32;
  static constexpr const char16_t* kWindowClass = u"WLBXCPTOOLBUTTON";

  enum State : int { kNormal = 0, kHot = 1, kPressed = 2 };

  HWND Window = nullptr;
  int CommandId = 0;
  int State = kNormal;
  int Enabled = 1;  // set by the main window
  HBITMAP Picture = nullptr;
  HBITMAP DisabledPicture = nullptr;
  HBITMAP Mask = nullptr;  // one bit per pixel: black where the picture shows

  CCPEToolBarBtn() = default;
  ~CCPEToolBarBtn() override;

  bool Create(const RECT& rect, int commandId, HWND parent);
  // Exported by the editor library under its decorated name.
  __attribute__((visibility("default"))) static LRESULT WindowProc(HWND window, UINT message, WPARAM wParam,
                                                                   LPARAM lParam);

 private:
  void Paint();
  void Repaint();
};

class CCPEToolBar : public CCPEDrawKit {
 public:
  static constexpr int kTemplate = 132;
  static constexpr UINT kStripNormal = 150;
  static constexpr UINT kStripDisabled = 109;
  static constexpr UINT kStripMask = 110;
  static constexpr int kButtons = 10;
  static constexpr int kLeft = 4;
  // The buttons' commands, left to right.
  static const int kCommands[kButtons];

  HWND Window = nullptr;
  MieEditContext* Context = nullptr;
  std::vector<std::unique_ptr<CCPEToolBarBtn>> Buttons;

  CCPEToolBar() = default;
  ~CCPEToolBar() override;

  // rect: the top 32 pixels of the main window's client area. A missing
  // picture strip stores -2 through the context's ResultOut.
  bool Create(const RECT& rect, HWND parent, MieEditContext* context);
  CCPEToolBarBtn* Button(int commandId) const;
};

class CCPEStatusBar : public CCPEDrawKit {
 public:
  static constexpr int kTemplate = 142;
  static constexpr int kTextId = 1004;
  static constexpr int kTextWidth = 300;
  static constexpr int kTextRight = 302;  // the field starts at width - 302

  HWND Window = nullptr;
  HFONT Font = nullptr;

  CCPEStatusBar() = default;
  ~CCPEStatusBar() override;

  bool Create(const RECT& rect, HWND parent);
  // False when the text field is missing.
  bool SetText(const char* text);

 private:
  static INT_PTR BarProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
};
