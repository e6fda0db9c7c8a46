// Operations declared for the emitter and not written yet: each answers as
// "nothing done".
#include "pdl/pclxl/pdl_pclxl.h"

// Raster operations, paint sources and rectangles.
INT CPdlPclXL::SendROP(DWORD) { return 0; }
INT CPdlPclXL::SendROP2To3(DWORD) { return 0; }
INT CPdlPclXL::SendBrushFill(CApiObjBrush*) { return 0; }
INT CPdlPclXL::SendBrushPen(CApiObjBrush*) { return 0; }
INT CPdlPclXL::SendPenBrushStroke(CApiObjPen*) { return 0; }
INT CPdlPclXL::SendRectPaint(const RECTL*, DWORD) { return 0; }
INT CPdlPclXL::SendTextRectFill(TextOutEvent*) { return 1; }

// Images.
INT CPdlPclXL::SendImage(CApiObjBitmap*, INT, INT, INT, INT, INT, INT, INT, INT) { return 0; }
void CPdlPclXL::EmitMetadata(INT, INT, INT) {}
INT CPdlPclXL::BitBltClip(BitBltEvent*, const RECTL&) { return 1; }
INT CPdlPclXL::StretchBltClip(StretchBltEvent*, const RECTL&) { return 1; }
bool CPdlPclXL::IsJPEG(CApiObjBitmap*) { return false; }
INT CPdlPclXL::EmitJPEGBlt(StretchBltEvent*) { return 0; }
INT CPdlPclXL::EmitJPEGBlt(BitBltEvent*) { return 0; }

