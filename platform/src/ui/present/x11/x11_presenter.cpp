// The X11 presenter (libxcb): a present port whose thread owns the X
// connection, mirrors the top-level windows as X windows and hands the X
// input to the window manager.
#include "platform/ui_present.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/strings.h"
#include "ui/present/present_port.h"
#include "ui/present/x11/x11_keys.h"
#include "ui/wm/wm_internal.h"

namespace zv::x11 {
namespace {

// X coordinates and sizes are 16-bit; nothing past this is made or read.
constexpr int kMaxSide = 32767;
// The most pixel bytes one put-image request carries.
constexpr size_t kStripBytes = 256 * 1024;

struct Command {
  enum class Kind { kShow, kMove, kHide, kDamage, kTitle, kSync };
  Kind kind;
  HWND top;
  RECT rect;
};

RECT Union(const RECT& a, const RECT& b) {
  if (a.right <= a.left || a.bottom <= a.top) return b;
  if (b.right <= b.left || b.bottom <= b.top) return a;
  // By value: RECT is a packed record.
  const LONG al = a.left, at = a.top, ar = a.right, ab = a.bottom;
  const LONG bl = b.left, bt = b.top, br = b.right, bb = b.bottom;
  return RECT{std::min(al, bl), std::min(at, bt), std::max(ar, br), std::max(ab, bb)};
}

// Takes its value by copy: RECT's fields are packed.
LONG Clamp(LONG v, LONG low, LONG high) { return v < low ? low : v > high ? high : v; }

bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

bool IsButtonMessage(UINT m) {
  return (m >= WM_LBUTTONDOWN && m <= WM_MBUTTONDBLCLK) || (m >= WM_NCLBUTTONDOWN && m <= WM_NCRBUTTONUP);
}

// The X input that the window manager routes when it is handed in (to the
// capture, the window under the pointer, the focus).
bool IsRoutedInput(const xcb_generic_event_t* ev) {
  switch (ev->response_type & 0x7F) {
    case XCB_MOTION_NOTIFY:
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
      return true;
    default:
      return false;
  }
}

class Presenter final : public zv::wm::PresentPort {
 public:
  // --- The port side: UI threads, the window manager's lock held. ---------
  void TopLevelShown(HWND top, const RECT& r) override { Push(Command{Command::Kind::kShow, top, r}); }
  void TopLevelMoved(HWND top, const RECT& r) override { Push(Command{Command::Kind::kMove, top, r}); }
  void TopLevelHidden(HWND top) override { Push(Command{Command::Kind::kHide, top, RECT{}}); }
  void SurfaceDamaged(HWND top, const RECT& r) override { Push(Command{Command::Kind::kDamage, top, r}); }
  void TopLevelTitleChanged(HWND top) override { Push(Command{Command::Kind::kTitle, top, RECT{}}); }
  bool PersonAnswers() const override { return true; }
  bool ReadsSurfacesMeanwhile() const override { return true; }

  // --- Control: any thread. ------------------------------------------------
  bool Start(const char* display, std::string* error);
  void Stop();
  bool Running() const { return running_.load(); }
  bool Sync(unsigned timeoutMs);
  uint32_t WindowOf(HWND top) {
    std::lock_guard<std::mutex> lock(idMu_);
    auto it = ids_.find(top);
    return it == ids_.end() ? 0 : it->second;
  }

 private:
  struct Win {
    HWND top = nullptr;
    xcb_window_t xid = 0;
    xcb_gcontext_t gc = 0;
    RECT rect{};
    bool popup = false;
    RECT damage{};
  };

  void Push(const Command& c) {
    std::lock_guard<std::mutex> lock(mu_);
    if (!accepting_) return;
    queue_.push_back(c);
    ++posted_;
    WakeLocked();
  }
  // mu_ held: the descriptor is closed under it.
  void WakeLocked() {
    const uint64_t one = 1;
    if (wakeFd_ >= 0) {
      ssize_t n = write(wakeFd_, &one, sizeof one);
      (void)n;  // a full counter wakes the thread as well
    }
  }
  // Waits for the thread's progress while answering messages sent to the
  // calling thread (the presenter's thread may be sending to it).
  template <typename Done>
  bool WaitPumping(Done done, unsigned timeoutMs);

  // --- The presenter's thread. --------------------------------------------
  bool Open(const char* display, std::string* error);
  void Close();
  void CloseWake();
  void Run(const char* display, std::promise<std::string>* opened);
  void Drain();
  void Show(HWND top, const RECT& r);
  void Move(HWND top, const RECT& r);
  void Hide(HWND top);
  void WriteTitle(const Win& w);
  void Draw(Win& w);
  void PutPixels(const Win& w, const std::vector<uint32_t>& px, int sw, const RECT& r);
  void Handle(const xcb_generic_event_t* ev);
  void LetGoWhenTaken();
  void FollowForeground();
  void LoadKeyboard();
  void SyncModifiers(unsigned state);
  void SendKey(BYTE vk, bool up, bool extended);
  void ReleaseKeys();
  Win* ByX(xcb_window_t xid) {
    auto it = byX_.find(xid);
    if (it == byX_.end()) return nullptr;
    auto w = wins_.find(it->second);
    return w == wins_.end() ? nullptr : &w->second;
  }
  xcb_atom_t Atom(const char* name);

  // Shared with the port side and the control functions.
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<Command> queue_;
  uint64_t posted_ = 0, done_ = 0;
  bool accepting_ = false;
  bool finished_ = true;
  std::atomic<bool> running_{false};
  std::atomic<bool> stop_{false};
  int wakeFd_ = -1;
  std::thread thread_;
  zv::wm::PresentPort* previous_ = nullptr;
  std::mutex idMu_;
  std::map<HWND, uint32_t> ids_;

  // The presenter's thread only (set up by Start before the thread runs).
  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = 0;
  xcb_visualid_t visual_ = 0;
  bool swapBytes_ = false;
  size_t maxRequestBytes_ = 0;
  int screenWidth_ = 0, screenHeight_ = 0;
  xcb_atom_t wmProtocols_ = 0, wmDelete_ = 0, motifHints_ = 0, netWmName_ = 0, utf8String_ = 0;
  std::map<HWND, Win> wins_;
  std::map<xcb_window_t, HWND> byX_;
  HWND focused_ = nullptr;  // the window the X focus was last given to
  uint8_t minKeycode_ = 0, maxKeycode_ = 0;
  int symsPerCode_ = 0;
  std::vector<uint32_t> keysyms_;
  std::map<uint8_t, std::pair<BYTE, bool>> pressed_;  // keycode -> key sent, extended
  bool shift_ = false, ctrl_ = false, alt_ = false;   // modifiers as the window manager was told
  // The window the last button message went to, until its thread has
  // taken it; the X event read after it, kept until then.
  HWND buttonTarget_ = nullptr;
  xcb_generic_event_t* held_ = nullptr;
  unsigned buttonsDown_ = 0;  // bit n: X button n pressed as the window manager was told
};

xcb_atom_t Presenter::Atom(const char* name) {
  xcb_intern_atom_reply_t* r =
      xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  xcb_atom_t a = r ? r->atom : 0;
  std::free(r);
  return a;
}

bool Presenter::Open(const char* display, std::string* error) {
  const char* name = display && *display ? display : std::getenv("DISPLAY");
  if (!name || !*name) {
    *error = "no X display: DISPLAY is not set";
    return false;
  }
  int screenNumber = 0;
  c_ = xcb_connect(name, &screenNumber);
  if (!c_ || xcb_connection_has_error(c_)) {
    *error = std::string("cannot open the X display ") + name;
    if (c_) xcb_disconnect(c_);
    c_ = nullptr;
    return false;
  }
  const xcb_setup_t* setup = xcb_get_setup(c_);
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
  for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
  const xcb_screen_t* screen = it.rem ? it.data : nullptr;
  bool ok = screen && screen->root_depth == 24;
  if (ok) {
    // The root visual must be true colour with 8-bit red, green and blue
    // where our 0x00RRGGBB pixels have them.
    ok = false;
    for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(screen); d.rem && !ok; xcb_depth_next(&d)) {
      if (d.data->depth != 24) continue;
      for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
        if (v.data->visual_id == screen->root_visual && v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
            v.data->red_mask == 0xFF0000u && v.data->green_mask == 0xFF00u && v.data->blue_mask == 0xFFu) {
          ok = true;
          break;
        }
      }
    }
    // 24-bit images travel as 32 bits a pixel.
    bool bpp32 = false;
    for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
      if (f.data->depth == 24) bpp32 = f.data->bits_per_pixel == 32;
    ok = ok && bpp32;
  }
  if (!ok) {
    *error = "the X screen is not 24-bit true colour";
    xcb_disconnect(c_);
    c_ = nullptr;
    return false;
  }
  root_ = screen->root;
  visual_ = screen->root_visual;
  swapBytes_ = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
  screenWidth_ = screen->width_in_pixels;
  screenHeight_ = screen->height_in_pixels;
  maxRequestBytes_ = static_cast<size_t>(xcb_get_maximum_request_length(c_)) * 4;
  wmProtocols_ = Atom("WM_PROTOCOLS");
  wmDelete_ = Atom("WM_DELETE_WINDOW");
  motifHints_ = Atom("_MOTIF_WM_HINTS");
  netWmName_ = Atom("_NET_WM_NAME");
  utf8String_ = Atom("UTF8_STRING");
  // The root's size changes tell the desktop's.
  const uint32_t rootEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &rootEvents);
  LoadKeyboard();
  xcb_flush(c_);
  if (xcb_connection_has_error(c_) || maxRequestBytes_ < 4096) {
    *error = "the X connection failed while starting";
    xcb_disconnect(c_);
    c_ = nullptr;
    return false;
  }
  return true;
}

void Presenter::LoadKeyboard() {
  const xcb_setup_t* setup = xcb_get_setup(c_);
  minKeycode_ = setup->min_keycode;
  maxKeycode_ = setup->max_keycode;
  keysyms_.clear();
  symsPerCode_ = 0;
  if (maxKeycode_ < minKeycode_) return;
  const int count = maxKeycode_ - minKeycode_ + 1;
  xcb_get_keyboard_mapping_reply_t* r = xcb_get_keyboard_mapping_reply(
      c_, xcb_get_keyboard_mapping(c_, minKeycode_, static_cast<uint8_t>(count)), nullptr);
  if (!r) return;
  const int n = xcb_get_keyboard_mapping_keysyms_length(r);
  const int per = r->keysyms_per_keycode;
  // The reply must hold a full table for the keycodes asked for.
  if (per > 0 && n >= 0 && static_cast<int64_t>(per) * count <= n) {
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r);
    keysyms_.assign(syms, syms + static_cast<size_t>(per) * static_cast<size_t>(count));
    symsPerCode_ = per;
  }
  std::free(r);
}

void Presenter::Close() {
  for (auto& [top, w] : wins_) {
    xcb_free_gc(c_, w.gc);
    xcb_destroy_window(c_, w.xid);
  }
  wins_.clear();
  byX_.clear();
  {
    std::lock_guard<std::mutex> lock(idMu_);
    ids_.clear();
  }
  if (c_) {
    xcb_flush(c_);
    xcb_disconnect(c_);
  }
  c_ = nullptr;
  pressed_.clear();
  focused_ = nullptr;
  std::free(held_);
  held_ = nullptr;
  buttonTarget_ = nullptr;
  buttonsDown_ = 0;
}

void Presenter::Show(HWND top, const RECT& r) {
  const LONG width = r.right - r.left, height = r.bottom - r.top;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return;
  // Only windows with a surface of this process are shown.
  std::vector<uint32_t> px;
  int sw = 0, sh = 0;
  if (!zv::wm::SurfacePixels(top, &px, &sw, &sh)) return;
  auto found = wins_.find(top);
  if (found != wins_.end()) {
    Move(top, r);
    return;
  }
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(top, GWL_STYLE));
  Win w;
  w.top = top;
  w.rect = r;
  w.popup = (style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION;
  w.xid = xcb_generate_id(c_);
  w.gc = xcb_generate_id(c_);
  const uint32_t events = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                          XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
                          XCB_EVENT_MASK_FOCUS_CHANGE;
  // Values in the order of their mask bits.
  const uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 0, w.popup ? 1u : 0u, events};
  xcb_create_window(c_, 24, w.xid, root_, static_cast<int16_t>(Clamp(r.left, -kMaxSide, kMaxSide)),
                    static_cast<int16_t>(Clamp(r.top, -kMaxSide, kMaxSide)), static_cast<uint16_t>(width),
                    static_cast<uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual_,
                    XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
  xcb_create_gc(c_, w.gc, w.xid, 0, nullptr);
  if (!w.popup) {
    // Closing asks us; no frame (our caption is drawn and dragged by us);
    // the place and the fixed size are ours.
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w.xid, wmProtocols_, XCB_ATOM_ATOM, 32, 1, &wmDelete_);
    const uint32_t motif[5] = {2, 0, 0, 0, 0};  // decorations given: none
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w.xid, motifHints_, motifHints_, 32, 5, motif);
    uint32_t hints[18] = {};
    hints[0] = 1 | 2 | 4 | 8 | 16 | 32;  // US/P position and size, minimum and maximum size
    hints[1] = static_cast<uint32_t>(r.left);
    hints[2] = static_cast<uint32_t>(r.top);
    hints[3] = hints[5] = hints[7] = static_cast<uint32_t>(width);
    hints[4] = hints[6] = hints[8] = static_cast<uint32_t>(height);
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w.xid, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18,
                        hints);
    WriteTitle(w);
    static const char kClass[] = "zvhost\0Zvhost";
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w.xid, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof kClass,
                        kClass);
  }
  xcb_map_window(c_, w.xid);
  w.damage = RECT{0, 0, width, height};
  byX_[w.xid] = top;
  {
    std::lock_guard<std::mutex> lock(idMu_);
    ids_[top] = w.xid;
  }
  wins_[top] = w;
}

// The window's title as it is now, read without a message to the window's
// thread: the X window's name (ICCCM and EWMH both).
void Presenter::WriteTitle(const Win& w) {
  if (w.popup) return;
  std::string title;
  {
    zv::wm::State& st = zv::wm::S();
    std::lock_guard<std::mutex> lock(st.mu);
    if (zv::wm::Window* win = zv::wm::LiveLocked(w.top)) title = zv::Utf16ToUtf8(win->text);
  }
  if (title.size() > 4096) title.resize(4096);
  xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w.xid, netWmName_, utf8String_, 8,
                      static_cast<uint32_t>(title.size()), title.data());
  xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w.xid, XCB_ATOM_WM_NAME, utf8String_, 8,
                      static_cast<uint32_t>(title.size()), title.data());
}

void Presenter::Move(HWND top, const RECT& r) {
  auto it = wins_.find(top);
  if (it == wins_.end()) return;
  Win& w = it->second;
  const LONG width = r.right - r.left, height = r.bottom - r.top;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
    Hide(top);
    return;
  }
  const bool resized = width != w.rect.right - w.rect.left || height != w.rect.bottom - w.rect.top;
  w.rect = r;
  const uint32_t values[] = {static_cast<uint32_t>(Clamp(r.left, -kMaxSide, kMaxSide)),
                             static_cast<uint32_t>(Clamp(r.top, -kMaxSide, kMaxSide)),
                             static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
  xcb_configure_window(
      c_, w.xid, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
      values);
  if (resized) {
    if (!w.popup) {
      uint32_t hints[18] = {};
      hints[0] = 1 | 2 | 4 | 8 | 16 | 32;
      hints[1] = values[0];
      hints[2] = values[1];
      hints[3] = hints[5] = hints[7] = values[2];
      hints[4] = hints[6] = hints[8] = values[3];
      xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w.xid, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
                          18, hints);
    }
    w.damage = RECT{0, 0, width, height};
  }
}

void Presenter::Hide(HWND top) {
  auto it = wins_.find(top);
  if (it == wins_.end()) return;
  xcb_free_gc(c_, it->second.gc);
  xcb_destroy_window(c_, it->second.xid);
  byX_.erase(it->second.xid);
  wins_.erase(it);
  {
    std::lock_guard<std::mutex> lock(idMu_);
    ids_.erase(top);
  }
  if (focused_ == top) focused_ = nullptr;
}

void Presenter::PutPixels(const Win& w, const std::vector<uint32_t>& px, int sw, const RECT& r) {
  const size_t budget = std::min(kStripBytes, maxRequestBytes_ - 64);
  const int cols = static_cast<int>(std::min<LONG>(r.right - r.left, static_cast<LONG>(budget / 4)));
  std::vector<uint32_t> strip;
  for (LONG x0 = r.left; x0 < r.right; x0 += cols) {
    const int width = static_cast<int>(std::min<LONG>(cols, r.right - x0));
    const int rows = std::max(1, static_cast<int>(budget / (static_cast<size_t>(width) * 4)));
    for (LONG y0 = r.top; y0 < r.bottom; y0 += rows) {
      const int height = static_cast<int>(std::min<LONG>(rows, r.bottom - y0));
      strip.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
      for (int y = 0; y < height; ++y) {
        const uint32_t* from = px.data() + static_cast<size_t>(y0 + y) * static_cast<size_t>(sw) + x0;
        uint32_t* to = strip.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = 0; x < width; ++x) {
          const uint32_t p = from[x] & 0x00FFFFFFu;
          to[x] = swapBytes_ ? __builtin_bswap32(p) : p;
        }
      }
      xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, w.xid, w.gc, static_cast<uint16_t>(width),
                    static_cast<uint16_t>(height), static_cast<int16_t>(x0), static_cast<int16_t>(y0), 0, 24,
                    static_cast<uint32_t>(strip.size() * 4), reinterpret_cast<const uint8_t*>(strip.data()));
    }
  }
}

void Presenter::Draw(Win& w) {
  if (Empty(w.damage)) return;
  RECT d = w.damage;
  w.damage = RECT{};
  std::vector<uint32_t> px;
  int sw = 0, sh = 0;
  if (!zv::wm::SurfacePixels(w.top, &px, &sw, &sh) || sw <= 0 || sh <= 0) return;
  if (px.size() < static_cast<size_t>(sw) * static_cast<size_t>(sh)) return;
  // Within the surface and the X window both.
  const LONG width = std::min<LONG>(sw, w.rect.right - w.rect.left);
  const LONG height = std::min<LONG>(sh, w.rect.bottom - w.rect.top);
  d.left = Clamp(d.left, 0, width);
  d.right = Clamp(d.right, 0, width);
  d.top = Clamp(d.top, 0, height);
  d.bottom = Clamp(d.bottom, 0, height);
  if (Empty(d)) return;
  PutPixels(w, px, sw, d);
}

void Presenter::Drain() {
  std::vector<Command> commands;
  {
    std::lock_guard<std::mutex> lock(mu_);
    commands.swap(queue_);
  }
  bool sync = false;
  for (const Command& c : commands) {
    switch (c.kind) {
      case Command::Kind::kShow:
        Show(c.top, c.rect);
        break;
      case Command::Kind::kMove:
        Move(c.top, c.rect);
        break;
      case Command::Kind::kHide:
        Hide(c.top);
        break;
      case Command::Kind::kDamage: {
        auto it = wins_.find(c.top);
        if (it != wins_.end()) it->second.damage = Union(it->second.damage, c.rect);
        break;
      }
      case Command::Kind::kTitle: {
        // A window not shown yet takes its title when it shows.
        auto it = wins_.find(c.top);
        if (it != wins_.end()) WriteTitle(it->second);
        break;
      }
      case Command::Kind::kSync:
        sync = true;
        break;
    }
  }
  for (auto& [top, w] : wins_) Draw(w);
  FollowForeground();
  xcb_flush(c_);
  if (sync) {
    // A round trip: the server has taken every request before it.
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
  }
  if (!commands.empty()) {
    std::lock_guard<std::mutex> lock(mu_);
    done_ += commands.size();
  }
  cv_.notify_all();
}

// The X focus follows our foreground window (there may be no window
// manager to give it).
void Presenter::FollowForeground() {
  HWND fg = GetForegroundWindow();
  if (!fg || fg == focused_) return;
  auto it = wins_.find(fg);
  if (it == wins_.end() || it->second.popup) return;
  focused_ = fg;
  xcb_set_input_focus(c_, XCB_INPUT_FOCUS_PARENT, it->second.xid, XCB_CURRENT_TIME);
}

void Presenter::SendKey(BYTE vk, bool up, bool extended) {
  DWORD flags = (up ? KEYEVENTF_KEYUP : 0u) | (extended ? KEYEVENTF_EXTENDEDKEY : 0u);
  zv::wm::InputKey(vk, static_cast<BYTE>(MapVirtualKeyW(vk, 0)), flags);
  if (vk == VK_SHIFT) shift_ = !up;
  if (vk == VK_CONTROL) ctrl_ = !up;
  if (vk == VK_MENU) alt_ = !up;
}

void Presenter::ReleaseKeys() {
  std::map<uint8_t, std::pair<BYTE, bool>> held;
  held.swap(pressed_);
  for (const auto& [code, key] : held)
    if (key.first != VK_SHIFT && key.first != VK_CONTROL && key.first != VK_MENU) SendKey(key.first, true, key.second);
  if (shift_) SendKey(VK_SHIFT, true, false);
  if (ctrl_) SendKey(VK_CONTROL, true, false);
  if (alt_) SendKey(VK_MENU, true, false);
}

// Modifiers pressed or let go while another window had the keyboard: the
// event's state tells what is down now.
void Presenter::SyncModifiers(unsigned state) {
  const bool shift = state & kShiftMask, ctrl = state & kControlMask, alt = state & kMod1Mask;
  if (shift != shift_) SendKey(VK_SHIFT, !shift, false);
  if (ctrl != ctrl_) SendKey(VK_CONTROL, !ctrl, false);
  if (alt != alt_) SendKey(VK_MENU, !alt, false);
}

void Presenter::Handle(const xcb_generic_event_t* ev) {
  switch (ev->response_type & 0x7F) {
    case 0:  // an error: a request on a window that went meanwhile
      return;
    case XCB_EXPOSE: {
      const auto* e = reinterpret_cast<const xcb_expose_event_t*>(ev);
      if (Win* w = ByX(e->window)) {
        const RECT r{e->x, e->y, static_cast<LONG>(e->x) + e->width, static_cast<LONG>(e->y) + e->height};
        w->damage = Union(w->damage, r);  // clamped to the surface when drawn
      }
      return;
    }
    case XCB_MOTION_NOTIFY: {
      const auto* e = reinterpret_cast<const xcb_motion_notify_event_t*>(ev);
      if (!ByX(e->event)) return;
      zv::wm::InputPointerMove(POINT{e->root_x, e->root_y});
      return;
    }
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: {
      const auto* e = reinterpret_cast<const xcb_button_press_event_t*>(ev);
      const bool down = (ev->response_type & 0x7F) == XCB_BUTTON_PRESS;
      const unsigned bit = e->detail >= 1 && e->detail <= 3 ? 1u << e->detail : 0u;
      Win* w = ByX(e->event);
      // The release of a press handed in, on a window the press took away
      // (a popup that closes on it): the press still ends.
      if (!w && (down || !(buttonsDown_ & bit))) return;
      const POINT p{e->root_x, e->root_y};
      SyncModifiers(e->state);
      if (w && (e->detail == 4 || e->detail == 5)) {
        if (down) zv::wm::InputWheel(e->detail == 4 ? WHEEL_DELTA : -WHEEL_DELTA, p);
        return;
      }
      if (!bit) return;
      if (down && !w->popup && focused_ != w->top) {
        focused_ = w->top;
        xcb_set_input_focus(c_, XCB_INPUT_FOCUS_PARENT, w->xid, XCB_CURRENT_TIME);
        xcb_flush(c_);
      }
      if (down)
        buttonsDown_ |= bit;
      else
        buttonsDown_ &= ~bit;
      const zv::wm::Button b = e->detail == 1   ? zv::wm::Button::kLeft
                               : e->detail == 2 ? zv::wm::Button::kMiddle
                                                : zv::wm::Button::kRight;
      zv::wm::InputButton(b, down, p);
      // The window it went to: the newest button message not taken; taken
      // already, its thread may still be at it (the top-level's thread).
      const HWND top = w ? w->top : nullptr;
      buttonTarget_ = nullptr;
      zv::wm::State& st = zv::wm::S();
      std::lock_guard<std::mutex> lock(st.mu);
      for (const auto& [tid, ts] : st.threads) {
        if (!ts || !ts->alive) continue;
        for (auto it = ts->input.rbegin(); it != ts->input.rend() && !buttonTarget_; ++it)
          if (IsButtonMessage(it->msg.message)) buttonTarget_ = it->msg.hwnd;
      }
      if (!buttonTarget_) buttonTarget_ = top;
      return;
    }
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE: {
      const auto* e = reinterpret_cast<const xcb_key_press_event_t*>(ev);
      if (!ByX(e->event)) return;
      const bool down = (ev->response_type & 0x7F) == XCB_KEY_PRESS;
      if (!down) {
        auto it = pressed_.find(e->detail);
        if (it == pressed_.end()) return;
        const auto [vk, ext] = it->second;
        pressed_.erase(it);
        SendKey(vk, true, ext);
        return;
      }
      if (e->detail < minKeycode_ || e->detail > maxKeycode_ || symsPerCode_ <= 0) return;
      const size_t at = static_cast<size_t>(e->detail - minKeycode_) * static_cast<size_t>(symsPerCode_);
      if (at + static_cast<size_t>(symsPerCode_) > keysyms_.size()) return;
      const KeyAction a = ActionOf(keysyms_.data() + at, symsPerCode_, e->state);
      if (a.kind == KeyAction::Kind::kKey) {
        if (a.vk != VK_SHIFT && a.vk != VK_CONTROL && a.vk != VK_MENU) SyncModifiers(e->state);
        pressed_[e->detail] = {a.vk, a.extended};
        SendKey(a.vk, false, a.extended);
      } else if (a.kind == KeyAction::Kind::kChar) {
        if (a.ch >= 0x10000) {
          const char32_t v = a.ch - 0x10000;
          zv::wm::InputChar(static_cast<char16_t>(0xD800 + (v >> 10)));
          zv::wm::InputChar(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
          zv::wm::InputChar(static_cast<char16_t>(a.ch));
        }
      }
      return;
    }
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT: {
      const auto* e = reinterpret_cast<const xcb_focus_in_event_t*>(ev);
      Win* w = ByX(e->event);
      if (!w || w->popup) return;
      if (e->mode == XCB_NOTIFY_MODE_GRAB || e->mode == XCB_NOTIFY_MODE_UNGRAB) return;
      if (e->detail == XCB_NOTIFY_DETAIL_POINTER || e->detail == XCB_NOTIFY_DETAIL_INFERIOR) return;
      const bool in = (ev->response_type & 0x7F) == XCB_FOCUS_IN;
      const HWND top = w->top;
      if (in) {
        focused_ = top;
      } else {
        // The keys held down go up here: their releases go to the window
        // that has the keyboard now.
        ReleaseKeys();
      }
      zv::wm::InputFocus(top, in);
      return;
    }
    case XCB_CLIENT_MESSAGE: {
      const auto* e = reinterpret_cast<const xcb_client_message_event_t*>(ev);
      Win* w = ByX(e->window);
      if (!w || e->format != 32 || e->type != wmProtocols_ || e->data.data32[0] != wmDelete_) return;
      zv::wm::InputClose(w->top);
      return;
    }
    case XCB_CONFIGURE_NOTIFY: {
      const auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(ev);
      if (e->window != root_) return;
      if (e->width < 1 || e->height < 1 || e->width > kMaxSide || e->height > kMaxSide) return;
      if (e->width == screenWidth_ && e->height == screenHeight_) return;
      screenWidth_ = e->width;
      screenHeight_ = e->height;
      zv::wm::InputScreenSize(screenWidth_, screenHeight_);
      return;
    }
    case XCB_MAPPING_NOTIFY: {
      const auto* e = reinterpret_cast<const xcb_mapping_notify_event_t*>(ev);
      if (e->request == XCB_MAPPING_KEYBOARD) LoadKeyboard();
      return;
    }
    default:
      return;
  }
}

// The window manager routes a button or a key as it hands it in, by the
// capture and the focus then; the message before it may change them (a
// release ends a capture, a press moves the focus) only once its thread has
// taken it. Forgets the last button message's window once the message has
// been taken and its thread has come back for the next one: the X input
// after it may be handed in then.
void Presenter::LetGoWhenTaken() {
  if (!buttonTarget_) return;
  {
    zv::wm::State& st = zv::wm::S();
    std::lock_guard<std::mutex> lock(st.mu);
    zv::wm::Window* w = zv::wm::LiveLocked(buttonTarget_);
    std::shared_ptr<zv::wm::ThreadState> ts = w ? zv::wm::ThreadLocked(w->thread) : nullptr;
    if (ts && ts->alive)
      for (const zv::wm::Posted& p : ts->input)
        if (IsButtonMessage(p.msg.message)) return;
  }
  const HWND h = buttonTarget_;
  buttonTarget_ = nullptr;
  // Answered when the thread looks for its next message: it is done with
  // the one it took.
  SendMessageW(h, WM_NULL, 0, 0);
}

void Presenter::Run(const char* display, std::promise<std::string>* opened) {
  // A write to a connection the server closed fails with EPIPE here rather
  // than ending the process with SIGPIPE.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
  {
    std::string error;
    const bool ok = Open(display, &error);
    if (ok) {
      std::lock_guard<std::mutex> lock(mu_);
      accepting_ = true;
      running_.store(true);
    } else {
      std::lock_guard<std::mutex> lock(mu_);
      finished_ = true;
    }
    opened->set_value(ok ? std::string() : (error.empty() ? std::string("the X display failed") : error));
    if (!ok) return;
  }
  zv::wm::InputScreenSize(screenWidth_, screenHeight_);
  const int xfd = xcb_get_file_descriptor(c_);
  while (!stop_.load()) {
    Drain();
    // Events: pointer moves come many at a time; the last one of a run
    // stands for the others.
    xcb_generic_event_t* ev;
    xcb_generic_event_t* motion = nullptr;
    while (!stop_.load() && (ev = held_ ? held_ : xcb_poll_for_event(c_)) != nullptr) {
      held_ = nullptr;
      // Kept, with all after it, until the thread has taken the button;
      // then what the thread did meanwhile is shown before it is handed in.
      if (IsRoutedInput(ev) && buttonTarget_) {
        held_ = ev;
        LetGoWhenTaken();
        break;
      }
      if ((ev->response_type & 0x7F) == XCB_MOTION_NOTIFY) {
        std::free(motion);
        motion = ev;
        continue;
      }
      if (motion) {
        Handle(motion);
        std::free(motion);
        motion = nullptr;
      }
      Handle(ev);
      std::free(ev);
    }
    if (motion) {
      Handle(motion);
      std::free(motion);
    }
    if (xcb_connection_has_error(c_)) break;
    xcb_flush(c_);
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (!queue_.empty()) continue;
    }
    // While an event is kept the X connection is not read: the thread's
    // progress is looked at again soon (it sends no word when it takes
    // its input).
    pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {xfd, POLLIN, 0}};
    if (poll(fds, held_ ? 1 : 2, held_ ? (buttonTarget_ ? 1 : 0) : -1) < 0 && errno != EINTR) break;
    if (fds[0].revents & POLLIN) {
      uint64_t n;
      ssize_t got = read(wakeFd_, &n, sizeof n);
      (void)got;
    }
    if (fds[1].revents & (POLLERR | POLLHUP | POLLNVAL)) {
      // Read what is left; the connection's error ends the loop.
      continue;
    }
  }
  // Lost or stopped: stop taking reports, let the waiting callers go.
  {
    std::lock_guard<std::mutex> lock(mu_);
    accepting_ = false;
    queue_.clear();
    finished_ = true;
  }
  running_.store(false);
  // Keys held down go up, so that nothing stays pressed headless.
  ReleaseKeys();
  // The port the windows had before: set back here when the connection is
  // lost; Stop does it otherwise.
  if (!stop_.load() && zv::wm::CurrentPresentPort() == this) zv::wm::SetPresentPort(previous_);
  Close();
  cv_.notify_all();
}

template <typename Done>
bool Presenter::WaitPumping(Done done, unsigned timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mu_);
      if (done()) return true;
      cv_.wait_for(lock, std::chrono::milliseconds(5));
      if (done()) return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // Messages sent to this thread (the presenter's hit tests) run here.
    MSG m;
    PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE);
  }
}

bool Presenter::Start(const char* display, std::string* error) {
  if (running_.load() || thread_.joinable()) {
    // A presenter that lost its connection is joined before a new start.
    if (running_.load()) {
      *error = "a presenter already runs";
      return false;
    }
    thread_.join();
    if (zv::wm::CurrentPresentPort() == this) zv::wm::SetPresentPort(previous_);
    CloseWake();
  }
  wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wakeFd_ < 0) {
    *error = "no event descriptor for the presenter";
    return false;
  }
  stop_.store(false);
  {
    std::lock_guard<std::mutex> lock(mu_);
    accepting_ = false;
    finished_ = false;
    queue_.clear();
    posted_ = done_ = 0;
  }
  previous_ = zv::wm::CurrentPresentPort();
  if (previous_ == this) previous_ = nullptr;
  // The presenter's thread opens the connection and owns it from then on.
  const std::string name = display ? display : "";
  std::promise<std::string> opened;
  std::future<std::string> result = opened.get_future();
  thread_ = std::thread([this, name, &opened] { Run(name.c_str(), &opened); });
  *error = result.get();
  if (!error->empty()) {
    thread_.join();
    CloseWake();
    return false;
  }
  zv::wm::SetPresentPort(this);
  // Lost already: the windows keep the port they had.
  if (!running_.load() && zv::wm::CurrentPresentPort() == this) zv::wm::SetPresentPort(previous_);
  // The windows already shown.
  struct Collect {
    static BOOL Add(HWND h, LPARAM l) {
      if (IsWindowVisible(h)) reinterpret_cast<std::vector<HWND>*>(l)->push_back(h);
      return TRUE;
    }
  };
  std::vector<HWND> shown;
  EnumWindows(Collect::Add, reinterpret_cast<LPARAM>(&shown));
  // Bottom first, so that the X stacking order follows ours.
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
    RECT r{};
    if (GetWindowRect(*it, &r)) Push(Command{Command::Kind::kShow, *it, r});
  }
  return true;
}

void Presenter::CloseWake() {
  std::lock_guard<std::mutex> lock(mu_);
  if (wakeFd_ >= 0) close(wakeFd_);
  wakeFd_ = -1;
}

void Presenter::Stop() {
  if (!thread_.joinable()) return;
  stop_.store(true);
  {
    std::lock_guard<std::mutex> lock(mu_);
    WakeLocked();
  }
  WaitPumping([this] { return finished_; }, 60000);
  thread_.join();
  if (zv::wm::CurrentPresentPort() == this) zv::wm::SetPresentPort(previous_);
  previous_ = nullptr;
  CloseWake();
}

bool Presenter::Sync(unsigned timeoutMs) {
  uint64_t target;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (!accepting_) return false;
    queue_.push_back(Command{Command::Kind::kSync, nullptr, RECT{}});
    target = ++posted_;
    WakeLocked();
  }
  return WaitPumping([&] { return done_ >= target || finished_; }, timeoutMs) && running_.load();
}

Presenter& Instance() {
  // Lives as long as the process: a port call may still be on its way
  // when the presenter stops.
  static auto* p = new Presenter;
  return *p;
}

std::mutex g_control;

}  // namespace
}  // namespace zv::x11

namespace zv::ui {

bool StartX11Presenter(const char* display, std::string* error) {
  std::string ignored;
  std::lock_guard<std::mutex> lock(zv::x11::g_control);
  return zv::x11::Instance().Start(display, error ? error : &ignored);
}

void StopX11Presenter() {
  std::lock_guard<std::mutex> lock(zv::x11::g_control);
  zv::x11::Instance().Stop();
}

bool X11PresenterRunning() { return zv::x11::Instance().Running(); }

bool X11PresenterSync(unsigned timeoutMs) { return zv::x11::Instance().Sync(timeoutMs); }

uint32_t X11WindowOf(HWND top) { return zv::x11::Instance().WindowOf(top); }

}  // namespace zv::ui
