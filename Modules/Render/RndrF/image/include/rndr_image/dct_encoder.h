// The renderer's JPEG encoders: its own baseline sequential DCT encoder
// (fixed tables, integer arithmetic, the Adobe APP14 marker) and an RGB
// encoder built on libjpeg.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/types.h"

namespace rndr {

// Status of the last DctEncode.
enum DctStatus : INT {
  kDctRunning = 0,     // rows remain: the input was shorter than the image
  kDctFinished = 1,    // a complete stream, end-of-image marker included
  kDctNoCode = 2,      // an event without a Huffman code
  kDctNoMemory = 3,    // no row buffer
  kDctOutputFull = 4,  // the output's capacity was reached; the stream is cut
  kDctNotReady = 5,    // not initialised, or the initialisation was refused
};

class CRndr_DCT {
 public:
  CRndr_DCT();
  ~CRndr_DCT();
  CRndr_DCT(const CRndr_DCT&) = delete;
  CRndr_DCT& operator=(const CRndr_DCT&) = delete;

  // Prepares one image of nHeight lines of nWidth x nComponents interleaved
  // samples. Sampling factors (one byte per component) default to 1;
  // ppQuant, when given, holds 64 pointers per component (zigzag order) to
  // the base values, which are scaled by fScale (results below 1 become 1,
  // above 255 become 255). bColorTransform: 0 none, else YCbCr (3
  // components) or YCCK (4), written into the APP14 marker. False (and the
  // next encode writes nothing) for a width or height of 0 or above 65535,
  // components outside 1 to 4, sampling factors outside 1 to 4, more than 10
  // blocks per MCU, or a colour transform with fewer than 3 components.
  bool InitDctEncoder(INT nWidth, INT nHeight, INT nComponents, const BYTE* pHSampling, const BYTE* pVSampling,
                      const BYTE* const* ppQuant, FLOAT fScale, BYTE bColorTransform);

  // Encodes the input into at most cbCapacity bytes of output; returns the
  // bytes written, whatever the status (Status()).
  INT DctEncode(const BYTE* pIn, INT nLength, BYTE* pOut, size_t cbCapacity);
  INT Status() const { return m_nStatus; }

  // The most bytes a stream of the initialised shape can take (0 when not
  // initialised), and the same for any shape (0 for a refused one).
  size_t WorstCaseSize() const;
  static size_t WorstCaseSize(INT nWidth, INT nHeight, INT nComponents, const BYTE* pHSampling,
                              const BYTE* pVSampling);

  // Scaled quantisation table t (0 to 3), zigzag order.
  const WORD* QuantTable(int t) const;

  struct State;

 private:
  State* m_pState;
  INT m_nStatus = kDctNotReady;
};

// Compresses nHeight lines of nWidth RGB pixels (unpadded, first line first)
// with libjpeg into a JFIF stream in a buffer from malloc, stored through
// ppOut; the caller frees it with free(). Returns its size; 0 and no buffer
// on any failure.
DWORD JpegEncodeRgb(INT nWidth, INT nHeight, const BYTE* pPixels, BYTE** ppOut);

// The same stream from lines read one at a time: pfnRow(pContext, nLine,
// pRow) fills line nLine (nWidth RGB pixels, first line 0) into pRow and
// answers true; false fails the stream. Only one line is held.
using JpegRowReader = bool (*)(void* pContext, INT nLine, BYTE* pRow);
DWORD JpegEncodeRgbRows(INT nWidth, INT nHeight, JpegRowReader pfnRow, void* pContext, BYTE** ppOut);

}  // namespace rndr
