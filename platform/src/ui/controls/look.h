// The classic look of the platform's controls: plain GDI drawing with the
// system colours, the same pixels every run.
#pragma once

#include <string>

#include "platform/wingdi.h"
#include "platform/winuser.h"

namespace zv::look {

enum : unsigned {
  kPushed = 1,
  kFocus = 2,
  kDisabled = 4,
  kDefault = 8,
  kChecked = 16,
  kMixed = 32,
  kRightText = 64,
  // A check box's or radio button's text wraps between words (BS_MULTILINE),
  // placed at the top (kTextTop) or bottom (kTextBottom) of the control,
  // else in its middle; the mark stands beside the first line.
  kMultiline = 128,
  kTextTop = 256,
  kTextBottom = 512,
};

// The font a control draws with: its WM_SETFONT font, else the GUI font.
HFONT FontOr(HFONT font);
// The height of a line in FontOr(font); 13 when it cannot be measured.
int FontHeight(HFONT font);

void PushButton(HDC dc, RECT rc, const std::u16string& text, HFONT font, unsigned state, HBRUSH face);
// A check box or radio button: the 13 x 13 mark, then the text.
void CheckButton(HDC dc, RECT rc, const std::u16string& text, HFONT font, unsigned state, bool radio,
                 HBRUSH background);
void GroupBox(HDC dc, RECT rc, const std::u16string& text, HFONT font, unsigned state, HBRUSH background);
// A bitmap centred in rc (a push button's face when `face` is given).
void CenteredBitmap(HDC dc, RECT rc, HBITMAP bitmap, bool disabled);

// The non-client area of a window as DefWindowProc's WM_NCPAINT paints it:
// frame, caption with its icon, text and buttons, client and static edges.
void NonClient(HWND h, HDC windowDc);

}  // namespace zv::look
