// Rectangle helpers of the window layer.
#include "platform/winuser_rect.h"

#include "platform/errors.h"

// Moves or resizes a caller's rectangle in place and fails only on a null pointer.
BOOL OffsetRect(RECT* lprc, int dx, int dy) {
  if (!lprc) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  lprc->left += dx;
  lprc->right += dx;
  lprc->top += dy;
  lprc->bottom += dy;
  return TRUE;
}

// Both sides move, so dx 2 turns left 10, right 20 into 8 and 22.
BOOL InflateRect(RECT* lprc, int dx, int dy) {
  if (!lprc) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  lprc->left -= dx;
  lprc->right += dx;
  lprc->top -= dy;
  lprc->bottom += dy;
  return TRUE;
}
