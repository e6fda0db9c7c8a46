// Operations declared for the emitter and not written yet: each answers as
// "nothing done".
#include "pdl/pclxl/pdl_pclxl.h"

// TrueType download and the text sequence.
INT CPdlPclXL::SendTrueTypeText(TextOutEvent*) { return 0; }
INT CPdlPclXL::SendTextSequence(TextOutEvent*, XlTextPath, bool, WORD) { return 0; }

// Text methods, resident and bitmap fonts.
INT CPdlPclXL::SelectTextMethod(TextOutEvent*) { return 1; }
bool CPdlPclXL::IsMixedWidthVerticalText(TextOutEvent*) { return false; }
INT CPdlPclXL::SendTrueTypeTextByWidth(TextOutEvent*) { return 0; }
INT CPdlPclXL::SendDeviceFontText(TextOutEvent*) { return 0; }
INT CPdlPclXL::SendDeviceFontTextByWidth(TextOutEvent*) { return 0; }
INT CPdlPclXL::SendBitmapFontText(TextOutEvent*) { return 0; }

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
