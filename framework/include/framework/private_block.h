// The private DEVMODE area and its chain of blocks.
//
// Every DEVMODE of the driver is the public DEVMODE followed by a private
// area: it starts at byte dmSize and is dmDriverExtra bytes long. The area is
// a chain of self-describing blocks, one per feature (the main document
// settings, the PDL-setting mirror of the setup record, one block per
// installed module or plug-in). Blocks follow one another without gaps from
// the first byte of the area, each beginning with a PrivateBlockHeader; the
// bytes after the last block are zero.
//
// DEVMODEs come from applications, remote clients, print tickets, profiles
// and stored values, so every walk here is bounded: a header is read only
// when all its 16 bytes lie in the area, a block whose dwSize is below 16 or
// runs past the area ends the walk like a header with a wrong signature, and
// all sums are taken in 64 bits. The code that lets a DEVMODE in checks that
// dmSize + dmDriverExtra bytes were actually received (devmode_check.h).
#pragma once

#include <cstddef>

#include "platform/devmode.h"
#include "platform/types.h"

#pragma pack(push, 1)
struct PrivateBlockHeader {
  DWORD dwSignature;  // kPrivateBlockSignature: 'JtPd', stored as the bytes "dPtJ"
  WORD wMainID;       // block id (kBlockId...)
  WORD wSubID;        // 0 except for plug-in blocks
  WORD wVersion;      // layout version; kPrivateBlockVersion for every block the driver writes
  WORD wReserved;     // 0
  DWORD dwSize;       // size of the whole block, header included
};
#pragma pack(pop)

static_assert(sizeof(PrivateBlockHeader) == 16);
static_assert(offsetof(PrivateBlockHeader, dwSignature) == 0);
static_assert(offsetof(PrivateBlockHeader, wMainID) == 4);
static_assert(offsetof(PrivateBlockHeader, wSubID) == 6);
static_assert(offsetof(PrivateBlockHeader, wVersion) == 8);
static_assert(offsetof(PrivateBlockHeader, wReserved) == 10);
static_assert(offsetof(PrivateBlockHeader, dwSize) == 12);

inline constexpr DWORD kPrivateBlockSignature = 0x4A745064u;  // 'JtPd'
inline constexpr DWORD kPrivateBlockHeaderSize = sizeof(PrivateBlockHeader);

// Layout versions. Blocks of versions 284 to 345 are older layouts that
// their owners convert (they are smaller by design); a block of version 283
// or lower is not the driver's data.
inline constexpr WORD kPrivateBlockVersion = 346;
inline constexpr WORD kPrivateBlockOldestVersion = 284;

// Block ids (wMainID).
inline constexpr WORD kBlockIdMain = 1;              // pdMain, the main document settings
inline constexpr WORD kBlockIdPdlSetting = 1001;     // PDL-setting mirror of the setup record
inline constexpr WORD kBlockIdPrologEpilog = 10000;  // prolog and epilog module
inline constexpr WORD kBlockIdWatermark = 20000;     // watermark module
inline constexpr WORD kBlockIdOverlay = 30000;       // overlay
inline constexpr WORD kBlockIdColorPlugIn1 = 30001;  // colour plug-ins
inline constexpr WORD kBlockIdColorPlugIn2 = 30002;
inline constexpr WORD kBlockIdProfile = 40000;            // profile module
inline constexpr WORD kBlockIdPoster = 50000;             // poster module
inline constexpr WORD kBlockIdSecurityWatermark = 60000;  // older security-watermark module
inline constexpr WORD kBlockIdPlugIn = 60001;             // plug-ins; wSubID is the plug-in id
inline constexpr WORD kBlockIdSecurityPackage = 60003;    // security package
inline constexpr WORD kBlockIdTabPrint = 60004;           // index-tab data

// Sizes of the blocks whose layout the driver fixes (current version).
inline constexpr DWORD kMainBlockSize = 4656;
inline constexpr DWORD kPdlSettingBlockSize = 1252;
inline constexpr DWORD kWatermarkBlockSize = 836;
inline constexpr DWORD kPosterBlockSize = 304;
inline constexpr DWORD kSecurityPackageBlockSize = 204;

// ---- Layouts of the fixed-size blocks (offsets from the block start) --------
// Blocks 40000 (profile) and 60004 (index-tab data) have sizes that their
// owners set; only their header is fixed.
#pragma pack(push, 1)

// Block 1001: the PDL settings of the printer's setup record, mirrored into
// every DEVMODE with the time they were saved. Ranges name the bytes of
// PRINTER_SETUP they mirror.
struct PdlSettingBlock {
  PrivateBlockHeader header;  // +0 id 1001, size kPdlSettingBlockSize
  BYTE abSetup48[44];         // +16 setup bytes 48 to 91
  DWORD dwSetup92;            // +60 setup word at 92
  BYTE abSetup192[8];         // +64 setup bytes 192 to 199 (+64 PDL module number, +65 PDL id)
  BYTE abSetup8[8];           // +72 setup bytes 8 to 15
  BYTE abSetup208[8];         // +80 setup bytes 208 to 215
  BYTE abSetup216[8];         // +88 setup bytes 216 to 223
  BYTE abSetup224[8];         // +96 setup bytes 224 to 231
  WORD wSetup232;             // +104 setup word at 232
  BYTE abReserved106[2];      // +106 not written
  BYTE abSetup412[80];        // +108 setup bytes 412 to 491
  BYTE abSetup492[528];       // +188 setup bytes 492 to 1019
  DWORD dwSaveDate;           // +716 save date, in the form of the setup record's stamp
  DWORD dwSaveTime;           // +720 save time
  BYTE abSetup4456[528];      // +724 setup bytes 4456 to 4983
};

// Block 20000: the watermark chosen for the document. The watermark tab
// copies the selected watermark definition of the printer data into it; at
// print time the render-time watermark reads only this block. Texts are
// terminated within their fields.
struct WatermarkBlock {
  PrivateBlockHeader header;  // +0 id 20000, size kWatermarkBlockSize
  INT PageMode;               // +16 pages that get it: 0 every page, 1 page 1 only, 2 all but page 1,
                              //     3 the pages of PageList
  INT Enabled;                // +20 1: the document has a watermark
  WCHAR Name[40];             // +24 name of the selected watermark
  CHAR PageList[40];          // +104 ANSI page list for PageMode 3 ("1,3-5")
  DWORD dwReserved144;        // +144 always 0
  INT OnCover;                // +148 1: a cover sheet of the page ordering gets it too
  DWORD ListIndex;            // +152 position in the tab's list; 0 to 3 the predefined watermarks
  WCHAR Text[40];             // +156 watermark text
  CHAR FontName[40];          // +236 face name, ANSI
  DWORD Color;                // +276 text colour, COLORREF 0x00BBGGRR
  DWORD FontStyle;            // +280 0 regular, 2 italic, 4 bold, 6 bold italic
  SHORT FontSize;             // +284 text height in points
  SHORT OffsetX;              // +286 percent of the page width from the page centre
  SHORT OffsetY;              // +288 percent of the page height from the page centre
  SHORT Angle;                // +290 degrees, counter-clockwise on the paper
  SHORT RepeatCount;          // +292 number of text copies
  SHORT RepeatSpacing;        // +294 distance between the copies, millimetres
  BYTE Centered;              // +296 1: text at the page centre, offsets ignored
  BYTE ExtraFlag;             // +297 copied from the definition, not read when printing
  BYTE IsImage;               // +298 1: image watermark, 0: text watermark
  BYTE bPadding299;           // +299
  WCHAR ImagePath[260];       // +300 image file path
  INT ImageColor;             // +820 0 the image in grey, 1 in colour
  INT ImageScale;             // +824 image size, percent (0 to 1000)
  BYTE ImageFit;              // +828 1: fit the image to the page instead of ImageScale
  BYTE abPadding829[3];       // +829
  INT ImageOpacity;           // +832 image strength, percent (100 unchanged; 0 to 100)
};

// Block 50000: the poster module's tiling. The tab writes the tiling, the
// tile count, the print format and the print range; the advanced poster
// dialog the overlap and the marks.
struct PosterBlock {
  PrivateBlockHeader header;  // +0 id 50000, size kPosterBlockSize
  DWORD bOverlap;             // +16 1: the tiles overlap by dwOverlap, 0: they do not
  DWORD bCropMarks;           // +20 1: crop marks are printed
  DWORD bAssemblyMarks;       // +24 1: assembly marks are printed
  DWORD dwTiling;             // +28 low word tiles across, high word tiles down; kPosterNoTiling: no poster
  WORD wPrintFormat;          // +32 0 poster pages, 1 proof sheet, 2 poster pages and proof sheet
  WORD wPrintRange;           // +34 0 all tiles, 1 the tiles listed in szPageRange
  CHAR szPageRange[260];      // +36 tile list such as "1,3,5-12", ANSI, terminated
  DWORD dwOverlap;            // +296 overlap width, thousandths of an inch (0 to 1200)
  DWORD dwTileCount;          // +300 number of tiles (across x down), the sheets per page
};
inline constexpr DWORD kPosterNoTiling = 0x00010001u;
// A poster switched off: no tiling, poster pages, no overlap nor marks,
// one tile.
inline void ResetPosterBlock(PosterBlock* p) {
  p->dwTiling = kPosterNoTiling;
  p->wPrintFormat = 0;
  p->dwOverlap = 0;
  p->bOverlap = 0;
  p->bCropMarks = 0;
  p->bAssemblyMarks = 0;
  p->dwTileCount = 1;
}

// Block 60000: the older security-watermark module's selection. The module
// sets the block's size; only the header and the words below are fixed.
struct SecurityWatermarkBlock {
  PrivateBlockHeader header;  // +0 id 60000
  DWORD dwFirst;              // +16 first setting word
  DWORD dwOn;                 // +20 non-zero: the security watermark is on; it also marks the
                              // Basic settings as at their defaults (the constraint checker clears it)
  WCHAR wszName[40];          // +24 name of the selected security watermark, terminated
  CHAR szSecondText[40];      // +104 second text, ANSI, terminated
  DWORD dwReserved144;        // +144
  INT bSecond;                // +148 second switch
};
// The bytes a block 60000 needs to hold the selection fields above.
inline constexpr DWORD kSecurityWatermarkSelectionSize = 152;

// Block 60003: the security package's selection.
struct SecurityPackageBlock {
  PrivateBlockHeader header;    // +0 id 60003, size kSecurityPackageBlockSize
  INT nPageMode;                // +16 pages that get it: 0 all, 1 the first only, 2 all but the first,
                                //     3 those of szPageList (set to 0 when pages per sheet is above 1)
  INT bSecurityOn;              // +20 non-zero: nSecurityType is applied, 0: off whatever the type; it
                                //     also marks the Imaging settings as at their defaults (the
                                //     constraint checker clears it)
  WCHAR wszDefinitionName[40];  // +24 name of the selected definition, terminated
  CHAR szPageList[80];          // +104 ANSI page list for nPageMode 3 ("1,3,5-12"), terminated
  DWORD dwReserved;             // +184 non-zero: the definition stores read the Temp twins of the
                                //     definition lists first; the tab writes 0
  INT bPrintOnCover;            // +188 1: also printed on the front outside cover
  INT nSecurityType;            // +192 0 none, 1 security watermark, 2 ID tracking
  DWORD nSWMIndex;              // +196 selected security watermark (0 to 5 the built-in ones)
  DWORD nIDTIndex;              // +200 selected ID-tracking definition (0 and 1 the built-in ones)
};

#pragma pack(pop)

static_assert(sizeof(PdlSettingBlock) == kPdlSettingBlockSize);
static_assert(offsetof(PdlSettingBlock, dwSetup92) == 60);
static_assert(offsetof(PdlSettingBlock, abSetup192) == 64);
static_assert(offsetof(PdlSettingBlock, wSetup232) == 104);
static_assert(offsetof(PdlSettingBlock, abSetup412) == 108);
static_assert(offsetof(PdlSettingBlock, abSetup492) == 188);
static_assert(offsetof(PdlSettingBlock, dwSaveDate) == 716);
static_assert(offsetof(PdlSettingBlock, abSetup4456) == 724);
static_assert(sizeof(WatermarkBlock) == kWatermarkBlockSize);
static_assert(offsetof(WatermarkBlock, PageMode) == 16);
static_assert(offsetof(WatermarkBlock, Enabled) == 20);
static_assert(offsetof(WatermarkBlock, Name) == 24);
static_assert(offsetof(WatermarkBlock, PageList) == 104);
static_assert(offsetof(WatermarkBlock, dwReserved144) == 144);
static_assert(offsetof(WatermarkBlock, OnCover) == 148);
static_assert(offsetof(WatermarkBlock, ListIndex) == 152);
static_assert(offsetof(WatermarkBlock, Text) == 156);
static_assert(offsetof(WatermarkBlock, FontName) == 236);
static_assert(offsetof(WatermarkBlock, Color) == 276);
static_assert(offsetof(WatermarkBlock, FontStyle) == 280);
static_assert(offsetof(WatermarkBlock, FontSize) == 284);
static_assert(offsetof(WatermarkBlock, OffsetX) == 286);
static_assert(offsetof(WatermarkBlock, OffsetY) == 288);
static_assert(offsetof(WatermarkBlock, Angle) == 290);
static_assert(offsetof(WatermarkBlock, RepeatCount) == 292);
static_assert(offsetof(WatermarkBlock, RepeatSpacing) == 294);
static_assert(offsetof(WatermarkBlock, Centered) == 296);
static_assert(offsetof(WatermarkBlock, ExtraFlag) == 297);
static_assert(offsetof(WatermarkBlock, IsImage) == 298);
static_assert(offsetof(WatermarkBlock, ImagePath) == 300);
static_assert(offsetof(WatermarkBlock, ImageColor) == 820);
static_assert(offsetof(WatermarkBlock, ImageScale) == 824);
static_assert(offsetof(WatermarkBlock, ImageFit) == 828);
static_assert(offsetof(WatermarkBlock, ImageOpacity) == 832);
static_assert(sizeof(PosterBlock) == kPosterBlockSize);
static_assert(offsetof(PosterBlock, bOverlap) == 16);
static_assert(offsetof(PosterBlock, bCropMarks) == 20);
static_assert(offsetof(PosterBlock, bAssemblyMarks) == 24);
static_assert(offsetof(PosterBlock, dwTiling) == 28);
static_assert(offsetof(PosterBlock, wPrintFormat) == 32);
static_assert(offsetof(PosterBlock, wPrintRange) == 34);
static_assert(offsetof(PosterBlock, szPageRange) == 36);
static_assert(offsetof(PosterBlock, dwOverlap) == 296);
static_assert(offsetof(PosterBlock, dwTileCount) == 300);
static_assert(offsetof(SecurityWatermarkBlock, dwOn) == 20);
static_assert(offsetof(SecurityWatermarkBlock, wszName) == 24);
static_assert(offsetof(SecurityWatermarkBlock, szSecondText) == 104);
static_assert(offsetof(SecurityWatermarkBlock, bSecond) == 148);
static_assert(sizeof(SecurityWatermarkBlock) == kSecurityWatermarkSelectionSize);
static_assert(sizeof(SecurityPackageBlock) == kSecurityPackageBlockSize);
static_assert(offsetof(SecurityPackageBlock, nPageMode) == 16);
static_assert(offsetof(SecurityPackageBlock, bSecurityOn) == 20);
static_assert(offsetof(SecurityPackageBlock, wszDefinitionName) == 24);
static_assert(offsetof(SecurityPackageBlock, szPageList) == 104);
static_assert(offsetof(SecurityPackageBlock, dwReserved) == 184);
static_assert(offsetof(SecurityPackageBlock, bPrintOnCover) == 188);
static_assert(offsetof(SecurityPackageBlock, nSecurityType) == 192);
static_assert(offsetof(SecurityPackageBlock, nSWMIndex) == 196);
static_assert(offsetof(SecurityPackageBlock, nIDTIndex) == 200);

// DEVMODE sizes.
inline constexpr WORD kDevModeWPublicSize = 220;      // dmSize of a wide DEVMODE
inline constexpr WORD kDevModeWPublicSizeV400 = 212;  // dmSize of a DEVMODE with dmSpecVersion 0x400
inline constexpr WORD kDevModeAPublicSize = 156;      // dmSize of a single-byte DEVMODE
inline constexpr WORD kPrivateAreaSize = 10172;       // dmDriverExtra of the current layout
inline constexpr DWORD kDevModeWSize = 10392;
inline constexpr DWORD kDevModeASize = 10328;
inline constexpr WORD kOlderPrivateAreaSizes[] = {0, 2048, 9216};  // accepted on input
static_assert(sizeof(DEVMODEW) == kDevModeWPublicSize);
static_assert(sizeof(DEVMODEA) == kDevModeAPublicSize);
static_assert(kDevModeWSize == kDevModeWPublicSize + kPrivateAreaSize);
static_assert(kDevModeASize == kDevModeAPublicSize + kPrivateAreaSize);

// The size that the current layout of a block id fixes; 0 for blocks whose
// owner sets the size.
DWORD GetFixedPrivateBlockSize(WORD wMainID);

// True when the header can start a block: the signature is 'JtPd' and the
// block is at least as large as its header.
bool IsPrivateBlockHeaderSound(const PrivateBlockHeader* pHeader);

// True when the content of a sound block may be read. For a block id with a
// fixed size: a block of the current version (or newer) needs at least that
// size, one of versions 284 to 345 is an older layout its owner converts
// (every field it reads lies within dwSize), one of version 283 or lower is
// not the driver's data. Blocks whose owner sets the size (plug-in blocks
// among them) are always usable; their readers stay within dwSize.
bool IsPrivateBlockUsable(const PrivateBlockHeader* pHeader);

// The first byte of the private area (byte dmSize of the DEVMODE).
inline BYTE* GetPrivateArea(DEVMODEW* pDevMode) { return reinterpret_cast<BYTE*>(pDevMode) + pDevMode->dmSize; }
inline BYTE* GetPrivateArea(DEVMODEA* pDevMode) { return reinterpret_cast<BYTE*>(pDevMode) + pDevMode->dmSize; }

// The bytes from a block to the end of the DEVMODE's private area
// (dmDriverExtra); 0 for a pointer outside the area.
inline DWORD BytesLeftInPrivateArea(DEVMODEW* pDevMode, const void* pBlock) {
  const BYTE* pArea = GetPrivateArea(pDevMode);
  const BYTE* p = static_cast<const BYTE*>(pBlock);
  const BYTE* pEnd = pArea + pDevMode->dmDriverExtra;
  if (!p || p < pArea || p >= pEnd) return 0;
  return static_cast<DWORD>(pEnd - p);
}

// ---- Walking the chain ------------------------------------------------------

// When the walk may read the header at an offset of the area.
enum class PrivateBlockHeaderRule : BYTE {
  kHeaderBeforeEnd,  // offset + 16 < area size (one byte past every header)
  kOffsetBeforeEnd,  // offset < area size (and the 16 header bytes fit)
};

struct PrivateBlockWalk {
  PrivateBlockHeaderRule headerRule = PrivateBlockHeaderRule::kHeaderBeforeEnd;
  bool bEndBeforeAreaEnd = true;  // a match counts only if it ends before the area does
  bool bAnySubId = false;         // match the block id alone
  bool bUsableOnly = true;        // skip matches that IsPrivateBlockUsable refuses
};

struct PrivateBlockWalkResult {
  PrivateBlockHeader* pBlock = nullptr;  // the match, or null
  bool bDamaged = false;                 // stopped at a damaged header ...
  DWORD dwDamagedOffset = 0;             // ... at this offset of the area
};

// Walks the blocks of the area [pArea, pArea + cbArea) from offset 0 and
// returns the first block with the id (and sub-id) that the rule accepts.
// The walk stops at the first header it may not read, at a damaged header
// (wrong signature, dwSize below 16, or a block running past the area) and
// after the last block.
PrivateBlockWalkResult WalkPrivateBlocks(BYTE* pArea, DWORD cbArea, WORD wMainID, WORD wSubID,
                                         const PrivateBlockWalk& rule);

// The number of bytes that the chain occupies: the sum of the sizes of the
// sound blocks from the start of the area, up to the first damaged header.
DWORD GetPrivateAreaUsedSize(const BYTE* pArea, DWORD cbArea);

// Deletes a block of the area: the bytes after it move down by its size and
// the last dwSize bytes of the area become zero. The block must be a sound
// block of the area that ends within it; false (nothing changed) otherwise.
bool RemovePrivateBlockFromArea(BYTE* pArea, DWORD cbArea, PrivateBlockHeader* pBlock);
