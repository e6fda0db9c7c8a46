// The platform's own colour chooser: a grid of basic colours, the custom
// colours, and the red, green and blue values of the colour chosen.
#include <algorithm>

#include "platform/msgbox.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "platform/winuser_controls.h"
#include "platform/winuser_dialog.h"
#include "platform/winuser_metrics.h"
#include "ui/commdlg/plain_dialogs.h"

namespace zv::cdlg {
namespace {

// Ids within a grid run without gaps, so an id minus its base is the swatch's index: 0x543 is
// custom colour 3. The last basic id is 0x52F, below kCustom, so the ranges tested in Proc do not
// overlap.
constexpr int kBasic = 0x500;   // 48 swatches
constexpr int kCustom = 0x540;  // 16 swatches
constexpr int kPreview = 0x560;
constexpr int kRed = 0x561, kGreen = 0x562, kBlue = 0x563;
constexpr int kAddCustom = 0x564;
constexpr int kColumns = 8;

// Eight hues in five shades, then eight greys.
COLORREF BasicColor(int i) {
  static const BYTE kHues[kColumns][3] = {{255, 0, 0},   {255, 128, 0}, {255, 255, 0}, {0, 255, 0},
                                          {0, 255, 255}, {0, 0, 255},   {128, 0, 255}, {255, 0, 255}};
  const int row = i / kColumns, col = i % kColumns;
  if (row == 5) {
    // Integer steps from black to white: column 0 gives 0, column 1 gives 36 and column 7 gives
    // 255.
    const int g = col * 255 / (kColumns - 1);
    return RGB(g, g, g);
  }
  auto shade = [row](int v) {
    switch (row) {
      case 0: return (v + 255) / 2;  // light
      case 1: return v;
      // Rows 2 to 4 keep three, two and one quarters of the hue: 255 becomes 191, 127 and 63.
      default: return v * (5 - row) / 4;  // 3/4, 1/2, 1/4
    }
  };
  return RGB(shade(kHues[col][0]), shade(kHues[col][1]), shade(kHues[col][2]));
}

// Lives in AskColor for the length of the dialog. It holds a copy of the caller's custom colours,
// so changes reach the caller only on OK.
struct ColorState {
  COLORREF current = 0;
  COLORREF custom[16] = {};
  int nextCustom = 0;
  // True while Show fills the three fields, so that Proc ignores the EN_CHANGE each of them
  // raises.
  bool setting = false;
};

void Show(HWND dlg, ColorState& s, COLORREF c) {
  s.current = c & 0x00FFFFFFu;
  // Without this flag the change of the red field would make Proc read the old green and blue back
  // into `current`.
  s.setting = true;
  SetDlgItemInt(dlg, kRed, GetRValue(c), FALSE);
  SetDlgItemInt(dlg, kGreen, GetGValue(c), FALSE);
  SetDlgItemInt(dlg, kBlue, GetBValue(c), FALSE);
  s.setting = false;
  InvalidateRect(GetDlgItem(dlg, kPreview), nullptr, TRUE);
}

// The colour the three values say (each clamped to 0..255).
COLORREF Typed(HWND dlg) {
  auto value = [dlg](int id) {
    BOOL ok = FALSE;
    const UINT v = GetDlgItemInt(dlg, id, &ok, FALSE);
    // An empty field counts as 0. Three digits can say up to 999, which becomes 255.
    return ok ? static_cast<int>(std::min<UINT>(v, 255)) : 0;
  };
  return RGB(value(kRed), value(kGreen), value(kBlue));
}

void Paint(const DRAWITEMSTRUCT& di, COLORREF c) {
  HBRUSH b = CreateSolidBrush(c);
  RECT r = di.rcItem;
  FillRect(di.hDC, &r, b);
  DeleteObject(b);
  FrameRect(di.hDC, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  if (di.itemState & ODS_FOCUS) {
    r = RECT{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
    DrawFocusRect(di.hDC, &r);
  }
}

// Swatches, typed values and the preview all meet in `current`: a click goes through Show, typing
// through Typed, and each repaints the preview.
INT_PTR Proc(HWND dlg, UINT msg, WPARAM w, LPARAM l) {
  if (TakeState(dlg, msg, l)) {
    ColorState* s = StateOf<ColorState>(dlg);
    for (int id : {kRed, kGreen, kBlue}) SendDlgItemMessageW(dlg, id, EM_LIMITTEXT, 3, 0);
    Show(dlg, *s, s->current);
    return TRUE;
  }
  ColorState* s = StateOf<ColorState>(dlg);
  // Messages that arrive before the state is attached are left to the default handling.
  if (!s) return FALSE;
  if (msg == WM_DRAWITEM) {
    const auto& di = *reinterpret_cast<const DRAWITEMSTRUCT*>(l);
    const int id = static_cast<int>(di.CtlID);
    if (id >= kBasic && id < kBasic + 48) Paint(di, BasicColor(id - kBasic));
    else if (id >= kCustom && id < kCustom + 16) Paint(di, s->custom[id - kCustom]);
    else if (id == kPreview) Paint(di, s->current);
    else return FALSE;
    return TRUE;
  }
  if (msg != WM_COMMAND) return FALSE;
  const int id = LOWORD(w), code = HIWORD(w);
  if (id >= kBasic && id < kBasic + 48 && code == BN_CLICKED) {
    Show(dlg, *s, BasicColor(id - kBasic));
  } else if (id >= kCustom && id < kCustom + 16 && code == BN_CLICKED) {
    Show(dlg, *s, s->custom[id - kCustom]);
  } else if ((id == kRed || id == kGreen || id == kBlue) && code == EN_CHANGE) {
    if (!s->setting) {
      s->current = Typed(dlg);
      InvalidateRect(GetDlgItem(dlg, kPreview), nullptr, TRUE);
    }
  } else if (id == kAddCustom && code == BN_CLICKED) {
    s->custom[s->nextCustom] = s->current;
    InvalidateRect(GetDlgItem(dlg, kCustom + s->nextCustom), nullptr, TRUE);
    // The slots are filled in turn and wrap: after slot 15 the next colour replaces slot 0.
    s->nextCustom = (s->nextCustom + 1) % 16;
  } else if (id == IDOK && code == BN_CLICKED) {
    s->current = Typed(dlg);
    EndDialog(dlg, IDOK);
  } else if (id == IDCANCEL) {
    // The notification code is not tested here, unlike for the buttons above, so every WM_COMMAND
    // with IDCANCEL closes the dialog.
    EndDialog(dlg, IDCANCEL);
  } else {
    return FALSE;
  }
  return TRUE;
}

}  // namespace

// `custom` must point to 16 colours, which are read before and written after the dialog. On cancel
// neither `custom` nor `chosen` is written.
bool AskColor(HWND owner, COLORREF initial, COLORREF* custom, COLORREF* chosen) {
  zv::ui::DialogTemplate t = PlainTemplate(u"Color", 222, 160);
  AddItem(&t, u"Static", -1, SS_LEFT, 7, 7, 110, 8, u"&Basic colors:");
  // Only the first swatch is a tab stop and starts a group, so Tab enters the grid once and the
  // arrow keys move within it. Swatch 9 lies in column 1, row 1, at 21, 30.
  for (int i = 0; i < 48; ++i)
    AddItem(&t, u"Button", kBasic + i, BS_OWNERDRAW | (i == 0 ? WS_TABSTOP | WS_GROUP : 0u), 7 + (i % kColumns) * 14,
            18 + (i / kColumns) * 12, 12, 10);
  AddItem(&t, u"Static", -1, SS_LEFT, 7, 94, 110, 8, u"&Custom colors:");
  for (int i = 0; i < 16; ++i)
    AddItem(&t, u"Button", kCustom + i, BS_OWNERDRAW | (i == 0 ? WS_TABSTOP | WS_GROUP : 0u),
            7 + (i % kColumns) * 14, 104 + (i / kColumns) * 12, 12, 10);
  AddItem(&t, u"Button", kAddCustom, WS_TABSTOP | WS_GROUP, 7, 139, 110, 14, u"&Add to Custom Colors");
  AddItem(&t, u"Static", kPreview, SS_OWNERDRAW, 130, 18, 85, 40);
  const struct {
    int id;
    const char16_t* label;
  } kValues[] = {{kRed, u"&Red:"}, {kGreen, u"&Green:"}, {kBlue, u"Bl&ue:"}};
  for (int i = 0; i < 3; ++i) {
    AddItem(&t, u"Static", -1, SS_LEFT, 130, 68 + i * 16, 32, 8, kValues[i].label);
    AddItem(&t, u"Edit", kValues[i].id, ES_NUMBER | WS_BORDER | WS_TABSTOP, 165, 66 + i * 16, 30, 12);
  }
  AddOkCancel(&t, 130, 139, 41);
  ColorState s;
  s.current = initial & 0x00FFFFFFu;
  std::copy(custom, custom + 16, s.custom);
  if (!RunPlainDialog(owner, t, Proc, &s)) return false;
  std::copy(s.custom, s.custom + 16, custom);
  *chosen = s.current;
  return true;
}

}  // namespace zv::cdlg
