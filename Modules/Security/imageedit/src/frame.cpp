#include "imageedit/frame.h"

#include <algorithm>
#include <cmath>

#include "imageedit/draw_kit.h"

namespace {

constexpr double kPi = 3.141592653589793;

int Trunc(double v) { return static_cast<int>(v); }

bool InRect(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace

void CPEFrame::Clear() {
  Left = Top = Right = Bottom = 0;
  Angle = 0;
}

void CPEFrame::Update() {
  const int a = Angle % 360;  // the remainder keeps the sign of the angle
  const double theta = a * kPi / 180;
  const double c = std::cos(theta);
  const double s = std::sin(theta);
  const double tx = PivotX * c - PivotY * s - PivotX;
  const double ty = PivotX * s + PivotY * c - PivotY;
  const CPEPointD points[4] = {{Left, Top}, {Right, Top}, {Right, Bottom}, {Left, Bottom}};
  for (int i = 0; i < 4; ++i) {
    Corners[i] = CPEPointD{points[i].x * c - points[i].y * s - tx, points[i].x * s + points[i].y * c - ty};
  }
  BoundsLeft = BoundsRight = Corners[0].x;
  BoundsTop = BoundsBottom = Corners[0].y;
  for (const CPEPointD& p : Corners) {
    BoundsLeft = std::min(BoundsLeft, p.x);
    BoundsRight = std::max(BoundsRight, p.x);
    BoundsTop = std::min(BoundsTop, p.y);
    BoundsBottom = std::max(BoundsBottom, p.y);
  }
}

// The rectangle, keeping its width and height, centred on the pivot.
void CPEFrame::PlaceOnBounds() {
  const double w = Width();
  const double h = Height();
  Left = PivotX - w * 0.5;
  Right = Left + w;
  Top = PivotY - h * 0.5;
  Bottom = Top + h;
}

void CPEFrame::Recenter() {
  Update();
  PivotX = (BoundsRight - BoundsLeft) * 0.5 + BoundsLeft;
  PivotY = (BoundsBottom - BoundsTop) * 0.5 + BoundsTop;
  PlaceOnBounds();
  Update();
}

// Moves the object so that its bounding box lies at the new place: the
// pivot goes to the moved box's centre and the rectangle is centred on it.
void CPEFrame::MoveBoundsTo(double left, double top) {
  const double w = BoundsRight - BoundsLeft;
  const double h = BoundsBottom - BoundsTop;
  BoundsLeft = left;
  BoundsRight = left + w;
  BoundsTop = top;
  BoundsBottom = top + h;
  PivotX = (BoundsRight - BoundsLeft) * 0.5 + BoundsLeft;
  PivotY = (BoundsBottom - BoundsTop) * 0.5 + BoundsTop;
  PlaceOnBounds();
  Update();
  Recenter();
}

void CPEFrame::AlignLeft(double x) {
  Update();
  MoveBoundsTo(x, BoundsTop);
}

void CPEFrame::AlignCenter(double x) {
  Update();
  MoveBoundsTo(x - (BoundsRight - BoundsLeft) * 0.5, BoundsTop);
}

void CPEFrame::AlignRight(double x) {
  Update();
  MoveBoundsTo(x - (BoundsRight - BoundsLeft), BoundsTop);
}

void CPEFrame::AlignTop(double y) {
  Update();
  MoveBoundsTo(BoundsLeft, y);
}

void CPEFrame::AlignMiddle(double y) {
  Update();
  MoveBoundsTo(BoundsLeft, y - (BoundsBottom - BoundsTop) * 0.5);
}

void CPEFrame::AlignBottom(double y) {
  Update();
  MoveBoundsTo(BoundsLeft, y - (BoundsBottom - BoundsTop));
}

void CPEFrame::CenterPivotOnRect() {
  PivotX = std::fabs(Right - Left) * 0.5 + Left;
  PivotY = std::fabs(Bottom - Top) * 0.5 + Top;
}

void CPEFrame::Inflate(int n) {
  Left -= n;
  Top -= n;
  Right += n;
  Bottom += n;
  Update();
}

void CPEFrame::Deflate(int n) {
  Left += n;
  Top += n;
  Right -= n;
  Bottom -= n;
  Update();
}

void CPEFrame::Scale(double f) {
  Left *= f;
  Top *= f;
  Right *= f;
  Bottom *= f;
  PivotX *= f;
  PivotY *= f;
  Update();
}

void CPEFrame::Offset(double dx, double dy) {
  Left += dx;
  Right += dx;
  Top += dy;
  Bottom += dy;
  CenterPivotOnRect();
  Update();
}

void CPEFrame::Normalize() {
  const double l = std::min(Left, Right), r = std::max(Left, Right);
  const double t = std::min(Top, Bottom), b = std::max(Top, Bottom);
  Left = l;
  Right = r;
  Top = t;
  Bottom = b;
  Update();
}

void CPEFrame::SetAngle(int degrees) {
  Angle = CCPEDrawKit::CanRotate() ? degrees : 0;
  CenterPivotOnRect();
  Update();
}

CPEFrame& CPEFrame::SetRect(const RECT& r) {
  Left = r.left;
  Top = r.top;
  Right = r.right;
  Bottom = r.bottom;
  if (!CCPEDrawKit::CanRotate()) Angle = 0;
  CenterPivotOnRect();
  Update();
  return *this;
}

const RECT& CPEFrame::SetRectInt(const RECT& r) {
  SetRect(r);
  return IntRect;
}

const RECT& CPEFrame::GetFrameRect() {
  IntRect = RECT{Trunc(Left), Trunc(Top), Trunc(Right), Trunc(Bottom)};
  return IntRect;
}

const RECT& CPEFrame::GetBoundsRect() {
  IntRect = RECT{Trunc(BoundsLeft), Trunc(BoundsTop), Trunc(BoundsRight), Trunc(BoundsBottom)};
  return IntRect;
}

bool CPEFrame::HitFrame(POINT p) { return InRect(GetFrameRect(), p); }
bool CPEFrame::HitBounds(POINT p) { return InRect(GetBoundsRect(), p); }
double CPEFrame::Width() const { return std::fabs(Right - Left); }
double CPEFrame::Height() const { return std::fabs(Bottom - Top); }
double CPEFrame::BoundsWidth() const { return std::fabs(BoundsRight - BoundsLeft); }
double CPEFrame::BoundsHeight() const { return std::fabs(BoundsBottom - BoundsTop); }
