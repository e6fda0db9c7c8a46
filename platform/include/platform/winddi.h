// The graphics engine as a printer graphics driver sees it: the driver's
// entry data (DRVENABLEDATA, the hook table), the device description the
// driver reports (GDIINFO, DEVINFO), the engine objects handed to the hooks
// (SURFOBJ, CLIPOBJ, XLATEOBJ, BRUSHOBJ, FONTOBJ, STROBJ, PATHOBJ) and the
// engine services the driver calls.
//
// The engine here is a stand-in: device surfaces and palettes are objects of
// the process-wide handle table (handles.h), so that they outlive no
// DeleteSurface/DeletePalette and tests can count them. Surfaces are
// device-managed: the engine never draws into them.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/types.h"
#include "platform/wingdi.h"

// ---- Handles ---------------------------------------------------------------
ZV_DECLARE_HANDLE(DHPDEV);  // the driver's PDEV
ZV_DECLARE_HANDLE(DHSURF);  // the driver's surface data
ZV_DECLARE_HANDLE(HSURF);   // an engine surface
ZV_DECLARE_HANDLE(HDEV);    // an engine device

using FLONG = ULONG;
using PFN = LONG_PTR (*)();
using LDECI4 = LONG;
using MIX = ULONG;
using ROP4 = ULONG;
using HGLYPH = ULONG;

// The colour adjustment of a stretch (24 bytes, carried as given).
struct COLORADJUSTMENT {
  WORD caSize;
  WORD caFlags;
  WORD caIlluminantIndex;
  WORD caRedGamma;
  WORD caGreenGamma;
  WORD caBlueGamma;
  WORD caReferenceBlack;
  WORD caReferenceWhite;
  SHORT caContrast;
  SHORT caBrightness;
  SHORT caColorfulness;
  SHORT caRedGreenTint;
};
static_assert(sizeof(COLORADJUSTMENT) == 24);
static_assert(offsetof(COLORADJUSTMENT, caContrast) == 16);

// ---- Driver entry ------------------------------------------------------------
struct DRVFN {
  ULONG iFunc;  // INDEX_Drv...
  PFN pfn;
};
static_assert(sizeof(DRVFN) == 16);

struct DRVENABLEDATA {
  ULONG iDriverVersion;
  ULONG c;       // entries of pdrvfn
  DRVFN* pdrvfn;
};
static_assert(sizeof(DRVENABLEDATA) == 16);
static_assert(offsetof(DRVENABLEDATA, pdrvfn) == 8);

// Interface versions the engine and driver exchange.
#define DDI_DRIVER_VERSION_NT4 0x00020000u
#define DDI_DRIVER_VERSION_SP3 0x00020003u
#define DDI_DRIVER_VERSION_NT5 0x00030000u
#define DDI_DRIVER_VERSION_NT5_01 0x00030100u
#define DDI_DRIVER_VERSION_NT5_01_SP1 0x00030101u
#define ENGINE_VERSION_CURRENT DDI_DRIVER_VERSION_NT5_01_SP1

// DrvQueryDriverInfo modes.
#define DRVQUERY_USERMODE 1

// Hook function indexes.
#define INDEX_DrvEnablePDEV 0
#define INDEX_DrvCompletePDEV 1
#define INDEX_DrvDisablePDEV 2
#define INDEX_DrvEnableSurface 3
#define INDEX_DrvDisableSurface 4
#define INDEX_DrvAssertMode 5
#define INDEX_DrvOffset 6
#define INDEX_DrvResetPDEV 7
#define INDEX_DrvDisableDriver 8
#define INDEX_DrvCreateDeviceBitmap 10
#define INDEX_DrvDeleteDeviceBitmap 11
#define INDEX_DrvRealizeBrush 12
#define INDEX_DrvDitherColor 13
#define INDEX_DrvStrokePath 14
#define INDEX_DrvFillPath 15
#define INDEX_DrvStrokeAndFillPath 16
#define INDEX_DrvPaint 17
#define INDEX_DrvBitBlt 18
#define INDEX_DrvCopyBits 19
#define INDEX_DrvStretchBlt 20
#define INDEX_DrvSetPalette 22
#define INDEX_DrvTextOut 23
#define INDEX_DrvEscape 24
#define INDEX_DrvDrawEscape 25
#define INDEX_DrvQueryFont 26
#define INDEX_DrvQueryFontTree 27
#define INDEX_DrvQueryFontData 28
#define INDEX_DrvSetPointerShape 29
#define INDEX_DrvMovePointer 30
#define INDEX_DrvLineTo 31
#define INDEX_DrvSendPage 32
#define INDEX_DrvStartPage 33
#define INDEX_DrvEndDoc 34
// DrvEndDoc flag: the document was abandoned.
#define ED_ABORTDOC 0x00000001u
#define INDEX_DrvStartDoc 35
#define INDEX_DrvGetGlyphMode 37
#define INDEX_DrvSynchronize 38
#define INDEX_DrvFontManagement 47
#define INDEX_DrvQueryAdvanceWidths 53
#define INDEX_DrvStretchBltROP 69
#define INDEX_DrvQueryDeviceSupport 76
#define INDEX_LAST 89

// ---- Device description ------------------------------------------------------
struct CIECHROMA {
  LDECI4 x;
  LDECI4 y;
  LDECI4 Y;
};

struct COLORINFO {
  CIECHROMA Red;
  CIECHROMA Green;
  CIECHROMA Blue;
  CIECHROMA Cyan;
  CIECHROMA Magenta;
  CIECHROMA Yellow;
  CIECHROMA AlignmentWhite;
  LDECI4 RedGamma;
  LDECI4 GreenGamma;
  LDECI4 BlueGamma;
  LDECI4 MagentaInCyanDye;
  LDECI4 YellowInCyanDye;
  LDECI4 CyanInMagentaDye;
  LDECI4 YellowInMagentaDye;
  LDECI4 CyanInYellowDye;
  LDECI4 MagentaInYellowDye;
};
static_assert(sizeof(COLORINFO) == 120);

// The device capabilities a driver reports from DrvEnablePDEV.
struct GDIINFO {
  ULONG ulVersion;
  ULONG ulTechnology;
  ULONG ulHorzSize;  // millimetres
  ULONG ulVertSize;
  ULONG ulHorzRes;   // pixels
  ULONG ulVertRes;
  ULONG cBitsPixel;
  ULONG cPlanes;
  ULONG ulNumColors;
  FLONG flRaster;
  ULONG ulLogPixelsX;
  ULONG ulLogPixelsY;
  FLONG flTextCaps;
  ULONG ulDACRed;
  ULONG ulDACGreen;
  ULONG ulDACBlue;
  ULONG ulAspectX;
  ULONG ulAspectY;
  ULONG ulAspectXY;
  LONG xStyleStep;
  LONG yStyleStep;
  LONG denStyleStep;
  POINTL ptlPhysOffset;
  SIZEL szlPhysSize;
  ULONG ulNumPalReg;
  COLORINFO ciDevice;
  ULONG ulDevicePelsDPI;
  ULONG ulPrimaryOrder;
  ULONG ulHTPatternSize;
  ULONG ulHTOutputFormat;
  FLONG flHTFlags;
  ULONG ulVRefresh;
  ULONG ulBltAlignment;
  ULONG ulPanningHorzRes;
  ULONG ulPanningVertRes;
  ULONG xPanningAlignment;
  ULONG yPanningAlignment;
  ULONG cxHTPat;
  ULONG cyHTPat;
  LPBYTE pHTPatA;
  LPBYTE pHTPatB;
  LPBYTE pHTPatC;
  ULONG flShadeBlend;
  ULONG ulPhysicalPixelCharacteristics;
  ULONG ulPhysicalPixelGamma;
};
static_assert(sizeof(GDIINFO) == 320);
static_assert(offsetof(GDIINFO, ptlPhysOffset) == 88);
static_assert(offsetof(GDIINFO, ciDevice) == 108);
static_assert(offsetof(GDIINFO, ulDevicePelsDPI) == 228);
static_assert(offsetof(GDIINFO, ulPanningVertRes) == 260);
static_assert(offsetof(GDIINFO, pHTPatA) == 280);
static_assert(offsetof(GDIINFO, ulPhysicalPixelGamma) == 312);

#define GDIINFO_VERSION 0x410
#define DT_RASPRINTER 2

#define TC_OP_CHARACTER 0x00000001
#define TC_OP_STROKE 0x00000002
#define TC_CP_STROKE 0x00000004
#define TC_CR_90 0x00000008
#define TC_CR_ANY 0x00000010
#define TC_SF_X_YINDEP 0x00000020
#define TC_SA_DOUBLE 0x00000040
#define TC_SA_INTEGER 0x00000080
#define TC_SA_CONTIN 0x00000100
#define TC_EA_DOUBLE 0x00000200
#define TC_IA_ABLE 0x00000400
#define TC_UA_ABLE 0x00000800
#define TC_SO_ABLE 0x00001000
#define TC_RA_ABLE 0x00002000
#define TC_VA_ABLE 0x00004000

#define PRIMARY_ORDER_ABC 0
#define HT_PATSIZE_8x8 6
#define HT_FORMAT_1BPP 0
#define HT_FORMAT_24BPP 6
#define HT_FLAG_HAS_BLACK_DYE 0x00000002

// LOGFONTW, the pitch and family values and the East Asian character sets
// come from platform/wingdi.h.

#define GREEK_CHARSET 161
#define TURKISH_CHARSET 162
#define HEBREW_CHARSET 177
#define ARABIC_CHARSET 178
#define BALTIC_CHARSET 186
#define RUSSIAN_CHARSET 204
#define THAI_CHARSET 222
#define EASTEUROPE_CHARSET 238

// The device information a driver reports from DrvEnablePDEV.
struct DEVINFO {
  FLONG flGraphicsCaps;
  LOGFONTW lfDefaultFont;
  LOGFONTW lfAnsiVarFont;
  LOGFONTW lfAnsiFixFont;
  ULONG cFonts;
  ULONG iDitherFormat;
  USHORT cxDither;
  USHORT cyDither;
  HPALETTE hpalDefault;
  FLONG flGraphicsCaps2;
};
static_assert(sizeof(DEVINFO) == 312);
static_assert(offsetof(DEVINFO, cFonts) == 280);
static_assert(offsetof(DEVINFO, hpalDefault) == 296);
static_assert(offsetof(DEVINFO, flGraphicsCaps2) == 304);

#define GCAPS_BEZIERS 0x00000001
#define GCAPS_GEOMETRICWIDE 0x00000002
#define GCAPS_ALTERNATEFILL 0x00000004
#define GCAPS_WINDINGFILL 0x00000008
#define GCAPS_HALFTONE 0x00000010
#define GCAPS_COLOR_DITHER 0x00000020
#define GCAPS_HORIZSTRIKE 0x00000040
#define GCAPS_VERTSTRIKE 0x00000080
#define GCAPS_OPAQUERECT 0x00000100
#define GCAPS_VECTORFONT 0x00000200
#define GCAPS_MONO_DITHER 0x00000400
#define GCAPS_DONTJOURNAL 0x00000800
#define GCAPS_CMYKCOLOR 0x04000000
#define GCAPS_SCREENPRECISION 0x20000000
#define GCAPS2_JPEG 0x00000001

// ---- Surfaces ------------------------------------------------------------------
// Bitmap formats.
#define BMF_1BPP 1
#define BMF_4BPP 2
#define BMF_8BPP 3
#define BMF_16BPP 4
#define BMF_24BPP 5
#define BMF_32BPP 6
#define BMF_4RLE 7
#define BMF_8RLE 8
#define BMF_JPEG 9
#define BMF_PNG 10

// fjBitmap flags.
#define BMF_TOPDOWN 0x0001
#define BMF_NOZEROINIT 0x0002
#define BMF_DONTCACHE 0x0004
#define BMF_USERMEM 0x0008
#define BMF_KMSECTION 0x0010
#define BMF_NOTSYSMEM 0x0020

// Surface types.
#define STYPE_BITMAP 0
#define STYPE_DEVICE 1
#define STYPE_DEVBITMAP 3

// The surface a hook receives.
struct SURFOBJ {
  DHSURF dhsurf;
  HSURF hsurf;
  DHPDEV dhpdev;
  HDEV hdev;
  SIZEL sizlBitmap;
  ULONG cjBits;
  PVOID pvBits;
  PVOID pvScan0;
  LONG lDelta;
  ULONG iUniq;
  ULONG iBitmapFormat;
  USHORT iType;
  USHORT fjBitmap;
};
static_assert(sizeof(SURFOBJ) == 80);
static_assert(offsetof(SURFOBJ, dhpdev) == 16);
static_assert(offsetof(SURFOBJ, cjBits) == 40);
static_assert(offsetof(SURFOBJ, pvBits) == 48);
static_assert(offsetof(SURFOBJ, lDelta) == 64);
static_assert(offsetof(SURFOBJ, iBitmapFormat) == 72);
static_assert(offsetof(SURFOBJ, iType) == 76);
static_assert(offsetof(SURFOBJ, fjBitmap) == 78);

// Hooks a driver claims for its device surface (EngAssociateSurface).
#define HOOK_BITBLT 0x00000001
#define HOOK_STRETCHBLT 0x00000002
#define HOOK_PLGBLT 0x00000004
#define HOOK_TEXTOUT 0x00000008
#define HOOK_PAINT 0x00000010
#define HOOK_STROKEPATH 0x00000020
#define HOOK_FILLPATH 0x00000040
#define HOOK_STROKEANDFILLPATH 0x00000080
#define HOOK_LINETO 0x00000100
#define HOOK_COPYBITS 0x00000400
#define HOOK_STRETCHBLTROP 0x00002000
#define HOOK_SYNCHRONIZE 0x00001000

// ---- Engine objects handed to the drawing hooks ------------------------------
// Their public parts; the engine keeps the rest.
struct CLIPOBJ {
  ULONG iUniq;
  RECTL rclBounds;
  BYTE iDComplexity;
  BYTE iFComplexity;
  BYTE iMode;
  BYTE fjOptions;
};
static_assert(sizeof(CLIPOBJ) == 24);

#define DC_TRIVIAL 0
#define DC_RECT 1
#define DC_COMPLEX 3
#define FC_RECT 1
#define FC_RECT4 2
#define FC_COMPLEX 3
#define TC_RECTANGLES 0
#define TC_PATHOBJ 2

struct XLATEOBJ {
  ULONG iUniq;
  FLONG flXlate;
  USHORT iSrcType;
  USHORT iDstType;
  ULONG cEntries;
  ULONG* pulXlate;
};
static_assert(sizeof(XLATEOBJ) == 24);

#define XO_TRIVIAL 0x00000001
#define XO_TABLE 0x00000002
#define XO_TO_MONO 0x00000004
#define XO_FROM_CMYK 0x00000008

struct BRUSHOBJ {
  ULONG iSolidColor;  // 0xFFFFFFFF for a pattern brush
  PVOID pvRbrush;     // the driver's realisation, null until realised
  FLONG flColorType;
};

struct PATHOBJ {
  FLONG fl;
  ULONG cCurves;
};

struct FONTOBJ {
  ULONG iUniq;
  ULONG iFace;
  ULONG cxMax;
  FLONG flFontType;
  ULONG_PTR iTTUniq;
  ULONG_PTR iFile;
  SIZEL sizLogResPpi;
  ULONG ulStyleSize;
  PVOID pvConsumer;
  PVOID pvProducer;
};

#define FO_TYPE_RASTER 0x00000001
#define FO_TYPE_DEVICE 0x00000002
#define FO_TYPE_TRUETYPE 0x00000004
#define FO_TYPE_OPENTYPE 0x00000008
#define FO_SIM_BOLD 0x00002000
#define FO_SIM_ITALIC 0x00004000
#define FO_POSTSCRIPT 0x00200000
#define FO_VERT_FACE 0x00800000

struct GLYPHPOS;
struct STROBJ {
  ULONG cGlyphs;
  FLONG flAccel;
  ULONG ulCharInc;
  RECTL rclBkGround;
  GLYPHPOS* pgp;
  LPWSTR pwszOrg;
};

#define SO_FLAG_DEFAULT_PLACEMENT 0x00000001
#define SO_HORIZONTAL 0x00000002
#define SO_VERTICAL 0x00000004
#define SO_REVERSED 0x00000008
#define SO_GLYPHINDEX_TEXTOUT 0x00000100

// Fixed-point 28.4 coordinates of paths.
using FIX = LONG;
struct POINTFIX {
  FIX x;
  FIX y;
};
static_assert(sizeof(POINTFIX) == 8);

// A glyph image: 1 bpp, rows of (cx + 7) / 8 bytes, top row first, ink set;
// ptlOrigin is the image's top left relative to the glyph's origin on the
// baseline (device space, y down).
struct GLYPHBITS {
  POINTL ptlOrigin;
  SIZEL sizlBitmap;
  BYTE aj[4];
};

union GLYPHDEF {
  GLYPHBITS* pgb;
  PATHOBJ* ppo;
};

struct GLYPHPOS {
  HGLYPH hg;
  GLYPHDEF* pgdf;  // null when the engine has not realised the glyph
  POINTL ptl;      // the glyph's origin in device space
};

struct POINTQF {
  LONGLONG x;  // 32.32
  LONGLONG y;
};

// What FONTOBJ_cGetGlyphs gives for a glyph. fxD, fxA, fxAB, fxInkTop and
// fxInkBottom are 28.4 lengths along the baseline (fxInkTop up from it,
// fxInkBottom down from it, negative below); rclInk is the ink box relative
// to the origin (device space); ptqD the advance vector.
struct GLYPHDATA {
  GLYPHDEF gdf;
  HGLYPH hg;
  FIX fxD;
  FIX fxA;
  FIX fxAB;
  FIX fxInkTop;
  FIX fxInkBottom;
  RECTL rclInk;
  POINTQF ptqD;
};

struct POINTE {
  FLOAT x;
  FLOAT y;
};

struct FD_XFORM {
  FLOAT eXX;
  FLOAT eXY;
  FLOAT eYX;
  FLOAT eYY;
};

// The extents of a device font as DrvQueryFontData (QFD_MAXEXTENTS) gives
// them: unit vectors along the baseline and up, lengths in 28.4 (fx...) or
// whole pixels.
struct FD_DEVICEMETRICS {
  FLONG flRealizedType;
  POINTE pteBase;
  POINTE pteSide;
  LONG lD;
  FIX fxMaxAscender;
  FIX fxMaxDescender;
  POINTL ptlUnderline1;
  POINTL ptlStrikeOut;
  POINTL ptlULThickness;
  POINTL ptlSOThickness;
  ULONG cxMax;
  ULONG cyMax;
  ULONG cjGlyphMax;
  FD_XFORM fdxQuantized;
  LONG lNonLinearExtLeading;
  LONG lNonLinearIntLeading;
  LONG lNonLinearMaxCharWidth;
  LONG lNonLinearAvgCharWidth;
  LONG lMinA;
  LONG lMinC;
  LONG lMinD;
  LONG alReserved[1];
};
static_assert(sizeof(FD_DEVICEMETRICS) == 124);
static_assert(offsetof(FD_DEVICEMETRICS, cxMax) == 64);
static_assert(offsetof(FD_DEVICEMETRICS, lNonLinearExtLeading) == 92);

#define FO_HGLYPHS 0
#define FO_GLYPHBITS 1
#define FO_PATHOBJ 2

// One run of points of a path, as PATHOBJ_bEnum hands it out.
struct PATHDATA {
  FLONG flags;  // PD_...
  ULONG count;  // points at pptfx
  POINTFIX* pptfx;
};

#define PD_BEGINSUBPATH 0x00000001
#define PD_ENDSUBPATH 0x00000002
#define PD_RESETSTYLE 0x00000004
#define PD_CLOSEFIGURE 0x00000008
#define PD_BEZIERS 0x00000010

// Rectangles of a clip, as CLIPOBJ_bEnum hands them out: c rectangles of
// arcl (as many as fit the caller's buffer).
struct ENUMRECTS {
  ULONG c;
  RECTL arcl[1];
};
static_assert(offsetof(ENUMRECTS, arcl) == 4);

#define CT_RECTANGLES 0
#define CD_RIGHTDOWN 0
#define CD_ANY 4

// A transform: x' = eM11 x + eM21 y + eDx, y' = eM12 x + eM22 y + eDy.
using FLOATL = FLOAT;
struct XFORML {
  FLOATL eM11;
  FLOATL eM12;
  FLOATL eM21;
  FLOATL eM22;
  FLOATL eDx;
  FLOATL eDy;
};
static_assert(sizeof(XFORML) == 24);
struct XFORMOBJ {
  ULONG ulReserved;
};

// A width or style entry: a float for geometric lines, an integer for
// cosmetic ones.
union FLOAT_LONG {
  FLOATL e;
  LONG l;
};
static_assert(sizeof(FLOAT_LONG) == 4);

// The line attributes of a stroke.
struct LINEATTRS {
  FLONG fl;             // LA_...
  ULONG iJoin;          // JOIN_...
  ULONG iEndCap;        // ENDCAP_...
  FLOAT_LONG elWidth;   // geometric: float; cosmetic: whole pixels
  FLOATL eMiterLimit;
  ULONG cstyle;         // entries of pstyle, 0 without a style
  FLOAT_LONG* pstyle;
  FLOAT_LONG elStyleState;
};

#define LA_GEOMETRIC 0x00000001
#define LA_ALTERNATE 0x00000002
#define LA_STARTGAP 0x00000004
#define LA_STYLED 0x00000008
#define JOIN_ROUND 0
#define JOIN_BEVEL 1
#define JOIN_MITER 2
#define ENDCAP_ROUND 0
#define ENDCAP_SQUARE 1
#define ENDCAP_BUTT 2

// Fill modes of DrvFillPath and DrvStrokeAndFillPath.
#define FP_ALTERNATEMODE 0x00000001
#define FP_WINDINGMODE 0x00000002

// Mixes (low byte foreground, next byte background).
#define R2_BLACK 1
#define R2_NOT 6
#define R2_MASKPEN 9
#define R2_NOP 11
#define R2_COPYPEN 13
#define R2_WHITE 16

// Hatch styles below this value; at or above it the brush has a pattern.
#define HS_DDI_MAX 6

// DrvQueryDeviceSupport queries.
#define QDS_CHECKJPEGFORMAT 0x00000000
#define QDS_CHECKPNGFORMAT 0x00000001

// Kinds of transform XFORMOBJ_iGetXform reports.
#define GX_IDENTITY 0
#define GX_OFFSET 1
#define GX_SCALE 2
#define GX_GENERAL 3
#define DDI_ERROR 0xFFFFFFFFu

// XFORMOBJ_bApplyXform modes.
#define XF_LTOL 0
#define XF_LTOFX 2

// Device-font queries: DrvQueryFontTree, DrvQueryFontData and
// DrvQueryAdvanceWidths.
#define QFT_GLYPHSET 3
#define QFD_GLYPHANDBITMAP 1
#define QFD_MAXEXTENTS 3
#define QAW_GETWIDTHS 0
#define QAW_GETEASYWIDTHS 1
#define FD_ERROR 0xFFFFFFFFu

// Palettes XLATEOBJ_cGetPalette reads.
#define XO_SRCPALETTE 1
#define XO_DESTPALETTE 2
#define XO_DESTDCPALETTE 3
#define XO_SRCBITFIELDS 4
#define XO_DESTBITFIELDS 5

// The metrics of a font face. A fixed part of 184 bytes (padded to 192 so
// that strings behind it stay pointer-aligned); the character-set list and
// the names follow, at offsets from the structure's start, all inside
// cjThis bytes.
struct IFIMETRICS {
  ULONG cjThis;
  ULONG cjIfiExtra;
  LONG dpwszFamilyName;
  LONG dpwszStyleName;
  LONG dpwszFaceName;
  LONG dpwszUniqueName;
  LONG dpFontSim;
  LONG lEmbedId;
  LONG lItalicAngle;
  LONG lCharBias;
  LONG dpCharSets;  // 0 without a character-set list
  BYTE jWinCharSet;
  BYTE jWinPitchAndFamily;
  USHORT usWinWeight;
  ULONG flInfo;
  USHORT fsSelection;  // FM_SEL_...
  USHORT fsType;
  SHORT fwdUnitsPerEm;
  SHORT fwdLowestPPEm;
  SHORT fwdWinAscender;
  SHORT fwdWinDescender;
  SHORT fwdMacAscender;
  SHORT fwdMacDescender;
  SHORT fwdMacLineGap;
  SHORT fwdTypoAscender;
  SHORT fwdTypoDescender;
  SHORT fwdTypoLineGap;
  SHORT fwdAveCharWidth;
  SHORT fwdMaxCharInc;
  SHORT fwdCapHeight;
  SHORT fwdXHeight;
  SHORT fwdSubscriptXSize;
  SHORT fwdSubscriptYSize;
  SHORT fwdSubscriptXOffset;
  SHORT fwdSubscriptYOffset;
  SHORT fwdSuperscriptXSize;
  SHORT fwdSuperscriptYSize;
  SHORT fwdSuperscriptXOffset;
  SHORT fwdSuperscriptYOffset;
  SHORT fwdUnderscoreSize;
  SHORT fwdUnderscorePosition;
  SHORT fwdStrikeoutSize;
  SHORT fwdStrikeoutPosition;
  BYTE chFirstChar;
  BYTE chLastChar;
  BYTE chDefaultChar;
  BYTE chBreakChar;
  WCHAR wcFirstChar;
  WCHAR wcLastChar;
  WCHAR wcDefaultChar;
  WCHAR wcBreakChar;
  POINTL ptlBaseline;
  POINTL ptlAspect;
  POINTL ptlCaret;
  RECTL rclFontBox;
  BYTE achVendId[4];
  ULONG cKerningPairs;
  ULONG ulPanoseCulture;
  BYTE panose[10];
  BYTE ajPad[2];
  BYTE ajAlign[8];
};
static_assert(sizeof(IFIMETRICS) == 192);
static_assert(offsetof(IFIMETRICS, dpCharSets) == 40);
static_assert(offsetof(IFIMETRICS, jWinCharSet) == 44);
static_assert(offsetof(IFIMETRICS, jWinPitchAndFamily) == 45);
static_assert(offsetof(IFIMETRICS, flInfo) == 48);
static_assert(offsetof(IFIMETRICS, fwdUnitsPerEm) == 56);
static_assert(offsetof(IFIMETRICS, rclFontBox) == 144);
static_assert(offsetof(IFIMETRICS, ajAlign) == 184);
static_assert(offsetof(IFIMETRICS, dpwszFamilyName) == 8 && offsetof(IFIMETRICS, dpwszUniqueName) == 20 &&
              offsetof(IFIMETRICS, dpFontSim) == 24 && offsetof(IFIMETRICS, lItalicAngle) == 32);
static_assert(offsetof(IFIMETRICS, usWinWeight) == 46 && offsetof(IFIMETRICS, fsSelection) == 52);
static_assert(offsetof(IFIMETRICS, fwdAveCharWidth) == 76 && offsetof(IFIMETRICS, fwdMaxCharInc) == 78 &&
              offsetof(IFIMETRICS, fwdCapHeight) == 80 && offsetof(IFIMETRICS, fwdUnderscoreSize) == 100 &&
              offsetof(IFIMETRICS, fwdStrikeoutPosition) == 106);
static_assert(offsetof(IFIMETRICS, wcFirstChar) == 112 && offsetof(IFIMETRICS, achVendId) == 160 &&
              offsetof(IFIMETRICS, panose) == 172);

#define FM_SEL_ITALIC 0x0001
#define FM_SEL_UNDERSCORE 0x0002
#define FM_SEL_STRIKEOUT 0x0010
#define FM_SEL_BOLD 0x0020

// A run of consecutive characters and their glyph handles.
struct WCRUN {
  WCHAR wcLow;
  USHORT cGlyphs;
  HGLYPH* phg;
};
static_assert(sizeof(WCRUN) == 16);
static_assert(offsetof(WCRUN, phg) == 8);

// The characters a font supports: cjThis bytes in all, the runs' handles
// behind the run table.
struct FD_GLYPHSET {
  ULONG cjThis;
  FLONG flAccel;
  ULONG cGlyphsSupported;
  ULONG cRuns;
  WCRUN awcrun[1];
};
static_assert(offsetof(FD_GLYPHSET, awcrun) == 16);

// ---- Palettes --------------------------------------------------------------------
#define PAL_INDEXED 0x00000001
#define PAL_BITFIELDS 0x00000002
#define PAL_RGB 0x00000004
#define PAL_BGR 0x00000008
#define PAL_CMYK 0x00000010

// ---- Engine services ---------------------------------------------------------------
// A device-managed surface of the given size and compatible format, owned by
// the driver data dhsurf. Null with ERROR_INVALID_PARAMETER for a size that
// is not positive or an unknown format.
HSURF EngCreateDeviceSurface(DHSURF dhsurf, SIZEL sizl, ULONG iFormatCompat);
// Ties a surface to an engine device and records the hooks the driver
// claims for it. FALSE for an unknown surface or a null device.
BOOL EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks);
// FALSE for an unknown surface.
BOOL EngDeleteSurface(HSURF hsurf);
// The SURFOBJ of a surface, locked until EngUnlockSurface; null for an
// unknown surface. Its dhpdev is the PDEV of the device it is associated
// with (null before EngAssociateSurface).
SURFOBJ* EngLockSurface(HSURF hsurf);
void EngUnlockSurface(SURFOBJ* pso);
// Fills a rectangle of a surface with a colour. A device surface has no bits
// the engine could write: TRUE and nothing happens.
BOOL EngEraseSurface(SURFOBJ* pso, RECTL* prcl, ULONG iColor);

// A palette: PAL_INDEXED with cColors entries of pulColors, PAL_BITFIELDS
// with the three masks, or PAL_RGB/PAL_BGR/PAL_CMYK (no entries). Null for
// another mode or an indexed palette without colours.
HPALETTE EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG flRed, FLONG flGreen, FLONG flBlue);
BOOL EngDeletePalette(HPALETTE hpal);

// The OEM and ANSI code pages of the system (settings "OemCodePage" and
// "AnsiCodePage"). Either pointer may be null.
void EngGetCurrentCodePage(USHORT* pOemCodePage, USHORT* pAnsiCodePage);

// ---- Services of the drawing objects -----------------------------------------
// Each reads only objects the engine made (zv::engine::Make...); for any
// other pointer it fails as described.

// Colours of a translation's palette iPal (XO_SRCPALETTE, XO_DESTPALETTE) or
// the three masks of a bit-field palette (XO_SRCBITFIELDS, XO_DESTBITFIELDS).
// pPal null: the number of entries. Otherwise copies at most cPal entries
// and returns the number copied. 0 for an unknown translation or palette.
ULONG XLATEOBJ_cGetPalette(XLATEOBJ* pxlo, ULONG iPal, ULONG cPal, ULONG* pPal);
// The translation's index vector (cEntries entries); null without one.
ULONG* XLATEOBJ_piVector(XLATEOBJ* pxlo);

// The face metrics of a font; null for an unknown font.
IFIMETRICS* FONTOBJ_pifi(FONTOBJ* pfo);
// The font's transform from notional to device space; null for an unknown
// font.
XFORMOBJ* FONTOBJ_pxoGetXform(FONTOBJ* pfo);
// The image of the font's file and its size; null (size 0) when the font
// has no file.
PVOID FONTOBJ_pvTrueTypeFontFile(FONTOBJ* pfo, ULONG* pcjFile);
// The glyphs of an installed font (MakeInstalledFont): for one glyph handle,
// its GLYPHDATA with the image (FO_GLYPHBITS) or the outline in 28.4 device
// units (FO_PATHOBJ, a PATHOBJ of Bezier and line runs), kept as long as the
// font. Answers 1 and sets *ppvGlyph, or 0 (null) for another font, another
// mode, a count other than 1 or a glyph the font lacks.
ULONG FONTOBJ_cGetGlyphs(FONTOBJ* pfo, ULONG iMode, ULONG cGlyph, HGLYPH* phg, PVOID* ppvGlyph);
// Starts the string's positions over; STROBJ_bEnum hands them out in runs
// (*pc of them at *ppgpos, valid while the string lives) and answers TRUE
// while more follow. FALSE with *pc 0 for an unknown string.
void STROBJ_vEnumStart(STROBJ* pstro);
BOOL STROBJ_bEnum(STROBJ* pstro, ULONG* pc, GLYPHPOS** ppgpos);

// Copies the transform into pxform (when given) and tells its kind (GX_...);
// DDI_ERROR for an unknown transform.
ULONG XFORMOBJ_iGetXform(XFORMOBJ* pxo, XFORML* pxform);
// Applies the transform (without its offset for vectors: XF_LTOL and
// XF_LTOFX map vectors) to cPoints POINTLs at pvIn, writing POINTLs at
// pvOut: whole units (XF_LTOL) or 28.4 fixed point (XF_LTOFX), rounded half
// away from zero and held to the 32-bit range. FALSE for an unknown
// transform, another mode or missing points.
BOOL XFORMOBJ_bApplyXform(XFORMOBJ* pxo, ULONG iMode, ULONG cPoints, PVOID pvIn, PVOID pvOut);

// Starts an enumeration of the clip's rectangles (iType CT_RECTANGLES; the
// direction is ignored: rectangles come in the order the clip holds them).
// Returns the number of rectangles when cLimit is 0 or at least that number,
// else 0xFFFFFFFF. bAll FALSE enumerates only the part inside the bounds
// (the stand-in's rectangles always are).
ULONG CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL bAll, ULONG iType, ULONG iDirection, ULONG cLimit);
// Fills the ENUMRECTS at pv with as many of the next rectangles as fit cj
// bytes; TRUE while more follow. FALSE with c = 0 for an unknown clip or a
// buffer too small for one rectangle.
BOOL CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pv);
// A new path object outlining the clip (owned by the caller, freed with
// EngDeletePath): the path the clip was made from, or for a clip of
// rectangles one closed figure a rectangle of its region. Null for a clip
// without rectangles or path, or one the engine did not make.
PATHOBJ* CLIPOBJ_ppoGetPath(CLIPOBJ* pco);
void EngDeletePath(PATHOBJ* ppo);

// Starts over at the path's first run; PATHOBJ_bEnum hands out one run per
// call (the points stay valid until the next call) and answers TRUE while
// more follow. An unknown path or a path at its end: count 0, FALSE.
void PATHOBJ_vEnumStart(PATHOBJ* ppo);
BOOL PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd);

// The driver's realisation of a brush: the one already made, or the one the
// brush's realiser (the driver's DrvRealizeBrush) makes now; null when none
// can be had. The realiser calls BRUSHOBJ_pvAllocRbrush, which gives cj
// zeroed bytes owned by the brush and makes them its realisation.
PVOID BRUSHOBJ_pvGetRbrush(BRUSHOBJ* pbo);
PVOID BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* pbo, ULONG cj);

namespace zv::engine {

// ---- Drawing objects for hosts and tests --------------------------------------
// Each object stays known to the services while the returned pointer (or a
// copy of it) lives.

// A clip: no rectangles is DC_TRIVIAL, one is DC_RECT, more are DC_COMPLEX
// (FC_COMPLEX); the bounds enclose the rectangles. A path (runs as
// MakePath takes them) is what CLIPOBJ_ppoGetPath answers instead of the
// rectangles' outline.
struct PathRun {
  FLONG flags = 0;  // PD_...
  std::vector<POINTFIX> points;
};
std::shared_ptr<CLIPOBJ> MakeClip(const std::vector<RECTL>& rects, ULONG iUniq,
                                  const std::vector<PathRun>& path = {});
// cCurves is the number of points after each run's first.
std::shared_ptr<PATHOBJ> MakePath(const std::vector<PathRun>& runs);

struct XlateSpec {
  ULONG iUniq = 0;
  FLONG flXlate = 0;
  std::vector<ULONG> vector;          // pulXlate / cEntries (empty: none)
  std::vector<ULONG> srcPalette;      // XO_SRCPALETTE
  std::vector<ULONG> dstPalette;      // XO_DESTPALETTE
  std::vector<ULONG> srcBitfields;    // XO_SRCBITFIELDS (3 masks, or none)
  std::vector<ULONG> dstBitfields;    // XO_DESTBITFIELDS
};
std::shared_ptr<XLATEOBJ> MakeXlate(const XlateSpec& spec);

struct FontSpec {
  ULONG iUniq = 0;
  ULONG iFace = 0;
  FLONG flFontType = FO_TYPE_TRUETYPE;
  IFIMETRICS metrics{};               // fixed part; offsets are set from the fields below
  std::vector<BYTE> charSets;         // the character-set list (empty: none)
  std::u16string familyName, styleName, faceName, uniqueName;  // empty: absent
  ULONG iXform = GX_IDENTITY;         // kind XFORMOBJ_iGetXform reports
  XFORML xform{1, 0, 0, 1, 0, 0};
  std::vector<BYTE> fontFile;         // FONTOBJ_pvTrueTypeFontFile (empty: none)
};
std::shared_ptr<FONTOBJ> MakeFont(const FontSpec& spec);

// A font of the installed set realised for a device of dpi (x, y) pixels an
// inch: the LOGFONT's height is in device pixels. FONTOBJ_pifi is built from
// the face's tables (font units), FONTOBJ_pvTrueTypeFontFile is the whole
// file (of a collection too), FONTOBJ_pxoGetXform maps font units to device
// pixels, and FONTOBJ_cGetGlyphs answers for its glyphs. flFontType is
// FO_TYPE_TRUETYPE with FO_SIM_BOLD, FO_SIM_ITALIC (when the face is made
// bolder or slanted) and FO_VERT_FACE (a "@" face). Null when no face can be
// realised.
std::shared_ptr<FONTOBJ> MakeInstalledFont(const LOGFONTW& lf, SIZEL dpi, ULONG iUniq);

// A string of glyphs of a font. Positions are device points of each glyph's
// origin; with ulCharInc the others follow the first at that advance.
// withPgp: STROBJ.pgp holds the positions (with the glyph images in pgdf when
// withGlyphBits); else they are enumerated with STROBJ_bEnum, at most enumRun
// at a time.
struct StringSpec {
  std::vector<HGLYPH> glyphs;
  std::vector<POINTL> positions;
  std::u16string text;  // pwszOrg (empty: none)
  ULONG ulCharInc = 0;
  FLONG flAccel = 0;
  RECTL rclBkGround{};
  bool withPgp = true;
  bool withGlyphBits = false;
  ULONG enumRun = 64;
};
// Null when the positions and glyphs do not match.
std::shared_ptr<STROBJ> MakeString(FONTOBJ* pfo, const StringSpec& spec);

// A brush. Pattern brushes (iSolidColor 0xFFFFFFFF) are realised on demand
// by calling pfnRealize with the objects given here.
using PFN_RealizeBrush = BOOL (*)(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ* psoMask,
                                  XLATEOBJ* pxlo, ULONG iHatch);
struct BrushSpec {
  ULONG iSolidColor = 0xFFFFFFFF;
  PFN_RealizeBrush pfnRealize = nullptr;
  SURFOBJ* psoTarget = nullptr;
  SURFOBJ* psoPattern = nullptr;
  SURFOBJ* psoMask = nullptr;
  XLATEOBJ* pxlo = nullptr;
  ULONG iHatch = HS_DDI_MAX;  // 0-5 hatch styles; HS_DDI_MAX and above: a pattern
};
std::shared_ptr<BRUSHOBJ> MakeBrush(const BrushSpec& spec);

// A transform as XFORMOBJ_iGetXform reports it (geometric pens).
std::shared_ptr<XFORMOBJ> MakeXform(ULONG iKind, const XFORML& xform);

// Paths handed out by CLIPOBJ_ppoGetPath and not yet deleted.
size_t PathCount();

// What the stand-in knows of a surface (for tests and hosts).
struct SurfaceInfo {
  DHSURF dhsurf = nullptr;
  HDEV hdev = nullptr;
  DHPDEV dhpdev = nullptr;
  SIZEL size{};
  ULONG iFormat = 0;
  FLONG flHooks = 0;
  bool bAssociated = false;
};
bool GetSurfaceInfo(HSURF hsurf, SurfaceInfo* pInfo);

// The mode of a palette; 0 for an unknown handle.
ULONG GetPaletteMode(HPALETTE hpal);

// Engine devices of the stand-in: each one binds a PDEV, so that a surface
// associated with the device reports that PDEV as dhpdev. A host creates one
// per device context, before DrvEnablePDEV, and binds the PDEV after it.
HDEV CreateDevice();
void BindDevice(HDEV hdev, DHPDEV dhpdev);
void DeleteDevice(HDEV hdev);

// Live surfaces and palettes of the process (lets tests find leaks).
size_t SurfaceCount();
size_t PaletteCount();

}  // namespace zv::engine
