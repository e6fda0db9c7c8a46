// Where a pen gets the brush that paints a line in a colour its target
// cannot show: the job's brush cache. The print job implements it.
#pragma once

#include "framework/drawing_objects_api.h"

class CApiPenBrushSource {
 public:
  CApiPenBrushSource(const CApiPenBrushSource&) = delete;
  CApiPenBrushSource& operator=(const CApiPenBrushSource&) = delete;
  // The job's solid brush of the colour for the target (made when missing),
  // or null. The job keeps it.
  virtual CApiObjBrush* FindBrush(COLORREF color, CApiObjBitmap* pTarget) = 0;

 protected:
  CApiPenBrushSource() = default;
  ~CApiPenBrushSource() = default;
};

// The brush source of a pen's job: the job itself when it offers one, else
// null.
CApiPenBrushSource* JobBrushSource(CApiPrintJob* pJob);
