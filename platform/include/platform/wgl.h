// OpenGL on device contexts: pixel formats and rendering contexts.
//
// Drawing is done by Mesa's software renderer (EGL without a display, one
// off-screen surface per rendering context of the size of the DC it is made
// current on). The pixels go to the DC as a 24-bit bottom-up DIB would hold
// them (rows bottom first, blue, green, red):
// - a double-buffered format (PFD_DOUBLEBUFFER) shows its back buffer on
//   SwapBuffers of the DC;
// - a single-buffered format (drawing to a memory DC's bitmap) puts its
//   pixels into the DC when its context stops being current (wglMakeCurrent
//   with another context or none, wglDeleteContext).
// The surface is the bitmap selected into a memory DC, the client area of a
// window DC's window, or the screen.
//
// Two generic pixel formats exist, both RGBA with 24 colour and 32 depth
// bits: 1 draws to windows, double-buffered (flags 0x65); 2 draws to bitmaps
// with GDI (flags 0x78). A window's pixel format belongs to the window, so
// every DC of it has it; a memory DC's to the DC.
#pragma once

#include "platform/types.h"

struct PIXELFORMATDESCRIPTOR {
  WORD nSize;
  WORD nVersion;
  DWORD dwFlags;
  BYTE iPixelType;
  BYTE cColorBits;
  BYTE cRedBits;
  BYTE cRedShift;
  BYTE cGreenBits;
  BYTE cGreenShift;
  BYTE cBlueBits;
  BYTE cBlueShift;
  BYTE cAlphaBits;
  BYTE cAlphaShift;
  BYTE cAccumBits;
  BYTE cAccumRedBits;
  BYTE cAccumGreenBits;
  BYTE cAccumBlueBits;
  BYTE cAccumAlphaBits;
  BYTE cDepthBits;
  BYTE cStencilBits;
  BYTE cAuxBuffers;
  BYTE iLayerType;
  BYTE bReserved;
  DWORD dwLayerMask;
  DWORD dwVisibleMask;
  DWORD dwDamageMask;
};
using PPIXELFORMATDESCRIPTOR = PIXELFORMATDESCRIPTOR*;
using LPPIXELFORMATDESCRIPTOR = PIXELFORMATDESCRIPTOR*;
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40);

inline constexpr DWORD PFD_DOUBLEBUFFER = 0x01;
inline constexpr DWORD PFD_STEREO = 0x02;
inline constexpr DWORD PFD_DRAW_TO_WINDOW = 0x04;
inline constexpr DWORD PFD_DRAW_TO_BITMAP = 0x08;
inline constexpr DWORD PFD_SUPPORT_GDI = 0x10;
inline constexpr DWORD PFD_SUPPORT_OPENGL = 0x20;
inline constexpr DWORD PFD_GENERIC_FORMAT = 0x40;
inline constexpr DWORD PFD_NEED_PALETTE = 0x80;
inline constexpr BYTE PFD_TYPE_RGBA = 0;
inline constexpr BYTE PFD_TYPE_COLORINDEX = 1;
inline constexpr BYTE PFD_MAIN_PLANE = 0;

#ifndef ERROR_INVALID_PIXEL_FORMAT
#define ERROR_INVALID_PIXEL_FORMAT 2000L
#endif

struct HGLRC__;
using HGLRC = HGLRC__*;

// The format closest to the descriptor: 2 when it asks to draw to a bitmap,
// else 1. 0 with ERROR_INVALID_PARAMETER for a null descriptor, one whose
// size is not 40 or one without PFD_SUPPORT_OPENGL; with
// ERROR_INVALID_HANDLE when hdc is not a DC.
int ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* ppfd);
// Describes format iPixelFormat into ppfd (nBytes of it at most, none when
// null) and answers the number of formats (2); 0 with
// ERROR_INVALID_PARAMETER for a format that does not exist.
int DescribePixelFormat(HDC hdc, int iPixelFormat, UINT nBytes, LPPIXELFORMATDESCRIPTOR ppfd);
// Sets the DC's (its window's) pixel format once; setting another one later
// fails with ERROR_INVALID_PIXEL_FORMAT, setting the same one again succeeds.
BOOL SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR* ppfd);
// The DC's (its window's) pixel format, 0 when none is set.
int GetPixelFormat(HDC hdc);
// A rendering context for the DC's pixel format; null with
// ERROR_INVALID_PIXEL_FORMAT when the DC has none, with ERROR_NOT_SUPPORTED
// when the renderer cannot be started.
HGLRC wglCreateContext(HDC hdc);
// Makes the context current on this thread, drawing to hdc (the context
// current before is released first); null context: releases the thread's
// current one. FALSE with ERROR_INVALID_HANDLE for an unknown context, with
// ERROR_INVALID_PIXEL_FORMAT when hdc's format is not the context's, with
// ERROR_BUSY when the context is current on another thread.
BOOL wglMakeCurrent(HDC hdc, HGLRC hglrc);
// Deletes a context (released first when current on this thread); FALSE when
// it is unknown or current on another thread.
BOOL wglDeleteContext(HGLRC hglrc);
HGLRC wglGetCurrentContext();
HDC wglGetCurrentDC();
// Shows the back buffer of the context current on this thread for hdc (or
// for hdc's window) in hdc. FALSE when no such context is current.
BOOL SwapBuffers(HDC hdc);
// GDI draws at once, so there is nothing to flush: TRUE.
BOOL GdiFlush();
