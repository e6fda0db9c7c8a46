#include "framework/ui/draw_log.h"

#include <deque>
#include <mutex>

namespace zv::ui {
namespace {

constexpr size_t kMaxNotes = 10000;

std::mutex& LogMutex() {
  static std::mutex m;
  return m;
}

std::deque<DrawNote>& Log() {
  static std::deque<DrawNote> log;
  return log;
}

}  // namespace

void NoteDraw(HWND hWnd, INT nCtrlId, UINT uPictureId) {
  std::lock_guard<std::mutex> lock(LogMutex());
  Log().push_back(DrawNote{hWnd, nCtrlId, uPictureId});
  if (Log().size() > kMaxNotes) Log().pop_front();
}

std::vector<DrawNote> ReadDrawLog() {
  std::lock_guard<std::mutex> lock(LogMutex());
  return std::vector<DrawNote>(Log().begin(), Log().end());
}

void ClearDrawLog() {
  std::lock_guard<std::mutex> lock(LogMutex());
  Log().clear();
}

}  // namespace zv::ui
