/*
 * Turns a zoom choice, a percentage or one of two fitting modes, into the scale for drawing a
 * page. SetBase measures the screen and leaves a factor that GetScale needs for percentages; the
 * fitting modes work from the view and page sizes instead. The choice lives in Zoom, which the
 * profile functions load and store and the dialog edits. Loading and the dialog share one table of
 * choices, so both accept the same values.
 */
#include "imageedit/zoom.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/msgbox.h"
#include "platform/profile_ansi.h"
#include "platform/screen.h"
#include "platform/winuser.h"
#include "platform/winuser_combobox.h"
#include "platform/winuser_dialog.h"

// Each row pairs a string resource with a zoom value. Percentages are above 0 and the fitting
// modes below, and GetScale tells them apart by that sign.
const CCPEZoomInf::Choice CCPEZoomInf::kChoices[12] = {
    {152, kFitPage}, {153, kFitWidth}, {154, 400}, {155, 300}, {156, 250}, {157, 200},
    {158, 125},      {159, 100},       {160, 75},  {161, 50},  {162, 25},  {163, 12},
};

double CCPEZoomInf::GetScale(const RECT& view, double pageWidth, double pageHeight) {
  const double w = static_cast<double>(view.right - view.left) - kMargin;
  const double h = static_cast<double>(view.bottom - view.top) - kMargin;
  if (Zoom > 0) {
    // With a BaseFactor of 0.16, a zoom of 50 gives 50 * 0.16 / 100 = 0.08 pixels per dot.
    Scale = Zoom * BaseFactor / 100;
  } else if (pageWidth > 0 && pageHeight > 0) {
    // A page without a size keeps the scale it had (no division by 0).
    Scale = Zoom == kFitPage ? std::min(w / pageWidth, h / pageHeight) : w / pageWidth;
  }
  return Scale;
}

void CCPEZoomInf::SetBase(CCPEZoomInf* zoom, int resolution) {
  if (!zoom) return;
  zoom->Resolution = resolution;
  // The resolution is stored even when it is not positive, but BaseFactor then keeps its earlier
  // value because it is divided by it.
  if (resolution <= 0) return;
  HDC screen = GetDC(nullptr);
  if (!screen) return;
  const int pixels = GetDeviceCaps(screen, HORZRES);
  const int millimetres = GetDeviceCaps(screen, HORZSIZE);
  ReleaseDC(nullptr, screen);
  if (millimetres <= 0) return;
  // Pixels per inch over dots per inch: 1920 pixels on 508 mm are 20 inches, so 96 per inch, and
  // 96 / 600 gives 0.16.
  zoom->BaseFactor = pixels / (millimetres / 25.4) / resolution;
}

void CCPEZoomInf::ReadZoom(const char* section, const char* file) {
  // Read as a signed number (the fitted zooms are stored below 0, which the
  // profile's integer read answers as 0) and kept only when it is one of
  // the dialog's choices: a scale from the file is never used unchecked.
  char text[32] = {};
  GetPrivateProfileStringA(section, "ZOOM", "", text, sizeof text, file);
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  // The fallback for a missing entry, text without a number, or a number outside the table such as
  // 110. Text after the digits is ignored, so "75%" still gives 75.
  Zoom = kFitPage;
  if (end == text) return;
  for (const Choice& c : kChoices) {
    if (c.value == value) Zoom = c.value;
  }
}

bool CCPEZoomInf::WriteZoom(const char* section, const char* file) const {
  char text[16];
  std::snprintf(text, sizeof text, "%d", Zoom);
  return WritePrivateProfileStringA(section, "ZOOM", text, file) != FALSE;
}

INT_PTR CCPEZoomInf::RunZoomDialog(HWND owner) {
  return DialogBox(144, owner, DialogProcedure, reinterpret_cast<LPARAM>(this));
}

INT_PTR CCPEZoomInf::DialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CCPEZoomInf*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
  if (message == WM_INITDIALOG) {
    self = reinterpret_cast<CCPEZoomInf*>(lParam);
    // Later messages carry no object pointer, so it is kept with the window. Messages arriving
    // before WM_INITDIALOG find null there and are left to the default handling.
    SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
    if (!self) return TRUE;
    self->DialogWindow = dialog;
    HWND combo = GetDlgItem(dialog, kComboId);
    for (const Choice& c : kChoices) {
      char text[64];
      LoadString(c.stringId, text, sizeof text);
      const LRESULT index = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
      if (index < 0) continue;
      // The value travels with the item, so OK reads it back without parsing the shown text or
      // relying on the table's order.
      SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(c.value));
      if (c.value == self->Zoom) SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
    ShowWindow(dialog, SW_SHOW);
    return TRUE;
  }
  if (!self) return FALSE;
  if (message == WM_COMMAND) {
    switch (LOWORD(wParam)) {
      case IDOK: {
        HWND combo = GetDlgItem(dialog, kComboId);
        if (combo) {
          const LRESULT index = SendMessageA(combo, CB_GETCURSEL, 0, 0);
          // With nothing selected, Zoom keeps its value and the dialog still closes with IDOK.
          if (index != CB_ERR) {
            self->Zoom = static_cast<int>(SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
          }
        }
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      case IDCANCEL:
        // Within the dialog only OK writes Zoom, so cancelling has nothing to restore.
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      default:
        return FALSE;
    }
  }
  return FALSE;
}
