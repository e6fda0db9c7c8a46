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

// TrueType download and the text sequence.
INT CPdlPclXL::SendTrueTypeText(TextOutEvent*) { return 0; }
INT CPdlPclXL::SendTextSequence(TextOutEvent*, XlTextPath, bool, WORD) { return 0; }

// Font download and text operations of the writer.
INT CPclXLPrinter::BeginFontHeader(CApiObjFont*) { return 2; }
INT CPclXLPrinter::ReadFontHeader(DWORD, const BYTE*) { return 1; }
INT CPclXLPrinter::EndFontHeader() { return 1; }
INT CPclXLPrinter::BeginChar(CApiObjFont*) { return 1; }
INT CPclXLPrinter::ReadChar(WORD, WORD, const BYTE*) { return 1; }
INT CPclXLPrinter::EndChar() { return 1; }
INT CPclXLPrinter::SetFont(CApiObjFont*, FLOAT, WORD) { return 1; }
INT CPclXLPrinter::SelectFont(CApiObjFont*, WORD, WORD) { return 1; }
INT CPclXLPrinter::Text(WORD, const WORD*, const SHORT*, const SHORT*) { return 1; }
INT CPclXLPrinter::EndText(CApiObjFont*) { return 1; }
INT CPclXLPrinter::CollectGlyphsToDownload(CApiObjFont*, WORD*) { return 0; }
INT CPclXLPrinter::CollectGlyphsToDownloadEx(CApiObjFont*, const WORD*, INT, WORD*, INT*) { return 0; }
bool CPclXLPrinter::IsGlyphInDownloadFont(WORD) { return false; }
