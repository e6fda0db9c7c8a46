// Random input to the sample dialog: the first two bytes give the length of
// a template (either form; the sample's own in the seed corpus), the bytes
// after it are user input (keys, clicks, typing, the wheel, the popups, the
// clock moving on). Whatever the template and the input, the dialog is made
// or refused, its focus stays inside it, and it goes away cleanly.
//
// Input: u16 length (little-endian), the template, then 3-byte events.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "ui/dialog/template_reader.h"
#include "ui_sample.h"

namespace {

// Dialogs and items past this many dialog units are left out: every window
// of ours paints through a bitmap of its own size.
constexpr int kMaxUnits = 400;

bool Sized(const zv::ui::DialogTemplate& t) {
  if (t.cx > kMaxUnits || t.cy > kMaxUnits) return false;
  for (const zv::ui::DialogItem& item : t.items)
    if (item.cx > kMaxUnits || item.cy > kMaxUnits) return false;
  return true;
}

// Keys that start a menu's own loop (the menu bar, the context menu) would
// wait for a person; they are left out.
bool MenuKey(uint8_t vk) { return vk == 0x12 || vk == 0xA4 || vk == 0xA5 || vk == 0x79 || vk == 0x5D; }

bool InsideDialog(HWND dlg, HWND w) { return !w || w == dlg || IsChild(dlg, w); }

void Pump(HWND dlg) {
  MSG m;
  for (int n = 0; n < 256 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++n) {
    if (m.message == WM_QUIT) break;
    if (IsWindow(dlg) && IsDialogMessageW(dlg, &m)) continue;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

}  // namespace

// What the process sets up once (window classes, the font configuration and
// its caches) is set up before the first input, by the sample itself.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zv::clock::UseManualClock();
  if (HWND dlg = zvhost::CreateSampleDialog(nullptr, false)) {
    zv::ui::PumpUntilIdle(10000);
    zvhost::ShowSamplePopups(dlg);
    zv::ui::PumpUntilIdle(10000);
    DestroyWindow(dlg);
    zv::ui::PumpUntilIdle(10000);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Nothing moves between the events but the clock the input moves on.
  static const bool manual = (zv::clock::UseManualClock(), true);
  (void)manual;
  if (size < 2) return 0;
  const size_t length = std::min<size_t>(data[0] | (data[1] << 8), size - 2);
  // Exactly the template's bytes, on a 32-bit boundary as resources are.
  std::unique_ptr<uint8_t[]> block(new uint8_t[length == 0 ? 1 : length]);
  if (length) std::memcpy(block.get(), data + 2, length);
  zv::ui::DialogTemplate t;
  if (zv::ui::ReadDialogTemplate(block.get(), length, &t) && !Sized(t)) return 0;
  HWND dlg = zvhost::CreateSampleDialog(nullptr, block.get(), length);
  if (!dlg) return 0;
  zv::ui::PumpUntilIdle(10000);
  for (size_t i = 2 + length; i + 2 < size && IsWindow(dlg); i += 3) {
    const uint8_t op = data[i] % 7, a = data[i + 1], b = data[i + 2];
    RECT c{};
    GetClientRect(dlg, &c);
    switch (op) {
      case 0:
        if (!MenuKey(a)) keybd_event(a, 0, 0, 0);
        break;
      case 1:
        if (!MenuKey(a)) keybd_event(a, 0, KEYEVENTF_KEYUP, 0);
        break;
      case 2:
        // A click in the client area, where the point falls on the dialog.
        if (c.right > 0 && c.bottom > 0)
          zv::ui::Click(dlg, POINT{static_cast<LONG>(a * c.right / 256), static_cast<LONG>(b * c.bottom / 256)});
        break;
      case 3:
        if (HWND f = GetFocus(); f && InsideDialog(dlg, f)) zv::ui::Type(std::u16string(1, char16_t(u' ' + a % 95)));
        break;
      case 4:
        if (HWND f = GetFocus(); f && InsideDialog(dlg, f)) zv::ui::Wheel(f, (a % 5) - 2);
        break;
      case 5:
        zvhost::ShowSamplePopups(dlg);
        break;
      default:
        zv::ui::AdvanceClock(a * 10u, 50);
        break;
    }
    Pump(dlg);
    if (IsWindow(dlg) && !InsideDialog(dlg, GetFocus())) {
      // The focus may sit in a window the dialog owns (its tooltips, a list
      // it dropped down), never elsewhere.
      HWND f = GetFocus();
      if (GetAncestor(f, GA_ROOT) != dlg && GetWindow(GetAncestor(f, GA_ROOT), GW_OWNER) != dlg) std::abort();
    }
  }
  // Keys left down would carry over to the next input.
  for (int vk = 1; vk < 256; ++vk)
    if (GetKeyState(vk) < 0) keybd_event(static_cast<BYTE>(vk), 0, KEYEVENTF_KEYUP, 0);
  Pump(dlg);
  if (IsWindow(dlg)) DestroyWindow(dlg);
  zv::ui::PumpUntilIdle(10000);
  return 0;
}
