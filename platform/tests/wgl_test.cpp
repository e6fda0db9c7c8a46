// OpenGL on device contexts: pixel formats of memory and window DCs, a
// context drawing into a memory DC's DIB section (rows bottom-up, BGR) and
// into a window through SwapBuffers, and the refusals.
#include "platform/wgl.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <sched.h>

#include <cstring>
#include <vector>

#include "platform/errors.h"
#include "platform/screen.h"
#include "platform/sysinfo.h"
#include "platform/threads.h"
#include "platform/settings.h"
#include "platform/ui_test.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"

namespace {

PIXELFORMATDESCRIPTOR Asked(DWORD flags) {
  PIXELFORMATDESCRIPTOR p{};
  p.nSize = sizeof p;
  p.nVersion = 1;
  p.dwFlags = flags;
  p.iPixelType = PFD_TYPE_RGBA;
  p.cColorBits = 24;
  p.cDepthBits = 32;
  return p;
}

struct MemoryBitmap {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  uint8_t* bits = nullptr;
  MemoryBitmap(int w, int h) {
    dc = CreateCompatibleDC(nullptr);
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 24;
    void* p = nullptr;
    bitmap = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint8_t*>(p);
    old = SelectObject(dc, bitmap);
  }
  ~MemoryBitmap() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
};

TEST(WglTest, FormatsAreChosenDescribedAndSetOnce) {
  MemoryBitmap m(4, 4);
  ASSERT_NE(m.bits, nullptr);
  const PIXELFORMATDESCRIPTOR bitmapAsk = Asked(0x78), windowAsk = Asked(0x65), plainBitmap = Asked(0x38);
  EXPECT_EQ(ChoosePixelFormat(m.dc, &bitmapAsk), 2);
  EXPECT_EQ(ChoosePixelFormat(m.dc, &plainBitmap), 2);
  EXPECT_EQ(ChoosePixelFormat(m.dc, &windowAsk), 1);
  PIXELFORMATDESCRIPTOR bad = Asked(0x08);
  EXPECT_EQ(ChoosePixelFormat(m.dc, &bad), 0);  // no OpenGL asked
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  bad = Asked(0x78);
  bad.nSize = 39;
  EXPECT_EQ(ChoosePixelFormat(m.dc, &bad), 0);
  EXPECT_EQ(ChoosePixelFormat(reinterpret_cast<HDC>(0x1234), &bitmapAsk), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  PIXELFORMATDESCRIPTOR d{};
  EXPECT_EQ(DescribePixelFormat(m.dc, 2, sizeof d, &d), 2);
  EXPECT_EQ(d.dwFlags, 0x78u);
  EXPECT_EQ(d.cColorBits, 24);
  EXPECT_EQ(d.cDepthBits, 32);
  EXPECT_EQ(DescribePixelFormat(m.dc, 1, sizeof d, &d), 2);
  EXPECT_EQ(d.dwFlags, 0x65u);
  EXPECT_EQ(DescribePixelFormat(m.dc, 3, sizeof d, &d), 0);
  EXPECT_EQ(DescribePixelFormat(m.dc, 0, 0, nullptr), 2);

  EXPECT_EQ(wglCreateContext(m.dc), nullptr);  // no format yet
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PIXEL_FORMAT));
  EXPECT_EQ(GetPixelFormat(m.dc), 0);
  EXPECT_TRUE(SetPixelFormat(m.dc, 2, &bitmapAsk));
  EXPECT_TRUE(SetPixelFormat(m.dc, 2, &bitmapAsk));
  EXPECT_FALSE(SetPixelFormat(m.dc, 1, &windowAsk));
  EXPECT_FALSE(SetPixelFormat(m.dc, 9, &windowAsk));
  EXPECT_EQ(GetPixelFormat(m.dc), 2);
}

TEST(WglTest, AContextDrawsIntoTheMemoryBitmapWhenReleased) {
  MemoryBitmap m(5, 3);  // rows of 15 bytes padded to 16
  const PIXELFORMATDESCRIPTOR ask = Asked(0x78);
  ASSERT_TRUE(SetPixelFormat(m.dc, ChoosePixelFormat(m.dc, &ask), &ask));
  HGLRC rc = wglCreateContext(m.dc);
  ASSERT_NE(rc, nullptr);
  ASSERT_TRUE(wglMakeCurrent(m.dc, rc));
  EXPECT_EQ(wglGetCurrentContext(), rc);
  EXPECT_EQ(wglGetCurrentDC(), m.dc);
  glViewport(0, 0, 5, 3);
  glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The bottom row in blue: the first row of a bottom-up DIB.
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 5, 1);
  glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  glFinish();
  EXPECT_EQ(m.bits[0], 0);  // nothing in the bitmap while current
  ASSERT_TRUE(wglMakeCurrent(nullptr, nullptr));
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  // Row 0 (bottom): blue, B G R = 255 0 0.
  EXPECT_EQ(m.bits[0], 255);
  EXPECT_EQ(m.bits[1], 0);
  EXPECT_EQ(m.bits[2], 0);
  // Row 1 starts at 16: orange, B G R = 0 ~128 255.
  EXPECT_EQ(m.bits[16], 0);
  EXPECT_NEAR(m.bits[17], 128, 1);
  EXPECT_EQ(m.bits[18], 255);
  EXPECT_EQ(m.bits[2 * 16 + 14], 255);  // the last pixel of the top row
  EXPECT_TRUE(wglDeleteContext(rc));
  EXPECT_FALSE(wglDeleteContext(rc));
  EXPECT_FALSE(wglMakeCurrent(m.dc, rc));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

LRESULT PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

// What the window shows at a point (0x00RRGGBB).
uint32_t Shown(HWND top, int x, int y) {
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  if (!zv::ui::SnapshotPixels(top, false, &px, &w, &h) || x >= w || y >= h) return 0xDEADBEEF;
  return px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] & 0xFFFFFFu;
}

TEST(WglTest, AWindowShowsItsBackBufferOnSwapBuffers) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = PlainProc;
  wc.lpszClassName = u"ZvWglHost";
  RegisterClassExW(&wc);
  HWND top = CreateWindowExW(0, u"ZvWglHost", u"GL", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr, nullptr,
                             nullptr, nullptr);
  ASSERT_NE(top, nullptr);
  zv::ui::PumpUntilIdle();
  HDC dc = GetDC(top);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(WindowFromDC(dc), top);
  const PIXELFORMATDESCRIPTOR ask = Asked(0x65);
  ASSERT_TRUE(SetPixelFormat(dc, ChoosePixelFormat(dc, &ask), &ask));
  // The format belongs to the window: another DC of it has it too, a memory
  // DC has none.
  HDC second = GetDC(top);
  EXPECT_EQ(GetPixelFormat(second), 1);
  MemoryBitmap m(2, 2);
  HGLRC rc = wglCreateContext(dc);
  ASSERT_NE(rc, nullptr);
  EXPECT_FALSE(wglMakeCurrent(m.dc, rc));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PIXEL_FORMAT));
  ASSERT_TRUE(wglMakeCurrent(dc, rc));
  glViewport(0, 0, 40, 30);
  glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  EXPECT_NE(Shown(top, 20, 15), 0x00FF00u);  // not shown before the swap
  EXPECT_TRUE(SwapBuffers(second));
  EXPECT_EQ(Shown(top, 20, 15), 0x00FF00u);
  EXPECT_EQ(Shown(top, 39, 29), 0x00FF00u);
  EXPECT_EQ(Shown(top, 0, 0), 0x00FF00u);
  // Inside a paint of the window, the end of the paint keeps what the swap
  // showed.
  InvalidateRect(top, nullptr, FALSE);
  PAINTSTRUCT ps;
  BeginPaint(top, &ps);
  glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  EXPECT_TRUE(SwapBuffers(dc));
  EndPaint(top, &ps);
  EXPECT_EQ(Shown(top, 20, 15), 0x0000FFu);
  EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
  EXPECT_FALSE(SwapBuffers(dc));  // nothing current
  EXPECT_TRUE(wglDeleteContext(rc));
  ReleaseDC(top, second);
  ReleaseDC(top, dc);
  DestroyWindow(top);
  zv::ui::PumpUntilIdle();
}

TEST(SystemInfoTest, ReportsTheProcessorAndItsSettings) {
  SYSTEM_INFO si{};
  GetSystemInfo(&si);
  EXPECT_EQ(si.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_AMD64);
  EXPECT_GE(si.dwNumberOfProcessors, 1u);
  zv::settings::Set("ProcessorArchitecture", "0");
  zv::settings::Set("ProcessorLevel", "5");
  zv::settings::Set("NumberOfProcessors", "2");
  GetSystemInfo(&si);
  EXPECT_EQ(si.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_INTEL);
  EXPECT_EQ(si.wProcessorLevel, 5);
  EXPECT_EQ(si.dwNumberOfProcessors, 2u);
  EXPECT_EQ(si.dwActiveProcessorMask, 3u);
  for (const char* name : {"ProcessorArchitecture", "ProcessorLevel", "NumberOfProcessors"})
    zv::settings::Clear(name);
  GetSystemInfo(nullptr);  // nothing happens
}

// The processors the process may run on, as the kernel gives them to the
// calling thread, within the machine's.
TEST(SystemInfoTest, ProcessAffinityIsTheKernelsSet) {
  DWORD_PTR process = 0, system = 0;
  ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
  cpu_set_t set;
  CPU_ZERO(&set);
  ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  DWORD_PTR want = 0;
  for (int cpu = 0; cpu < 64; ++cpu)
    if (CPU_ISSET(cpu, &set)) want |= DWORD_PTR{1} << cpu;
  EXPECT_EQ(process, want);
  EXPECT_EQ(process & ~system, 0u);
  EXPECT_NE(system, 0u);
  SetLastError(0);
  EXPECT_FALSE(GetProcessAffinityMask(reinterpret_cast<HANDLE>(static_cast<intptr_t>(1234)), &process, &system));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(GetProcessAffinityMask(GetCurrentProcess(), nullptr, &system));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
