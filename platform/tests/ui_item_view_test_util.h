// Shared pieces of the list-view and tree-view tests: parent windows (the
// W and the A form) that hand WM_NOTIFY to the test's reader and note
// WM_CONTEXTMENU, the settling of input between steps, the answer table, the
// text of an end-of-edit notification, and a snapshot of the parent
// compared with its golden.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/commctrl.h"
#include "platform/strings.h"
#include "platform/ui_snapshot.h"
#include "platform/ui_test.h"
#include "platform/wingdi.h"
#include "platform/wingdi_print.h"
#include "platform/wingdi_raster.h"
#include "platform/winuser.h"

namespace itemview_test {

// The input and its timers done; no click pairs up with the next one.
inline void Settle() {
  zv::ui::PumpUntilIdle();
  zv::ui::AdvanceClock(1000);
  zv::ui::PumpUntilIdle();
}

// The parents' procedures: WM_NOTIFY goes to kOnNotify; the W parent notes
// WM_CONTEXTMENU in *kNotes.
template <LRESULT (*kOnNotify)(LPARAM), std::vector<std::string>* kNotes>
LRESULT ParentProcW(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_NOTIFY) return kOnNotify(l);
  if (m == WM_CONTEXTMENU) {
    kNotes->push_back("CONTEXTMENU");
    return 0;
  }
  return DefWindowProcW(h, m, w, l);
}
template <LRESULT (*kOnNotify)(LPARAM)>
LRESULT ParentProcA(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_NOTIFY) return kOnNotify(l);
  return DefWindowProcA(h, m, w, l);
}

// Registers the W and A parent classes (once, from a static's
// initialiser); true when both could be.
template <LRESULT (*kOnNotify)(LPARAM), std::vector<std::string>* kNotes>
bool RegisterParents(const char16_t* nameW, const char* nameA) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = ParentProcW<kOnNotify, kNotes>;
  wc.lpszClassName = nameW;
  WNDCLASSEXA wa{};
  wa.cbSize = sizeof(wa);
  wa.lpfnWndProc = ParentProcA<kOnNotify>;
  wa.lpszClassName = nameA;
  return RegisterClassExW(&wc) != 0 && RegisterClassExA(&wa) != 0;
}

// A shown parent of the W or the A class, cx by cy pixels.
inline HWND MakeParent(const char16_t* nameW, const char* nameA, bool ansi, int cx, int cy) {
  if (ansi)
    return CreateWindowExA(0, nameA, "p", WS_POPUP | WS_VISIBLE, 0, 0, cx, cy, nullptr, nullptr, nullptr, nullptr);
  return CreateWindowExW(0, nameW, u"p", WS_POPUP | WS_VISIBLE, 0, 0, cx, cy, nullptr, nullptr, nullptr, nullptr);
}

// A notification code's name from a table, "code<N>" for others.
inline std::string NameOf(const std::map<UINT, std::string>& names, UINT code) {
  auto it = names.find(code);
  return it == names.end() ? "code" + std::to_string(static_cast<int>(code)) : it->second;
}

// NM_CUSTOMDRAW: noted as "CD <stage()>" when `log`; the answer for the
// draw stage from `answer`, CDRF_DODEFAULT without one.
template <class StageName>
LRESULT NoteCustomDraw(std::vector<std::string>& notes, bool log, const std::function<LRESULT(DWORD)>& answer,
                       DWORD drawStage, StageName stage) {
  if (log) notes.push_back("CD " + stage());
  return answer ? answer(drawStage) : CDRF_DODEFAULT;
}

// The answer for a notification code: the table's, 0 by default.
inline LRESULT AnswerFor(const std::map<UINT, LRESULT>& answers, UINT code) {
  auto it = answers.find(code);
  return it == answers.end() ? 0 : it->second;
}

// The text of an end-of-edit record (W or A), "(null)" when cancelled.
inline std::string EditedText(LPWSTR text) {
  return text ? zv::Utf16ToUtf8(zv::U16(reinterpret_cast<const char16_t*>(text))) : std::string("(null)");
}
inline std::string EditedText(LPSTR text) { return text ? text : "(null)"; }

// A snapshot of the parent with its children (and the pop-ups shown over
// it, when asked) compared with the golden `name` of `suite`.
inline void ExpectGolden(const char* suite, HWND top, bool popups, const char* name) {
  UpdateWindow(top);
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(zv::ui::SnapshotPixels(top, popups, &px, &w, &h));
  zv::ui::SurfaceView view{w, h, static_cast<ptrdiff_t>(w) * 4, reinterpret_cast<const uint8_t*>(px.data())};
  zv::ui::SnapshotResult r = zv::ui::CompareSnapshot(suite, name, view);
  EXPECT_TRUE(r.ok()) << r.message;
}

// An image list of size-pixel squares, one a colour, each inside a
// two-pixel see-through border.
inline HIMAGELIST Squares(int size, std::vector<COLORREF> colours) {
  HIMAGELIST il = ImageList_Create(size, size, ILC_COLOR32 | ILC_MASK, 4, 4);
  for (COLORREF c : colours) {
    HDC mem = CreateCompatibleDC(nullptr);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = size;
    bi.bmiHeader.biHeight = -size;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bm);
    RECT all{0, 0, size, size};
    HBRUSH key = CreateSolidBrush(RGB(255, 0, 255));
    FillRect(mem, &all, key);
    DeleteObject(key);
    RECT inner{2, 2, size - 2, size - 2};
    HBRUSH b = CreateSolidBrush(c);
    FillRect(mem, &inner, b);
    DeleteObject(b);
    SelectObject(mem, old);
    DeleteDC(mem);
    ImageList_AddMasked(il, bm, RGB(255, 0, 255));
    DeleteObject(bm);
  }
  return il;
}

// The colour the control paints at p, into a bitmap of its size through
// WM_PRINTCLIENT.
inline COLORREF PaintedAt(HWND control, POINT p) {
  RECT rc{};
  GetClientRect(control, &rc);
  HDC screen = GetDC(control);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bm = CreateCompatibleBitmap(screen, rc.right, rc.bottom);
  HGDIOBJ old = SelectObject(mem, bm);
  SendMessageW(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(mem), 0);
  const COLORREF c = GetPixel(mem, p.x, p.y);
  SelectObject(mem, old);
  DeleteObject(bm);
  DeleteDC(mem);
  ReleaseDC(control, screen);
  return c;
}

}  // namespace itemview_test
