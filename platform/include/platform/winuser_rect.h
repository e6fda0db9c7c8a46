// Rectangle helpers of the window layer.
#pragma once

#include "platform/types.h"

// Moves the rectangle by dx, dy; FALSE without a rectangle.
BOOL OffsetRect(RECT* lprc, int dx, int dy);
// Widens the rectangle by dx on the left and right and dy on the top and
// bottom (narrows it for negative values); FALSE without a rectangle.
BOOL InflateRect(RECT* lprc, int dx, int dy);
