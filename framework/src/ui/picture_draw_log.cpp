// The log of pictures drawn by the dialog and tab bases.
#include "framework/ui/picture_draw_log.h"

#include <mutex>

namespace zv::ui {
namespace {

// Notes beyond this many are dropped: a page repainted without end must not
// grow the log without end.
constexpr size_t kMaxNotes = 4096;

std::mutex& Lock() {
  static std::mutex m;
  return m;
}

std::vector<PictureDrawNote>& Notes() {
  static std::vector<PictureDrawNote> notes;
  return notes;
}

}  // namespace

void NotePictureDraw(HWND hWnd, INT nCtrlId, UINT nPictureId, bool bDrawn) {
  std::lock_guard<std::mutex> lock(Lock());
  std::vector<PictureDrawNote>& notes = Notes();
  if (notes.size() >= kMaxNotes) return;
  // The whole room at once: the log's memory does not grow note by note.
  if (notes.capacity() < kMaxNotes) notes.reserve(kMaxNotes);
  notes.push_back(PictureDrawNote{hWnd, nCtrlId, nPictureId, bDrawn});
}

std::vector<PictureDrawNote> ReadPictureDrawLog() {
  std::lock_guard<std::mutex> lock(Lock());
  return Notes();
}

void ClearPictureDrawLog() {
  std::lock_guard<std::mutex> lock(Lock());
  Notes().clear();
}

}  // namespace zv::ui
