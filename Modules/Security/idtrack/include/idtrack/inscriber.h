// The ID-tracking embedder: turns an ID-tracking payload into a square 1-bit
// tile of displaced dots and counts how many copies of it stay readable on a
// page.
//
// The payload is wrapped in a frame (the tile side twice, a filler count,
// the scrambled payload and filler, a CRC-16/X-25 and a 32-bit check); each
// frame byte gives three 3-bit symbols that move the dots of the tile's data
// cells one unit in one of eight directions. Marker cells, fixed cells and
// interpolated cells let a reader find each tile. The tile bits, the frame
// and the scramble key are shared with the readers of the printed pattern
// outside this system: they must not change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/security_package_params.h"
#include "platform/types.h"

namespace idtrack {

inline constexpr int kTileDpi = 600;
inline constexpr WORD kLargestPayload = 3200;

// --- Frame -----------------------------------------------------------------

// CRC-16/X-25 (reflected 0x1021, initial 0xFFFF, final complement).
uint16_t Crc16X25(const BYTE* p, size_t cb);
// The frame's 32-bit check: the reflected CRC-32 table run most significant
// byte first, no reflection, no initial or final complement.
uint32_t FrameCheck32(const BYTE* p, size_t cb);

struct TileSizing {
  int side = 0;      // S, cells across and down (even, at least 16)
  int capacity = 0;  // C, frame bytes
  int filler = 0;    // F
};
// The tile for a payload of `payloadLength` bytes (at most 3200).
TileSizing SizeFor(int payloadLength);

// The frame of a payload for the sizing (C bytes).
std::vector<BYTE> BuildFrame(const BYTE* payload, int payloadLength, const TileSizing& sizing);
// Undoes the scramble of frame bytes 3 to C - 7 (the scramble is its own
// inverse).
void Scramble(BYTE* frame, size_t cbFrame);

// --- Dots ------------------------------------------------------------------

enum class CellClass { kMarker, kData, kFixed, kInterpolated };
CellClass ClassOf(int column, int row);

// The unit grid: 4S x 4S units, row-major, 1 where a unit holds a dot.
std::vector<BYTE> DotGrid(const std::vector<BYTE>& frame, int side);
// The three symbols of a frame byte.
void SymbolsOf(BYTE b, BYTE out[3]);

// The dot size of a design code (width and height in pixels).
void DotShape(int design, int* w, int* h);
// The tile bitmap: 16S x 16S pixels, 1 = no ink, most significant bit first,
// 2S bytes a row, row 0 first.
std::vector<BYTE> Rasterise(const std::vector<BYTE>& grid, int side, int design);

// --- Readability -------------------------------------------------------------

// Counts the readable copies of the tile over the block's page (status 4 in
// the block and false when the page mask is missing, short or the area
// cannot be made; the count is not written then).
bool CountReadable(SecurityPackageParams* params, const std::vector<BYTE>& tile, int side, DWORD* count);
// The same over an area of w x h pixels (w a multiple of 32) and a mask of
// maskWidth x maskHeight pixels in cbMask bytes; false when the mask is
// missing or short, or the area cannot be made.
bool CountReadableOnArea(int64_t w, int64_t h, const BYTE* mask, DWORD cbMask, DWORD maskWidth, DWORD maskHeight,
                         const std::vector<BYTE>& tile, int side, DWORD* count);

// --- The export's work -------------------------------------------------------

// The build call or the copy call, on the process-wide pending tile.
void CreateSecurityPackageData(SecurityPackageParams* params);
// Whether a tile is pending (for tests).
bool HasPendingTile();

}  // namespace idtrack
