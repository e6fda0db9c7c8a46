// The test driver: a headless present port, finding windows, user actions
// through the port's input side, reading, pumping and the message spy.
#include "platform/ui_test.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>

#include "platform/clock.h"
#include "platform/strings.h"
#include "ui/present/present_port.h"
#include "ui/wm/wm_internal.h"

namespace zv::ui {
namespace {

// The headless port: remembers which top-level windows are shown.
class HeadlessPort : public zv::wm::PresentPort {
 public:
  // A window told as shown twice is listed once and keeps its place, so the list runs in the order
  // of showing. A window hidden and shown again moves to the end.
  void TopLevelShown(HWND top, const RECT&) override {
    std::lock_guard<std::mutex> lock(mu_);
    if (std::find(shown_.begin(), shown_.end(), top) == shown_.end()) shown_.push_back(top);
  }
  void TopLevelMoved(HWND, const RECT&) override {}
  void TopLevelHidden(HWND top) override {
    std::lock_guard<std::mutex> lock(mu_);
    shown_.erase(std::remove(shown_.begin(), shown_.end(), top), shown_.end());
  }
  void SurfaceDamaged(HWND, const RECT&) override {}
  // Read without mu_, which is why person_ is atomic.
  bool PersonAnswers() const override { return person_.load(); }
  void SetPersonAnswers(bool on) { person_.store(on); }
  std::vector<HWND> Shown() {
    std::lock_guard<std::mutex> lock(mu_);
    // The caller gets a copy made under the lock, so it can walk the list while other threads show
    // and hide windows.
    return shown_;
  }

 private:
  std::mutex mu_;
  std::vector<HWND> shown_;
  std::atomic<bool> person_{false};
};

// Made on first use and never deleted, so the pointer given to SetPresentPort stays valid until
// the process ends, even while static objects are being destroyed.
HeadlessPort& Port() {
  static auto* port = new HeadlessPort;
  return *port;
}

// The driver's port is in use whenever no other port is.
void EnsurePort() {
  if (!zv::wm::CurrentPresentPort()) zv::wm::SetPresentPort(&Port());
}

POINT ScreenPoint(HWND h, POINT client) {
  POINT p = client;
  ClientToScreen(h, &p);
  return p;
}

// A client rectangle starts at 0, 0, so half its right and bottom edges is its centre: 101 x 21
// gives (50, 10).
POINT Centre(HWND h) {
  RECT r{};
  GetClientRect(h, &r);
  return POINT{r.right / 2, r.bottom / 2};
}

std::u16string ClassOf(HWND h) {
  WCHAR name[256] = {};
  GetClassNameW(h, name, 256);
  return name;
}

// Every window under root (null: all), depth first, top-level windows first.
std::vector<HWND> AllUnder(HWND root) {
  std::vector<HWND> out;
  struct Collect {
    static BOOL Add(HWND h, LPARAM l) {
      reinterpret_cast<std::vector<HWND>*>(l)->push_back(h);
      return TRUE;
    }
  };
  // The root itself is not in the result, so searches built on this find windows below it. Add
  // returns TRUE because FALSE would end the enumeration at the first window.
  EnumChildWindows(root ? root : GetDesktopWindow(), Collect::Add, reinterpret_cast<LPARAM>(&out));
  return out;
}

// The key and shift state of a character on the US layout.
bool KeyOf(char16_t c, BYTE* vk, bool* shift) {
  *shift = false;
  // Virtual keys of letters are the codes of the capitals, so 'a' and 'A' both give 0x41 and
  // differ in shift alone.
  if (c >= u'a' && c <= u'z') {
    *vk = static_cast<BYTE>(c - u'a' + 'A');
    return true;
  }
  if (c >= u'A' && c <= u'Z') {
    *vk = static_cast<BYTE>(c);
    *shift = true;
    return true;
  }
  if (c >= u'0' && c <= u'9') {
    *vk = static_cast<BYTE>(c);
    return true;
  }
  // Both line ends map to Return, so a text with "\r\n" in it presses the key twice.
  static const struct {
    char16_t c;
    BYTE vk;
    bool shift;
  } kKeys[] = {{u' ', VK_SPACE, false},     {u'\r', VK_RETURN, false},    {u'\n', VK_RETURN, false},
               {u'\t', VK_TAB, false},      {u'\b', VK_BACK, false},      {u')', '0', true},
               {u'!', '1', true},           {u'@', '2', true},            {u'#', '3', true},
               {u'$', '4', true},           {u'%', '5', true},            {u'^', '6', true},
               {u'&', '7', true},           {u'*', '8', true},            {u'(', '9', true},
               {u';', VK_OEM_1, false},     {u':', VK_OEM_1, true},       {u'=', VK_OEM_PLUS, false},
               {u'+', VK_OEM_PLUS, true},   {u',', VK_OEM_COMMA, false},  {u'<', VK_OEM_COMMA, true},
               {u'-', VK_OEM_MINUS, false}, {u'_', VK_OEM_MINUS, true},   {u'.', VK_OEM_PERIOD, false},
               {u'>', VK_OEM_PERIOD, true}, {u'/', VK_OEM_2, false},      {u'?', VK_OEM_2, true},
               {u'`', VK_OEM_3, false},     {u'~', VK_OEM_3, true},       {u'[', VK_OEM_4, false},
               {u'{', VK_OEM_4, true},      {u'\\', VK_OEM_5, false},     {u'|', VK_OEM_5, true},
               {u']', VK_OEM_6, false},     {u'}', VK_OEM_6, true},       {u'\'', VK_OEM_7, false},
               {u'"', VK_OEM_7, true}};
  for (const auto& k : kKeys) {
    if (k.c == c) {
      *vk = k.vk;
      *shift = k.shift;
      return true;
    }
  }
  // *vk is left unset here, so a caller must look at the result before using it.
  return false;
}

BYTE Scan(BYTE vk) { return static_cast<BYTE>(MapVirtualKeyW(vk, 0)); }

}  // namespace

// Each search goes on after the previous hit, so a hidden window with the same caption does not
// mask a visible one behind it.
HWND FindByCaption(const std::u16string& caption) {
  EnsurePort();
  HWND h = nullptr;
  while ((h = FindWindowExW(nullptr, h, nullptr, caption.c_str())) != nullptr)
    if (IsWindowVisible(h)) return h;
  return nullptr;
}

HWND FindByClass(const std::u16string& className, HWND root) {
  for (HWND h : AllUnder(root))
    if (zv::EqualsI(ClassOf(h), className)) return h;
  return nullptr;
}

// The WS_CHILD test matters because a window without that style has a menu rather than an id in
// that slot, and its value could match by chance.
HWND FindById(HWND root, int id) {
  for (HWND h : AllUnder(root))
    if ((GetWindowLongPtrW(h, GWL_STYLE) & WS_CHILD) && GetDlgCtrlID(h) == id) return h;
  return nullptr;
}

// The text must match exactly, case included. Hidden windows count too, unlike in FindByCaption.
HWND FindByText(HWND root, const std::u16string& text) {
  for (HWND h : AllUnder(root))
    if (Text(h) == text) return h;
  return nullptr;
}

void Click(HWND h) { Click(h, Centre(h)); }

void Click(HWND h, POINT client) {
  EnsurePort();
  // The screen point is worked out once, so press and release land on the same spot. The input
  // side hit-tests that point, so a window lying over h there gets the click instead.
  POINT s = ScreenPoint(h, client);
  zv::wm::InputPointerMove(s);
  zv::wm::InputButton(zv::wm::Button::kLeft, true, s);
  zv::wm::InputButton(zv::wm::Button::kLeft, false, s);
  PumpUntilIdle();
}

void RightClick(HWND h, POINT client) {
  EnsurePort();
  POINT s = ScreenPoint(h, client);
  zv::wm::InputPointerMove(s);
  zv::wm::InputButton(zv::wm::Button::kRight, true, s);
  zv::wm::InputButton(zv::wm::Button::kRight, false, s);
  PumpUntilIdle();
}

void DoubleClick(HWND h, POINT client) {
  EnsurePort();
  POINT s = ScreenPoint(h, client);
  zv::wm::InputPointerMove(s);
  // The queue is pumped after the second click, not between the two, so no handler run by that
  // pump can move or close the window halfway.
  for (int i = 0; i < 2; ++i) {
    zv::wm::InputButton(zv::wm::Button::kLeft, true, s);
    zv::wm::InputButton(zv::wm::Button::kLeft, false, s);
  }
  PumpUntilIdle();
}

void Drag(HWND h, POINT from, POINT to, int steps) {
  EnsurePort();
  // Without this the loop below would not run for zero steps, and the button would be released at
  // the end point with no move leading there.
  if (steps < 1) steps = 1;
  // Both ends become screen points before the button goes down, so a window that moves along with
  // the drag does not shift the target.
  POINT a = ScreenPoint(h, from), b = ScreenPoint(h, to);
  zv::wm::InputPointerMove(a);
  zv::wm::InputButton(zv::wm::Button::kLeft, true, a);
  PumpUntilIdle();
  for (int i = 1; i <= steps; ++i) {
    // Multiplying before dividing makes the last step land exactly on b. From x = 10 to 50 in 4
    // steps the pointer visits 20, 30, 40 and 50. Pumping after each move lets the target handle
    // every position by itself.
    POINT p{a.x + (b.x - a.x) * i / steps, a.y + (b.y - a.y) * i / steps};
    zv::wm::InputPointerMove(p);
    PumpUntilIdle();
  }
  zv::wm::InputButton(zv::wm::Button::kLeft, false, b);
  PumpUntilIdle();
}

void Hover(HWND h, POINT client) {
  EnsurePort();
  zv::wm::InputPointerMove(ScreenPoint(h, client));
  PumpUntilIdle();
}

void Wheel(HWND h, int notches) {
  EnsurePort();
  zv::wm::InputWheel(notches * WHEEL_DELTA, ScreenPoint(h, Centre(h)));
  PumpUntilIdle();
}

// Does not pump, so a key can be held while other input follows. The caller pumps when the
// combination is complete.
void KeyDown(BYTE vk) {
  EnsurePort();
  zv::wm::InputKey(vk, Scan(vk), 0);
}

void KeyUp(BYTE vk) {
  EnsurePort();
  zv::wm::InputKey(vk, Scan(vk), KEYEVENTF_KEYUP);
}

// Modifiers go up in the reverse of the order they went down. Control with Shift gives Control
// down, Shift down, key down, key up, Shift up, Control up, and then one pump for the lot.
void Press(BYTE vk, unsigned modifiers) {
  if (modifiers & kControl) KeyDown(VK_CONTROL);
  if (modifiers & kAlt) KeyDown(VK_MENU);
  if (modifiers & kShift) KeyDown(VK_SHIFT);
  KeyDown(vk);
  KeyUp(vk);
  if (modifiers & kShift) KeyUp(VK_SHIFT);
  if (modifiers & kAlt) KeyUp(VK_MENU);
  if (modifiers & kControl) KeyUp(VK_CONTROL);
  PumpUntilIdle();
}

// Each character is handled before the next is sent, so when one of them moves the focus, the rest
// go to the new focus window.
void Type(const std::u16string& text) {
  for (char16_t c : text) {
    BYTE vk;
    bool shift;
    if (KeyOf(c, &vk, &shift)) {
      Press(vk, shift ? kShift : kNone);
    } else if (HWND focus = GetFocus()) {
      // Characters KeyOf does not know skip the keyboard and arrive as a bare WM_CHAR, with no key
      // messages around it. With no focus window they are dropped.
      PostMessageW(focus, WM_CHAR, c, 1);
      PumpUntilIdle();
    }
  }
}

std::u16string Text(HWND h) {
  const int n = GetWindowTextLengthW(h);
  // One unit more than the length, for the terminating null: a text of 5 needs a buffer of 6. The
  // string is then cut to what was really copied, since the reported length may be larger than the
  // text.
  std::u16string t(static_cast<size_t>(std::max(n, 0)) + 1, u'\0');
  const int got = GetWindowTextW(h, t.data(), static_cast<int>(t.size()));
  t.resize(static_cast<size_t>(std::max(got, 0)));
  return t;
}

HWND Focus() { return GetFocus(); }
HWND Active() { return GetActiveWindow(); }

RECT WindowRect(HWND h) {
  RECT r{};
  GetWindowRect(h, &r);
  return r;
}

// Unlike GetClientRect this answers in screen coordinates. The rectangle is mapped as two points,
// its top left and bottom right corners.
RECT ClientRect(HWND h) {
  RECT r{};
  GetClientRect(h, &r);
  MapWindowPoints(h, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

namespace {

// Writes one line per window, two spaces deeper per level, such as: Button "OK" id=1 (10,20,85,43)
// disabled. Children follow their parent in z-order.
void DumpInto(HWND h, int depth, std::string* out) {
  RECT r = WindowRect(h);
  HWND parent = GetAncestor(h, GA_PARENT);
  // A child's rectangle is given relative to its parent's client area, so moving the top-level
  // window changes the root's line alone. Top-level windows keep screen coordinates.
  if (parent && parent != GetDesktopWindow()) MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  char line[160];
  // Just the numbers go through the fixed buffer. Class and text are appended as strings, so a
  // long text is not cut off.
  std::snprintf(line, sizeof line, " id=%d (%d,%d,%d,%d)", GetDlgCtrlID(h), static_cast<int>(r.left),
                static_cast<int>(r.top), static_cast<int>(r.right), static_cast<int>(r.bottom));
  out->append(static_cast<size_t>(depth) * 2, ' ');
  *out += zv::Utf16ToUtf8(ClassOf(h)) + " \"" + zv::Utf16ToUtf8(Text(h)) + "\"" + line;
  // Tests the window's own style bit, not IsWindowVisible, so a child of a hidden parent is not
  // marked hidden on that account.
  if (!(GetWindowLongPtrW(h, GWL_STYLE) & WS_VISIBLE)) *out += " hidden";
  if (!IsWindowEnabled(h)) *out += " disabled";
  if (GetFocus() == h) *out += " focus";
  *out += "\n";
  for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) DumpInto(c, depth + 1, out);
}

}  // namespace

std::string Dump(HWND root) {
  std::string out;
  if (IsWindow(root)) DumpInto(root, 0, &out);
  return out;
}

// Returns how many messages were taken, a WM_QUIT included. The limit ends the loop even if a
// window keeps posting to itself.
int PumpUntilIdle(int limit) {
  EnsurePort();
  MSG m;
  int n = 0;
  // The count is tested first, so no message is removed from the queue and then lost once the
  // limit is reached.
  while (n < limit && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    ++n;
    if (m.message == WM_QUIT) {
      // Left for the loop that asked for it.
      PostQuitMessage(static_cast<int>(m.wParam));
      // Going on would take the reposted WM_QUIT straight out again.
      break;
    }
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  return n;
}

void AdvanceClock(uint64_t milliseconds, uint64_t step) {
  // A step of zero would leave the remaining time unchanged and the loop below would not end.
  if (step == 0) step = 1;
  // Messages already waiting are handled at the old time, before the clock moves.
  PumpUntilIdle();
  while (milliseconds > 0) {
    // The last step is cut to what remains: 250 ms in steps of 100 advances by 100, 100 and 50,
    // with a pump after each so that what falls due is handled near its time.
    const uint64_t d = std::min(step, milliseconds);
    zv::clock::Advance(d);
    milliseconds -= d;
    PumpUntilIdle();
  }
}

struct MessageSpy::Impl {
  HWND only = nullptr;
  std::mutex mu;
  std::vector<SpiedMessage> seen;
  static void See(void* context, HWND h, UINT msg, WPARAM w, LPARAM l) {
    auto* self = static_cast<Impl*>(context);
    // Read without the lock, which works because the constructor sets it before registering the
    // spy and nothing changes it later.
    if (self->only && self->only != h) return;
    std::lock_guard<std::mutex> lock(self->mu);
    self->seen.push_back(SpiedMessage{h, msg, w, l});
  }
};

MessageSpy::MessageSpy(HWND only) : impl_(std::make_shared<Impl>()) {
  impl_->only = only;
  zv::wm::AddSpy(&Impl::See, impl_.get());
}

// The spy is taken out by the same context pointer it was added with, while impl_ is still alive.
MessageSpy::~MessageSpy() { zv::wm::RemoveSpy(impl_.get()); }

std::vector<SpiedMessage> MessageSpy::Take() {
  std::lock_guard<std::mutex> lock(impl_->mu);
  std::vector<SpiedMessage> out;
  // Swapping under the lock empties the record in one go, so each message is handed out once and
  // none that arrives meanwhile is lost.
  out.swap(impl_->seen);
  return out;
}

// Empties the record as Take does, so a Take right after it returns just the messages seen since.
std::vector<UINT> MessageSpy::TakeNumbers() {
  std::vector<UINT> out;
  for (const SpiedMessage& m : Take()) out.push_back(m.msg);
  return out;
}

std::vector<HWND> ShownTopLevelWindows() {
  EnsurePort();
  return Port().Shown();
}

// The setting lives in the process-wide port, so it stays on until it is turned off again.
void PretendPersonAnswers(bool on) {
  EnsurePort();
  Port().SetPersonAnswers(on);
}

// ---------------------------------------------------------------------------
// Acting from inside a modal loop
// ---------------------------------------------------------------------------

namespace {

// One script for the whole process: setting another before the first has run replaces it.
std::function<void()>& LoopScript() {
  static std::function<void()> script;
  return script;
}

LRESULT LoopScriptProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_APP) {
    // The script is moved out and the slot cleared before it runs, so that it may call Then itself
    // to line up the next step. Clearing afterwards would wipe that step out.
    std::function<void()> f = std::move(LoopScript());
    LoopScript() = nullptr;
    // Two calls of Then before a pump post two messages. The first runs the later script, and the
    // second finds the slot empty.
    if (f) f();
    return 0;
  }
  return DefWindowProcW(h, m, w, l);
}

}  // namespace

InLoop::InLoop() {
  // The class is registered on first use and shared by later objects, as registering the same name
  // again would fail.
  static const bool registered = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &LoopScriptProc;
    wc.lpszClassName = u"ZvTestLoopScript";
    return RegisterClassW(&wc) != 0;
  }();
  if (registered)
    hwnd_ = CreateWindowExW(0, u"ZvTestLoopScript", u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

InLoop::~InLoop() {
  if (hwnd_) DestroyWindow(hwnd_);
  LoopScript() = nullptr;
}

// The message is posted, not sent, so f runs when a loop of this thread next dispatches. That may
// be the modal loop of a call made after Then returns, which is how a test acts inside it.
void InLoop::Then(std::function<void()> f) {
  LoopScript() = std::move(f);
  if (hwnd_) PostMessageW(hwnd_, WM_APP, 0, 0);
}

}  // namespace zv::ui
