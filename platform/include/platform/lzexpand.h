// The LZ expansion functions: files compressed in the "SZDD" form (the one
// the system's expander reads: an LZSS stream over a 4096-byte window
// filled with spaces) are expanded while they are copied; other files are
// copied as they are.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/types.h"

struct OFSTRUCT {
  BYTE cBytes;
  BYTE fFixedDisk;
  WORD nErrCode;
  WORD Reserved1;
  WORD Reserved2;
  CHAR szPathName[128];
};
static_assert(sizeof(OFSTRUCT) == 136);
using LPOFSTRUCT = OFSTRUCT*;

#define OF_READ 0x0000
#define OF_WRITE 0x0001
#define OF_READWRITE 0x0002
#define OF_CREATE 0x1000

#define LZERROR_BADINHANDLE (-1)
#define LZERROR_BADOUTHANDLE (-2)
#define LZERROR_READ (-3)
#define LZERROR_WRITE (-4)
#define LZERROR_GLOBALLOC (-5)
#define LZERROR_BADVALUE (-7)
#define LZERROR_UNKNOWNALG (-8)

// OF_READ opens an existing file; OF_CREATE creates one for writing (an
// existing one is emptied). A handle (>= 0), or a negative LZERROR_ code
// (nErrCode holds the system error).
INT LZOpenFileW(LPWSTR lpFileName, LPOFSTRUCT lpReOpenBuf, WORD wStyle);
// Expands (or copies) the whole source into the destination: the bytes
// written, or a negative LZERROR_ code (a source that ends inside its
// stream is LZERROR_READ).
LONG LZCopy(INT hfSource, INT hfDest);
void LZClose(INT hFile);

namespace zv::lz {

inline constexpr BYTE kSzddMagic[8] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};
inline constexpr size_t kSzddHeaderBytes = 14;
// The largest expanded size LZCopy accepts.
inline constexpr size_t kMaxExpandedBytes = 256u * 1024 * 1024;

// The compressed form of `data` ("missing" is the last character of the
// name that the twin's "_" replaces).
std::vector<BYTE> CompressSzdd(const BYTE* data, size_t size, char missing);
// The expanded form of an SZDD file; false for a file that is not one, uses
// another algorithm, or ends inside its stream. The output ends at the
// length the header gives (at most `limit`).
bool ExpandSzdd(const BYTE* data, size_t size, std::vector<BYTE>* out, size_t limit = kMaxExpandedBytes);

}  // namespace zv::lz
