// Arbitrary bytes as the templates of a property sheet's pages, as a module
// would hand them over: the first byte chooses how many pages (1 to 3) and
// which page the sheet starts on, the rest is cut into one template each.
// Every page is shown, the sheet laid out again and closed with OK; whatever
// the bytes, the sheet either runs or fails with -1, and leaves no window.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/prsht.h"
#include "platform/threads.h"
#include "platform/ui_test.h"
#include "platform/wingdi.h"
#include "platform/wingdi_text.h"
#include "platform/winuser.h"
#include "ui/dialog/propsheet_internal.h"
#include "ui/dialog/template_reader.h"

namespace {

constexpr int kMaxUnits = 1000;

INT_PTR Page(HWND, UINT m, WPARAM, LPARAM) { return m == WM_INITDIALOG ? TRUE : FALSE; }

int TopLevelWindows() {
  int n = 0;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND, LPARAM p) -> BOOL {
        ++*reinterpret_cast<int*>(p);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&n));
  return n;
}

}  // namespace

// The font service and the window classes set themselves up once for the
// process, before the first input: their tables are not an input's leak.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SIZE units{};
  zv::gdi::DialogBaseUnits(u"MS Shell Dlg", 8, &units);
  zv::ui::WhenSheetShown([](HWND sheet) { SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0); });
  PROPSHEETHEADERW h{};
  h.dwSize = sizeof(h);
  PropertySheetW(&h);
  zv::ui::WhenSheetShown(nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int count = data[0] % 3 + 1;
  const int start = (data[0] / 3) % 4;  // may be past the last page
  const uint8_t* rest = data + 1;
  const size_t left = size - 1;
  // Each template in a block of its own, exactly its bytes, 32-bit aligned.
  std::vector<std::unique_ptr<uint32_t[]>> blocks;
  std::vector<HPROPSHEETPAGE> pages;
  const size_t part = left / static_cast<size_t>(count);
  for (int i = 0; i < count; ++i) {
    const size_t from = part * static_cast<size_t>(i);
    const size_t n = i == count - 1 ? left - from : part;
    blocks.emplace_back(new uint32_t[n / 4 + 1]);
    if (n) std::memcpy(blocks.back().get(), rest + from, n);
    // Pages and controls of a screen's size at most: larger windows are the
    // window manager's and the painter's to bound, not the sheet's.
    zv::ui::DialogTemplate t;
    if (zv::ui::ReadDialogTemplate(blocks.back().get(), n, &t)) {
      bool huge = t.cx > kMaxUnits || t.cy > kMaxUnits;
      for (const zv::ui::DialogItem& item : t.items)
        huge = huge || item.cx > kMaxUnits || item.cy > kMaxUnits || item.x > kMaxUnits || item.y > kMaxUnits;
      if (huge) {
        for (HPROPSHEETPAGE p : pages) DestroyPropertySheetPage(p);
        return 0;
      }
    }
    PROPSHEETPAGEW psp{};
    psp.dwSize = sizeof(psp);
    psp.pfnDlgProc = Page;
    HPROPSHEETPAGE p = zv::psh::CreatePageFromBytes(psp, blocks.back().get(), n);
    if (!p) std::abort();
    pages.push_back(p);
  }
  const int before = TopLevelWindows();
  zv::ui::WhenSheetShown([count](HWND sheet) {
    for (int i = 0; i < count; ++i) PropSheet_SetCurSel(sheet, nullptr, i);
    PropSheet_RecalcPageSizes(sheet);
    if (IsWindow(sheet)) SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
  });
  PROPSHEETHEADERW h{};
  h.dwSize = sizeof(h);
  h.nPages = static_cast<UINT>(count);
  h.nStartPage = static_cast<UINT>(start);
  h.phpage = pages.data();
  const INT_PTR r = PropertySheetW(&h);
  zv::ui::WhenSheetShown(nullptr);
  if (r != -1 && r != 0 && r != 1) std::abort();
  if (TopLevelWindows() != before) std::abort();
  return 0;
}
