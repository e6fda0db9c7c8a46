#include "framework/ui/draw_log.h"

#include <cstddef>
#include <mutex>
#include <vector>

namespace zv::ui {
namespace {

constexpr size_t kMaxNotes = 10000;

std::mutex& LogMutex() {
  static std::mutex m;
  return m;
}

// The last kMaxNotes notes in a ring whose room is taken once, on the first
// note: noting a draw allocates nothing after that, so a process that draws
// without end holds the same memory throughout.
struct Ring {
  std::vector<DrawNote> notes;
  size_t first = 0;  // the oldest note, once the ring is full
};

Ring& Log() {
  static Ring log;
  return log;
}

}  // namespace

void NoteDraw(HWND hWnd, INT nCtrlId, UINT uPictureId) {
  std::lock_guard<std::mutex> lock(LogMutex());
  Ring& r = Log();
  const DrawNote note{hWnd, nCtrlId, uPictureId};
  if (r.notes.size() < kMaxNotes) {
    if (r.notes.capacity() < kMaxNotes) r.notes.reserve(kMaxNotes);
    r.notes.push_back(note);
    return;
  }
  r.notes[r.first] = note;
  r.first = (r.first + 1) % kMaxNotes;
}

std::vector<DrawNote> ReadDrawLog() {
  std::lock_guard<std::mutex> lock(LogMutex());
  const Ring& r = Log();
  std::vector<DrawNote> out;
  out.reserve(r.notes.size());
  out.insert(out.end(), r.notes.begin() + static_cast<std::ptrdiff_t>(r.first), r.notes.end());
  out.insert(out.end(), r.notes.begin(), r.notes.begin() + static_cast<std::ptrdiff_t>(r.first));
  return out;
}

void ClearDrawLog() {
  std::lock_guard<std::mutex> lock(LogMutex());
  Log().notes.clear();
  Log().first = 0;
}

}  // namespace zv::ui
