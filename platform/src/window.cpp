#include "platform/window.h"

#include <algorithm>
#include <mutex>

namespace {

struct Windows {
  std::mutex mutex;
  bool bActive = false;
  bool bParent = false;
  std::u16string title;
  std::u16string parentTitle;
};

Windows& TheWindows() {
  static Windows* windows = new Windows;  // never destroyed: asked during exit too
  return *windows;
}

// The two stand-in handles.
HWND const kActiveWindow = reinterpret_cast<HWND>(0x1000);
HWND const kParentWindow = reinterpret_cast<HWND>(0x1004);

// The title of a handle; false when the handle is not a window now.
bool TitleOf(HWND hWnd, std::u16string* pTitle) {
  Windows& w = TheWindows();
  std::lock_guard<std::mutex> lock(w.mutex);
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

namespace zv::window {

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
