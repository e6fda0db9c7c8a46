// The drawing lock that serialises the drawing of all views of the process
// and the loading of a window view's picture.
#include "platform/sync.h"
#include "rx3d.h"

namespace zv::rx3d {

namespace {
CRITICAL_SECTION g_drawing{};
}  // namespace

void InitDrawingLock() { InitializeCriticalSection(&g_drawing); }
void DeleteDrawingLock() { DeleteCriticalSection(&g_drawing); }
void EnterDrawing() { EnterCriticalSection(&g_drawing); }
void LeaveDrawing() { LeaveCriticalSection(&g_drawing); }

}  // namespace zv::rx3d
