#include "platform/window.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/strings.h"

namespace {

struct Windows {
  std::mutex mutex;
  bool bActive = false;
  bool bParent = false;
  std::u16string title;
  std::u16string parentTitle;
  std::vector<std::u16string> topLevel;
};

Windows& TheWindows() {
  static Windows* windows = new Windows;  // never destroyed: asked during exit too
  return *windows;
}

// The two stand-in handles.
HWND const kActiveWindow = reinterpret_cast<HWND>(0x1000);
HWND const kParentWindow = reinterpret_cast<HWND>(0x1004);

// Top-level window i has the handle kTopLevelBase + 4 i.
constexpr uintptr_t kTopLevelBase = 0x2000;

// The title of a handle; false when the handle is not a window now.
bool TitleOf(HWND hWnd, std::u16string* pTitle) {
  Windows& w = TheWindows();
  std::lock_guard<std::mutex> lock(w.mutex);
  const uintptr_t h = reinterpret_cast<uintptr_t>(hWnd);
  if (h >= kTopLevelBase && (h - kTopLevelBase) % 4 == 0 && (h - kTopLevelBase) / 4 < w.topLevel.size()) {
    *pTitle = w.topLevel[(h - kTopLevelBase) / 4];
    return true;
  }
  if (w.bActive && hWnd == kActiveWindow) {
    *pTitle = w.title;
    return true;
  }
  if (w.bActive && w.bParent && hWnd == kParentWindow) {
    *pTitle = w.parentTitle;
    return true;
  }
  return false;
}

}  // namespace

HWND GetActiveWindow() {
  Windows& w = TheWindows();
  std::lock_guard<std::mutex> lock(w.mutex);
  return w.bActive ? kActiveWindow : nullptr;
}

HWND GetParent(HWND hWnd) {
  Windows& w = TheWindows();
  std::lock_guard<std::mutex> lock(w.mutex);
  return w.bActive && w.bParent && hWnd == kActiveWindow ? kParentWindow : nullptr;
}

int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) {
  if (!lpString || nMaxCount <= 0) return 0;
  lpString[0] = u'\0';
  std::u16string title;
  if (!TitleOf(hWnd, &title)) return 0;
  const size_t n = std::min(title.size(), static_cast<size_t>(nMaxCount - 1));
  title.copy(lpString, n);
  lpString[n] = u'\0';
  return static_cast<int>(n);
}

int GetWindowTextLengthW(HWND hWnd) {
  std::u16string title;
  return TitleOf(hWnd, &title) ? static_cast<int>(title.size()) : 0;
}

BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam) {
  if (!lpEnumFunc) return FALSE;
  size_t n;
  {
    Windows& w = TheWindows();
    std::lock_guard<std::mutex> lock(w.mutex);
    n = w.topLevel.size();
  }
  for (size_t i = 0; i < n; ++i)
    if (!lpEnumFunc(reinterpret_cast<HWND>(kTopLevelBase + 4 * i), lParam)) return FALSE;
  return TRUE;
}

int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount) {
  if (!lpString || nMaxCount <= 0) return 0;
  lpString[0] = '\0';
  std::u16string title;
  if (!TitleOf(hWnd, &title) || title.empty()) return 0;
  std::string ansi(title.size() * 4 + 1, '\0');
  int n = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(title.c_str()), static_cast<int>(title.size()),
                              ansi.data(), static_cast<int>(ansi.size()), nullptr, nullptr);
  if (n < 0) n = 0;
  n = std::min(n, nMaxCount - 1);
  std::copy_n(ansi.data(), n, lpString);
  lpString[n] = '\0';
  return n;
}

namespace zv::window {

void SetTopLevelWindowTitles(const std::vector<std::u16string>& titles) {
  Windows& w = TheWindows();
  std::lock_guard<std::mutex> lock(w.mutex);
  w.topLevel = titles;
}

void SetActiveWindowTitles(const std::u16string& title) {
  Windows& w = TheWindows();
  std::lock_guard<std::mutex> lock(w.mutex);
  w.bActive = true;
  w.bParent = false;
  w.title = title;
  w.parentTitle.clear();
}

void SetActiveWindowTitles(const std::u16string& title, const std::u16string& parentTitle) {
  Windows& w = TheWindows();
  std::lock_guard<std::mutex> lock(w.mutex);
  w.bActive = true;
  w.bParent = true;
  w.title = title;
  w.parentTitle = parentTitle;
}

void ClearActiveWindow() {
  Windows& w = TheWindows();
  std::lock_guard<std::mutex> lock(w.mutex);
  w.bActive = false;
  w.bParent = false;
  w.title.clear();
  w.parentTitle.clear();
}

}  // namespace zv::window
