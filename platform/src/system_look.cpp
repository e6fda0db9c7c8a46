// The system's look: Windows 10's default colours, the metrics at the
// screen's dpi, the non-client metrics, the work area and the GUI font.
#include <cstring>
#include <map>
#include <mutex>

#include "gdi/gdi_internal.h"
#include "platform/errors.h"
#include "platform/screen.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "platform/winuser_metrics.h"

namespace {

// The colours of Windows 10's default scheme; index 25 has none.
constexpr COLORREF kSysColors[31] = {
    RGB(200, 200, 200),  // COLOR_SCROLLBAR
    RGB(0, 0, 0),        // COLOR_BACKGROUND
    RGB(153, 180, 209),  // COLOR_ACTIVECAPTION
    RGB(191, 205, 219),  // COLOR_INACTIVECAPTION
    RGB(240, 240, 240),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(100, 100, 100),  // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(0, 0, 0),        // COLOR_CAPTIONTEXT
    RGB(180, 180, 180),  // COLOR_ACTIVEBORDER
    RGB(244, 247, 252),  // COLOR_INACTIVEBORDER
    RGB(171, 171, 171),  // COLOR_APPWORKSPACE
    RGB(0, 120, 215),    // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(240, 240, 240),  // COLOR_BTNFACE
    RGB(160, 160, 160),  // COLOR_BTNSHADOW
    RGB(109, 109, 109),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(0, 0, 0),        // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(105, 105, 105),  // COLOR_3DDKSHADOW
    RGB(227, 227, 227),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
    0,                   // (none)
    RGB(0, 102, 204),    // COLOR_HOTLIGHT
    RGB(185, 209, 234),  // COLOR_GRADIENTACTIVECAPTION
    RGB(215, 228, 242),  // COLOR_GRADIENTINACTIVECAPTION
    RGB(0, 120, 215),    // COLOR_MENUHILIGHT
    RGB(240, 240, 240),  // COLOR_MENUBAR
};

// Guards every index into kSysColors and the brush table: COLOR_MENUBAR is 30, the last entry, and
// 25 is the gap.
bool HasColor(int i) { return i >= 0 && i <= COLOR_MENUBAR && i != 25; }

// The screen's dpi and size as last read by this thread, read again once the
// settings change (the metrics are asked for at every measure and paint).
struct ScreenLook {
  // Starts at the largest value so that the first comparison in Look() fails and the screen is
  // read.
  uint64_t generation = ~uint64_t{0};
  int dpi = 0;
  int width = 0;
  int height = 0;
};

// Each thread has its own copy, so no lock is needed. The returned reference stays valid for the
// thread's life, but a later call may change what it holds. The generation is taken before the
// screen is read: if the settings change in between, the older number is stored and the next call
// reads again.
const ScreenLook& Look() {
  thread_local ScreenLook look;
  const uint64_t generation = zv::settings::Generation();
  if (look.generation != generation) {
    look.dpi = zv::screen::Dpi();
    look.width = zv::screen::Width();
    look.height = zv::screen::Height();
    look.generation = generation;
  }
  return look;
}

// Rounds to the nearest pixel by adding half of 96 before dividing: 17 at 144 dpi is (2448 + 48) /
// 96 = 26. The product is formed in 64 bits so that it cannot overflow.
int ScaleAt(int value, int dpi) { return static_cast<int>((static_cast<int64_t>(value) * dpi + 48) / 96); }

int Scale(int value) { return ScaleAt(value, Look().dpi); }

// The metrics at 96 dpi, scaled when `scaled`.
struct Metric {
  int index;
  int value;
  // False for values that stay the same at any dpi, such as the 1 pixel borders.
  bool scaled;
};
// Searched from the start by GetSystemMetrics, so the order of the rows carries no meaning.
// Metrics that depend on the screen's size are worked out there instead.
constexpr Metric kMetrics[] = {
    {SM_CXVSCROLL, 17, true},    {SM_CYHSCROLL, 17, true},     {SM_CYCAPTION, 23, true},
    {SM_CXBORDER, 1, false},     {SM_CYBORDER, 1, false},      {SM_CXFIXEDFRAME, 3, true},
    {SM_CYFIXEDFRAME, 3, true},  {SM_CXICON, 32, true},        {SM_CYICON, 32, true},
    {SM_CXCURSOR, 32, true},     {SM_CYCURSOR, 32, true},      {SM_CYMENU, 20, true},
    {SM_CYVSCROLL, 17, true},    {SM_CXHSCROLL, 17, true},     {SM_CXSIZE, 36, true},
    {SM_CYSIZE, 22, true},       {SM_CXFRAME, 4, true},        {SM_CYFRAME, 4, true},
    {SM_CXDOUBLECLK, 4, false},  {SM_CYDOUBLECLK, 4, false},   {SM_CXEDGE, 2, false},
    {SM_CYEDGE, 2, false},       {SM_CXSMICON, 16, true},      {SM_CYSMICON, 16, true},
    {SM_CXFOCUSBORDER, 1, false}, {SM_CYFOCUSBORDER, 1, false}, {SM_SERVERR2, 0, false},
    {SM_CXPADDEDBORDER, 4, true}, {SM_CYSMCAPTION, 23, true},  {SM_CXSMSIZE, 22, true},
    {SM_CYSMSIZE, 22, true},     {SM_CXMINTRACK, 136, true},   {SM_CYMINTRACK, 39, true},
    {SM_CXDRAG, 4, false},       {SM_CYDRAG, 4, false},
};

// "Segoe UI" of 9 points at the screen's dpi.
LOGFONTW SystemFont() {
  LOGFONTW lf{};
  // A negative height asks for the character height, without internal leading. 9 points are 12
  // pixels at 96 dpi and 18 at 144.
  lf.lfHeight = -Scale(12);
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  std::memcpy(lf.lfFaceName, u"Segoe UI", sizeof(u"Segoe UI"));
  return lf;
}

NONCLIENTMETRICSW NonClientMetrics() {
  NONCLIENTMETRICSW m{};
  m.cbSize = sizeof(m);
  m.iBorderWidth = 1;
  m.iScrollWidth = Scale(17);
  m.iScrollHeight = Scale(17);
  m.iCaptionWidth = Scale(36);
  m.iCaptionHeight = Scale(22);
  m.lfCaptionFont = SystemFont();
  m.iSmCaptionWidth = Scale(22);
  m.iSmCaptionHeight = Scale(22);
  m.lfSmCaptionFont = SystemFont();
  m.iMenuWidth = Scale(19);
  m.iMenuHeight = Scale(19);
  m.lfMenuFont = SystemFont();
  m.lfStatusFont = SystemFont();
  m.lfMessageFont = SystemFont();
  m.iPaddedBorderWidth = Scale(4);
  return m;
}

// The two LOGFONT forms share their layout up to the face name, so that part is copied as bytes
// and only the name is converted.
void Narrow(const LOGFONTW& w, LOGFONTA* a) {
  std::memcpy(a, &w, offsetof(LOGFONTA, lfFaceName));
  std::memset(a->lfFaceName, 0, sizeof(a->lfFaceName));
  WideCharToMultiByte(CP_ACP, 0, w.lfFaceName, -1, a->lfFaceName, LF_FACESIZE, nullptr, nullptr);
  // Keeps the name terminated even when the conversion fails or fills the buffer.
  a->lfFaceName[LF_FACESIZE - 1] = 0;
}

// The work area is the whole screen; nothing is set aside for a taskbar.
BOOL WorkArea(PVOID pvParam) {
  RECT* rc = static_cast<RECT*>(pvParam);
  *rc = RECT{0, 0, zv::screen::Width(), zv::screen::Height()};
  return TRUE;
}

BOOL Refuse() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

}  // namespace

// An index without a colour gives 0, which is also the value of black; GetSysColorBrush tells the
// two apart by returning null.
DWORD GetSysColor(int nIndex) { return HasColor(nIndex) ? kSysColors[nIndex] : 0; }

HBRUSH GetSysColorBrush(int nIndex) {
  if (!HasColor(nIndex)) return nullptr;
  static std::once_flag once;
  static HBRUSH brushes[31] = {};
  // The first caller builds the brushes for all colours while other threads wait, so later calls
  // only read the table. Callers asking for the same index share one handle. A brush that could
  // not be published stays null, as the block does not run again.
  std::call_once(once, [] {
    for (int i = 0; i <= COLOR_MENUBAR; ++i) {
      if (!HasColor(i)) continue;
      auto brush = std::make_unique<zv::gdi::BrushObject>();
      brush->desc.lb = LOGBRUSH{BS_SOLID, kSysColors[i], 0};
      brushes[i] = static_cast<HBRUSH>(zv::gdi::Publish(std::move(brush), true));
    }
  });
  return brushes[nIndex];
}

int GetSystemMetrics(int nIndex) {
  const ScreenLook& look = Look();
  switch (nIndex) {
    case SM_CXSCREEN:
    case SM_CXVIRTUALSCREEN:
    case SM_CXFULLSCREEN:
      return look.width;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
    case SM_CYFULLSCREEN:
      return look.height;
    case SM_CMONITORS:
      return 1;
    // The largest size a window can be dragged to: the screen with the
    // sizing frame, padded border and edge beyond it on both sides.
    case SM_CXMAXTRACK:
      // The frame and the padded border are scaled and rounded separately, while the edge stays 2.
      // A width of 1920 gives 1920 + 2 * (4 + 4 + 2) = 1940 at 96 dpi and 1920 + 2 * (6 + 6 + 2) =
      // 1948 at 144.
      return look.width + 2 * (ScaleAt(4, look.dpi) + ScaleAt(4, look.dpi) + 2);
    case SM_CYMAXTRACK:
      return look.height + 2 * (ScaleAt(4, look.dpi) + ScaleAt(4, look.dpi) + 2);
    default:
      break;
  }
  for (const Metric& m : kMetrics)
    if (m.index == nIndex) return m.scaled ? ScaleAt(m.value, look.dpi) : m.value;
  // An unknown index gives 0 without setting an error, so a caller cannot tell it from a metric
  // whose value is 0.
  return 0;
}

BOOL SystemParametersInfoW(UINT uiAction, UINT, PVOID pvParam, UINT) {
  if (!pvParam) return Refuse();
  // Handled before cbSize is read, because this action passes a plain RECT.
  if (uiAction == SPI_GETWORKAREA) return WorkArea(pvParam);
  if (uiAction != SPI_GETNONCLIENTMETRICS) return Refuse();
  auto* out = static_cast<NONCLIENTMETRICSW*>(pvParam);
  const UINT size = out->cbSize;
  // Two sizes are accepted: the full structure and the older one that ends before
  // iPaddedBorderWidth. The copy below uses the caller's size, so a short buffer is not written
  // past its end.
  if (size != sizeof(NONCLIENTMETRICSW) && size != offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth)) return Refuse();
  const NONCLIENTMETRICSW m = NonClientMetrics();
  std::memcpy(out, &m, size);
  // The copy has put the full size here; the caller gets back the size it passed in.
  out->cbSize = size;
  return TRUE;
}

BOOL SystemParametersInfoA(UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni) {
  if (!pvParam) return Refuse();
  // Only the non-client metrics contain text, so the wide version answers or refuses everything
  // else.
  if (uiAction != SPI_GETNONCLIENTMETRICS) return SystemParametersInfoW(uiAction, uiParam, pvParam, fWinIni);
  auto* out = static_cast<NONCLIENTMETRICSA*>(pvParam);
  const UINT size = out->cbSize;
  if (size != sizeof(NONCLIENTMETRICSA) && size != offsetof(NONCLIENTMETRICSA, iPaddedBorderWidth)) return Refuse();
  const NONCLIENTMETRICSW w = NonClientMetrics();
  NONCLIENTMETRICSA a{};
  // Both forms match up to the first font. After it the offsets differ, since LOGFONTA is shorter,
  // so the remaining fields are copied one by one.
  std::memcpy(&a, &w, offsetof(NONCLIENTMETRICSA, lfCaptionFont));
  Narrow(w.lfCaptionFont, &a.lfCaptionFont);
  a.iSmCaptionWidth = w.iSmCaptionWidth;
  a.iSmCaptionHeight = w.iSmCaptionHeight;
  Narrow(w.lfSmCaptionFont, &a.lfSmCaptionFont);
  a.iMenuWidth = w.iMenuWidth;
  a.iMenuHeight = w.iMenuHeight;
  Narrow(w.lfMenuFont, &a.lfMenuFont);
  Narrow(w.lfStatusFont, &a.lfStatusFont);
  Narrow(w.lfMessageFont, &a.lfMessageFont);
  a.iPaddedBorderWidth = w.iPaddedBorderWidth;
  std::memcpy(out, &a, size);
  out->cbSize = size;
  return TRUE;
}

namespace zv::gdi {

// Keeps one font per dpi. The lock covers both the lookup and the creation, so two threads cannot
// publish two fonts for the same dpi. After a dpi change the earlier fonts stay in the map, and
// handles already given out are not replaced.
HGDIOBJ GuiFont() {
  static std::mutex lock;
  static std::map<int, HGDIOBJ>* fonts = new std::map<int, HGDIOBJ>;  // lives as long as the handle table
  const int dpi = zv::screen::Dpi();
  std::lock_guard<std::mutex> hold(lock);
  auto it = fonts->find(dpi);
  if (it != fonts->end()) return it->second;
  auto font = std::make_unique<FontObject>();
  // 8 points in pixels, rounded to the nearest: (768 + 36) / 72 = 11 at 96 dpi, and 16 at 144.
  font->lf.lfHeight = -static_cast<LONG>((int64_t{8} * dpi + 36) / 72);
  font->lf.lfWeight = FW_NORMAL;
  font->lf.lfCharSet = ANSI_CHARSET;
  std::memcpy(font->lf.lfFaceName, u"MS Shell Dlg", sizeof(u"MS Shell Dlg"));
  HGDIOBJ h = Publish(std::move(font), true);
  // A failed publish is not remembered, so the next call tries again.
  if (h) (*fonts)[dpi] = h;
  return h;
}

}  // namespace zv::gdi
