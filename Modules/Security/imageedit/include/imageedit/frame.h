// The frame of a drawing object: an axis-parallel rectangle in dots (doubles,
// y down), turned by whole degrees (clockwise on the page) about a pivot,
// with the derived turned corners and bounding box. A plain value: copied
// whole, never shared. Operations that change the rectangle, the angle or
// the pivot end by recomputing the derived fields (Update).
#pragma once

#include "platform/types.h"

struct CPEPointD {
  double x;
  double y;
};

class CPEFrame {
 public:
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Angle = 0;
  double BoundsLeft = 0, BoundsTop = 0, BoundsRight = 0, BoundsBottom = 0;
  double PivotX = 0, PivotY = 0;
  CPEPointD Corners[4] = {};
  RECT IntRect = {};

  void Clear();
  void Update();
  void Recenter();
  void AlignLeft(double x);
  void AlignCenter(double x);
  void AlignRight(double x);
  void AlignTop(double y);
  void AlignMiddle(double y);
  void AlignBottom(double y);
  void Inflate(int n);
  void Deflate(int n);
  void Scale(double f);
  void Offset(double dx, double dy);
  void Normalize();
  // The angle is kept only where the system draws turned objects
  // (CCPEDrawKit::CanRotate); elsewhere it becomes 0.
  void SetAngle(int degrees);
  CPEFrame& SetRect(const RECT& r);
  const RECT& SetRectInt(const RECT& r);
  const RECT& GetFrameRect();
  const RECT& GetBoundsRect();
  bool HitFrame(POINT p);
  bool HitBounds(POINT p);
  double Width() const;
  double Height() const;
  double BoundsWidth() const;
  double BoundsHeight() const;

 private:
  void CenterPivotOnRect();
  void PlaceOnBounds();
  void MoveBoundsTo(double left, double top);
};
