// Arbitrary texts and language ids through the dialogs' text helpers: the
// mnemonic and ellipsis removal, the text-width estimate, both copies in
// every code page the dialogs use (into heap buffers of exactly the chosen
// size) and the string tables of LoadDlgStrings with arbitrary ids and
// caption capacities. Each result must stay terminated inside its buffer
// and never grow.
//
// Input: language id (2 bytes), code-page choice, destination size, then the
// text (UTF-16 units, little-endian; the same bytes serve as narrow text).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/ui/base_dlg.h"
#include "framework/ui/dialog_helpers.h"
#include "framework/ui/ui_language.h"
#include "platform/winuser.h"

namespace {

class FuzzDlg final : public BaseDlg {
 public:
  void Set(WORD wLanguage, UINT uCodePage) {
    m_wLanguage = wLanguage;
    m_uCodePage = uCodePage;
  }
};

constexpr UINT kCodePages[] = {0, 874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 65001};

size_t WideLen(const WCHAR* p, size_t cap) {
  size_t n = 0;
  while (n < cap && p[n]) ++n;
  return n;
}

// A window with four controls, made for one input and destroyed after it.
struct Window {
  HWND h = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  Window() {
    for (int id = 1; id <= 4; ++id) {
      CreateWindowExW(0, u"Static", u"", WS_CHILD, 0, 20 * id, 100, 16, h, reinterpret_cast<HMENU>(id), nullptr,
                      nullptr);
    }
  }
  ~Window() { DestroyWindow(h); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const WORD wLanguage = static_cast<WORD>(data[0] | (data[1] << 8));
  const UINT uCodePage = kCodePages[data[2] % (sizeof(kCodePages) / sizeof(kCodePages[0]))];
  const size_t cbDst = data[3];
  const bool bForceNarrow = (data[1] & 0x80) != 0, bForceWide = (data[1] & 0x40) != 0;
  data += 4;
  size -= 4;

  // The text: its units, terminated, in a buffer of exactly that size.
  const size_t cch = size / 2;
  auto text = std::make_unique<WCHAR[]>(cch + 1);
  for (size_t i = 0; i < cch; ++i) text[i] = static_cast<WCHAR>(data[2 * i] | (data[2 * i + 1] << 8));
  text[cch] = 0;
  const size_t len = WideLen(text.get(), cch + 1);

  FuzzDlg dlg;
  dlg.Set(wLanguage, uCodePage);
  {
    auto copy = std::make_unique<WCHAR[]>(cch + 1);
    std::memcpy(copy.get(), text.get(), (cch + 1) * sizeof(WCHAR));
    dlg.StripMnemonic(copy.get());
    if (WideLen(copy.get(), cch + 1) > len) std::abort();
    std::memcpy(copy.get(), text.get(), (cch + 1) * sizeof(WCHAR));
    zv::ui::TrimEllipsis(copy.get(), wLanguage);
    if (WideLen(copy.get(), cch + 1) > len) std::abort();
  }
  {
    auto narrow = std::make_unique<char[]>(size + 1);
    std::memcpy(narrow.get(), data, size);
    narrow[size] = '\0';
    const INT nWidth = BaseDlg::EstimateTextWidth(narrow.get(), static_cast<INT>(size) + 8);
    if (nWidth < 0 || nWidth > 10 * static_cast<INT>(size)) std::abort();

    std::vector<char> dst(cbDst ? cbDst : 1);
    dlg.CopyString(cbDst ? dst.data() : nullptr, cbDst, text.get(), bForceNarrow);
    if (cbDst && strnlen(dst.data(), cbDst) == cbDst) std::abort();
    const size_t cchWide = cbDst / 2;
    std::vector<WCHAR> wide(cchWide ? cchWide : 1);
    dlg.CopyString(cchWide ? wide.data() : nullptr, cchWide, narrow.get(), bForceWide);
    if (cchWide && WideLen(wide.data(), cchWide) == cchWide) std::abort();
  }
  {
    // Up to four controls and two captions of chosen ids and capacities.
    zv::ui::DlgControlString controls[4];
    const INT nControls = static_cast<INT>(size % 5);
    for (INT i = 0; i < nControls; ++i) {
      controls[i] = {static_cast<WORD>(i + 1), static_cast<WORD>(data[i])};
    }
    const UINT cap1 = 1 + (cbDst % 64), cap2 = 1 + (size % 300);
    auto b1 = std::make_unique<WCHAR[]>(cap1);
    auto b2 = std::make_unique<WCHAR[]>(cap2);
    const zv::ui::DlgCaptionString captions[] = {{static_cast<WORD>(wLanguage), b1.get(), cap1},
                                                 {static_cast<WORD>(cbDst), b2.get(), cap2}};
    zv::ui::HelperStringsFont font;
    font.wLanguage = wLanguage;
    Window window;
    zv::ui::LoadDlgStrings(window.h, nullptr, controls, nControls, captions, 2, font);
    dlg.LoadDlgStrings(window.h, controls, nControls, captions, 2);
    if (WideLen(b1.get(), cap1) == cap1 || WideLen(b2.get(), cap2) == cap2) std::abort();
  }
  return 0;
}
