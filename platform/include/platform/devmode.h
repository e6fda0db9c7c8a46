// The public device mode record (DEVMODEW 220 bytes, DEVMODEA 156 bytes) and
// its constants. A driver's private area follows the public part in memory;
// dmSize is the size of the public part and dmDriverExtra that of the private
// area.
#pragma once

#include <cstddef>

#include "platform/types.h"

#define CCHDEVICENAME 32
#define CCHFORMNAME 32
#define DM_SPECVERSION 0x0401

#pragma pack(push, 1)

struct DEVMODEW {
  WCHAR dmDeviceName[CCHDEVICENAME];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  WORD dmSize;
  WORD dmDriverExtra;
  DWORD dmFields;
  union {
    struct {  // printers
      SHORT dmOrientation;
      SHORT dmPaperSize;
      SHORT dmPaperLength;
      SHORT dmPaperWidth;
      SHORT dmScale;
      SHORT dmCopies;
      SHORT dmDefaultSource;
      SHORT dmPrintQuality;
    };
    struct {  // displays
      POINTL dmPosition;
      DWORD dmDisplayOrientation;
      DWORD dmDisplayFixedOutput;
    };
  };
  SHORT dmColor;
  SHORT dmDuplex;
  SHORT dmYResolution;
  SHORT dmTTOption;
  SHORT dmCollate;
  WCHAR dmFormName[CCHFORMNAME];
  WORD dmLogPixels;
  DWORD dmBitsPerPel;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
  union {
    DWORD dmDisplayFlags;
    DWORD dmNup;
  };
  DWORD dmDisplayFrequency;
  DWORD dmICMMethod;
  DWORD dmICMIntent;
  DWORD dmMediaType;
  DWORD dmDitherType;
  DWORD dmReserved1;
  DWORD dmReserved2;
  DWORD dmPanningWidth;
  DWORD dmPanningHeight;
};

struct DEVMODEA {
  BYTE dmDeviceName[CCHDEVICENAME];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  WORD dmSize;
  WORD dmDriverExtra;
  DWORD dmFields;
  union {
    struct {
      SHORT dmOrientation;
      SHORT dmPaperSize;
      SHORT dmPaperLength;
      SHORT dmPaperWidth;
      SHORT dmScale;
      SHORT dmCopies;
      SHORT dmDefaultSource;
      SHORT dmPrintQuality;
    };
    struct {
      POINTL dmPosition;
      DWORD dmDisplayOrientation;
      DWORD dmDisplayFixedOutput;
    };
  };
  SHORT dmColor;
  SHORT dmDuplex;
  SHORT dmYResolution;
  SHORT dmTTOption;
  SHORT dmCollate;
  BYTE dmFormName[CCHFORMNAME];
  WORD dmLogPixels;
  DWORD dmBitsPerPel;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
  union {
    DWORD dmDisplayFlags;
    DWORD dmNup;
  };
  DWORD dmDisplayFrequency;
  DWORD dmICMMethod;
  DWORD dmICMIntent;
  DWORD dmMediaType;
  DWORD dmDitherType;
  DWORD dmReserved1;
  DWORD dmReserved2;
  DWORD dmPanningWidth;
  DWORD dmPanningHeight;
};

#pragma pack(pop)

using PDEVMODEW = DEVMODEW*;
using LPDEVMODEW = DEVMODEW*;
using NPDEVMODEW = DEVMODEW*;
using PDEVMODEA = DEVMODEA*;
using LPDEVMODEA = DEVMODEA*;
using NPDEVMODEA = DEVMODEA*;

// The layouts are stored (printer data, files) and exchanged with callers:
// every offset is fixed.
#define ZV_DM_OFFSET(T, f, off) static_assert(offsetof(T, f) == (off), #T "::" #f)
static_assert(sizeof(DEVMODEW) == 220);
ZV_DM_OFFSET(DEVMODEW, dmDeviceName, 0);
ZV_DM_OFFSET(DEVMODEW, dmSpecVersion, 64);
ZV_DM_OFFSET(DEVMODEW, dmDriverVersion, 66);
ZV_DM_OFFSET(DEVMODEW, dmSize, 68);
ZV_DM_OFFSET(DEVMODEW, dmDriverExtra, 70);
ZV_DM_OFFSET(DEVMODEW, dmFields, 72);
ZV_DM_OFFSET(DEVMODEW, dmOrientation, 76);
ZV_DM_OFFSET(DEVMODEW, dmPaperSize, 78);
ZV_DM_OFFSET(DEVMODEW, dmPaperLength, 80);
ZV_DM_OFFSET(DEVMODEW, dmPaperWidth, 82);
ZV_DM_OFFSET(DEVMODEW, dmScale, 84);
ZV_DM_OFFSET(DEVMODEW, dmCopies, 86);
ZV_DM_OFFSET(DEVMODEW, dmDefaultSource, 88);
ZV_DM_OFFSET(DEVMODEW, dmPrintQuality, 90);
ZV_DM_OFFSET(DEVMODEW, dmPosition, 76);
ZV_DM_OFFSET(DEVMODEW, dmDisplayOrientation, 84);
ZV_DM_OFFSET(DEVMODEW, dmDisplayFixedOutput, 88);
ZV_DM_OFFSET(DEVMODEW, dmColor, 92);
ZV_DM_OFFSET(DEVMODEW, dmDuplex, 94);
ZV_DM_OFFSET(DEVMODEW, dmYResolution, 96);
ZV_DM_OFFSET(DEVMODEW, dmTTOption, 98);
ZV_DM_OFFSET(DEVMODEW, dmCollate, 100);
ZV_DM_OFFSET(DEVMODEW, dmFormName, 102);
ZV_DM_OFFSET(DEVMODEW, dmLogPixels, 166);
ZV_DM_OFFSET(DEVMODEW, dmBitsPerPel, 168);
ZV_DM_OFFSET(DEVMODEW, dmPelsWidth, 172);
ZV_DM_OFFSET(DEVMODEW, dmPelsHeight, 176);
ZV_DM_OFFSET(DEVMODEW, dmNup, 180);
ZV_DM_OFFSET(DEVMODEW, dmDisplayFlags, 180);
ZV_DM_OFFSET(DEVMODEW, dmDisplayFrequency, 184);
ZV_DM_OFFSET(DEVMODEW, dmICMMethod, 188);
ZV_DM_OFFSET(DEVMODEW, dmICMIntent, 192);
ZV_DM_OFFSET(DEVMODEW, dmMediaType, 196);
ZV_DM_OFFSET(DEVMODEW, dmDitherType, 200);
ZV_DM_OFFSET(DEVMODEW, dmReserved1, 204);
ZV_DM_OFFSET(DEVMODEW, dmReserved2, 208);
ZV_DM_OFFSET(DEVMODEW, dmPanningWidth, 212);
ZV_DM_OFFSET(DEVMODEW, dmPanningHeight, 216);

static_assert(sizeof(DEVMODEA) == 156);
ZV_DM_OFFSET(DEVMODEA, dmDeviceName, 0);
ZV_DM_OFFSET(DEVMODEA, dmSpecVersion, 32);
ZV_DM_OFFSET(DEVMODEA, dmDriverVersion, 34);
ZV_DM_OFFSET(DEVMODEA, dmSize, 36);
ZV_DM_OFFSET(DEVMODEA, dmDriverExtra, 38);
ZV_DM_OFFSET(DEVMODEA, dmFields, 40);
ZV_DM_OFFSET(DEVMODEA, dmOrientation, 44);
ZV_DM_OFFSET(DEVMODEA, dmPaperSize, 46);
ZV_DM_OFFSET(DEVMODEA, dmPaperLength, 48);
ZV_DM_OFFSET(DEVMODEA, dmPaperWidth, 50);
ZV_DM_OFFSET(DEVMODEA, dmScale, 52);
ZV_DM_OFFSET(DEVMODEA, dmCopies, 54);
ZV_DM_OFFSET(DEVMODEA, dmDefaultSource, 56);
ZV_DM_OFFSET(DEVMODEA, dmPrintQuality, 58);
ZV_DM_OFFSET(DEVMODEA, dmPosition, 44);
ZV_DM_OFFSET(DEVMODEA, dmDisplayOrientation, 52);
ZV_DM_OFFSET(DEVMODEA, dmDisplayFixedOutput, 56);
ZV_DM_OFFSET(DEVMODEA, dmColor, 60);
ZV_DM_OFFSET(DEVMODEA, dmDuplex, 62);
ZV_DM_OFFSET(DEVMODEA, dmYResolution, 64);
ZV_DM_OFFSET(DEVMODEA, dmTTOption, 66);
ZV_DM_OFFSET(DEVMODEA, dmCollate, 68);
ZV_DM_OFFSET(DEVMODEA, dmFormName, 70);
ZV_DM_OFFSET(DEVMODEA, dmLogPixels, 102);
ZV_DM_OFFSET(DEVMODEA, dmBitsPerPel, 104);
ZV_DM_OFFSET(DEVMODEA, dmPelsWidth, 108);
ZV_DM_OFFSET(DEVMODEA, dmPelsHeight, 112);
ZV_DM_OFFSET(DEVMODEA, dmNup, 116);
ZV_DM_OFFSET(DEVMODEA, dmDisplayFlags, 116);
ZV_DM_OFFSET(DEVMODEA, dmDisplayFrequency, 120);
ZV_DM_OFFSET(DEVMODEA, dmICMMethod, 124);
ZV_DM_OFFSET(DEVMODEA, dmICMIntent, 128);
ZV_DM_OFFSET(DEVMODEA, dmMediaType, 132);
ZV_DM_OFFSET(DEVMODEA, dmDitherType, 136);
ZV_DM_OFFSET(DEVMODEA, dmReserved1, 140);
ZV_DM_OFFSET(DEVMODEA, dmReserved2, 144);
ZV_DM_OFFSET(DEVMODEA, dmPanningWidth, 148);
ZV_DM_OFFSET(DEVMODEA, dmPanningHeight, 152);
#undef ZV_DM_OFFSET

// dmFields bits.
#define DM_ORIENTATION 0x00000001L
#define DM_PAPERSIZE 0x00000002L
#define DM_PAPERLENGTH 0x00000004L
#define DM_PAPERWIDTH 0x00000008L
#define DM_SCALE 0x00000010L
#define DM_POSITION 0x00000020L
#define DM_NUP 0x00000040L
#define DM_DISPLAYORIENTATION 0x00000080L
#define DM_COPIES 0x00000100L
#define DM_DEFAULTSOURCE 0x00000200L
#define DM_PRINTQUALITY 0x00000400L
#define DM_COLOR 0x00000800L
#define DM_DUPLEX 0x00001000L
#define DM_YRESOLUTION 0x00002000L
#define DM_TTOPTION 0x00004000L
#define DM_COLLATE 0x00008000L
#define DM_FORMNAME 0x00010000L
#define DM_LOGPIXELS 0x00020000L
#define DM_BITSPERPEL 0x00040000L
#define DM_PELSWIDTH 0x00080000L
#define DM_PELSHEIGHT 0x00100000L
#define DM_DISPLAYFLAGS 0x00200000L
#define DM_DISPLAYFREQUENCY 0x00400000L
#define DM_ICMMETHOD 0x00800000L
#define DM_ICMINTENT 0x01000000L
#define DM_MEDIATYPE 0x02000000L
#define DM_DITHERTYPE 0x04000000L
#define DM_PANNINGWIDTH 0x08000000L
#define DM_PANNINGHEIGHT 0x10000000L
#define DM_DISPLAYFIXEDOUTPUT 0x20000000L

// Modes of DocumentProperties and of the driver's document-properties calls.
#define DM_UPDATE 1
#define DM_COPY 2
#define DM_PROMPT 4
#define DM_MODIFY 8
#define DM_IN_BUFFER DM_MODIFY
#define DM_IN_PROMPT DM_PROMPT
#define DM_OUT_BUFFER DM_COPY
#define DM_OUT_DEFAULT DM_UPDATE

// dmOrientation
#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2

// dmPaperSize
#define DMPAPER_FIRST DMPAPER_LETTER
#define DMPAPER_LETTER 1
#define DMPAPER_LETTERSMALL 2
#define DMPAPER_TABLOID 3
#define DMPAPER_LEDGER 4
#define DMPAPER_LEGAL 5
#define DMPAPER_STATEMENT 6
#define DMPAPER_EXECUTIVE 7
#define DMPAPER_A3 8
#define DMPAPER_A4 9
#define DMPAPER_A4SMALL 10
#define DMPAPER_A5 11
#define DMPAPER_B4 12
#define DMPAPER_B5 13
#define DMPAPER_FOLIO 14
#define DMPAPER_QUARTO 15
#define DMPAPER_10X14 16
#define DMPAPER_11X17 17
#define DMPAPER_NOTE 18
#define DMPAPER_ENV_9 19
#define DMPAPER_ENV_10 20
#define DMPAPER_ENV_11 21
#define DMPAPER_ENV_12 22
#define DMPAPER_ENV_14 23
#define DMPAPER_CSHEET 24
#define DMPAPER_DSHEET 25
#define DMPAPER_ESHEET 26
#define DMPAPER_ENV_DL 27
#define DMPAPER_ENV_C5 28
#define DMPAPER_ENV_C3 29
#define DMPAPER_ENV_C4 30
#define DMPAPER_ENV_C6 31
#define DMPAPER_ENV_C65 32
#define DMPAPER_ENV_B4 33
#define DMPAPER_ENV_B5 34
#define DMPAPER_ENV_B6 35
#define DMPAPER_ENV_ITALY 36
#define DMPAPER_ENV_MONARCH 37
#define DMPAPER_ENV_PERSONAL 38
#define DMPAPER_FANFOLD_US 39
#define DMPAPER_FANFOLD_STD_GERMAN 40
#define DMPAPER_FANFOLD_LGL_GERMAN 41
#define DMPAPER_ISO_B4 42
#define DMPAPER_JAPANESE_POSTCARD 43
#define DMPAPER_9X11 44
#define DMPAPER_10X11 45
#define DMPAPER_15X11 46
#define DMPAPER_ENV_INVITE 47
#define DMPAPER_RESERVED_48 48
#define DMPAPER_RESERVED_49 49
#define DMPAPER_LETTER_EXTRA 50
#define DMPAPER_LEGAL_EXTRA 51
#define DMPAPER_TABLOID_EXTRA 52
#define DMPAPER_A4_EXTRA 53
#define DMPAPER_LETTER_TRANSVERSE 54
#define DMPAPER_A4_TRANSVERSE 55
#define DMPAPER_LETTER_EXTRA_TRANSVERSE 56
#define DMPAPER_A_PLUS 57
#define DMPAPER_B_PLUS 58
#define DMPAPER_LETTER_PLUS 59
#define DMPAPER_A4_PLUS 60
#define DMPAPER_A5_TRANSVERSE 61
#define DMPAPER_B5_TRANSVERSE 62
#define DMPAPER_A3_EXTRA 63
#define DMPAPER_A5_EXTRA 64
#define DMPAPER_B5_EXTRA 65
#define DMPAPER_A2 66
#define DMPAPER_A3_TRANSVERSE 67
#define DMPAPER_A3_EXTRA_TRANSVERSE 68
#define DMPAPER_DBL_JAPANESE_POSTCARD 69
#define DMPAPER_A6 70
#define DMPAPER_JENV_KAKU2 71
#define DMPAPER_JENV_KAKU3 72
#define DMPAPER_JENV_CHOU3 73
#define DMPAPER_JENV_CHOU4 74
#define DMPAPER_LETTER_ROTATED 75
#define DMPAPER_A3_ROTATED 76
#define DMPAPER_A4_ROTATED 77
#define DMPAPER_A5_ROTATED 78
#define DMPAPER_B4_JIS_ROTATED 79
#define DMPAPER_B5_JIS_ROTATED 80
#define DMPAPER_JAPANESE_POSTCARD_ROTATED 81
#define DMPAPER_DBL_JAPANESE_POSTCARD_ROTATED 82
#define DMPAPER_A6_ROTATED 83
#define DMPAPER_JENV_KAKU2_ROTATED 84
#define DMPAPER_JENV_KAKU3_ROTATED 85
#define DMPAPER_JENV_CHOU3_ROTATED 86
#define DMPAPER_JENV_CHOU4_ROTATED 87
#define DMPAPER_B6_JIS 88
#define DMPAPER_B6_JIS_ROTATED 89
#define DMPAPER_12X11 90
#define DMPAPER_JENV_YOU4 91
#define DMPAPER_JENV_YOU4_ROTATED 92
#define DMPAPER_P16K 93
#define DMPAPER_P32K 94
#define DMPAPER_P32KBIG 95
#define DMPAPER_PENV_1 96
#define DMPAPER_PENV_2 97
#define DMPAPER_PENV_3 98
#define DMPAPER_PENV_4 99
#define DMPAPER_PENV_5 100
#define DMPAPER_PENV_6 101
#define DMPAPER_PENV_7 102
#define DMPAPER_PENV_8 103
#define DMPAPER_PENV_9 104
#define DMPAPER_PENV_10 105
#define DMPAPER_P16K_ROTATED 106
#define DMPAPER_P32K_ROTATED 107
#define DMPAPER_P32KBIG_ROTATED 108
#define DMPAPER_PENV_1_ROTATED 109
#define DMPAPER_PENV_2_ROTATED 110
#define DMPAPER_PENV_3_ROTATED 111
#define DMPAPER_PENV_4_ROTATED 112
#define DMPAPER_PENV_5_ROTATED 113
#define DMPAPER_PENV_6_ROTATED 114
#define DMPAPER_PENV_7_ROTATED 115
#define DMPAPER_PENV_8_ROTATED 116
#define DMPAPER_PENV_9_ROTATED 117
#define DMPAPER_PENV_10_ROTATED 118
#define DMPAPER_LAST DMPAPER_PENV_10_ROTATED
#define DMPAPER_USER 256

// dmDefaultSource
#define DMBIN_FIRST DMBIN_UPPER
#define DMBIN_UPPER 1
#define DMBIN_ONLYONE 1
#define DMBIN_LOWER 2
#define DMBIN_MIDDLE 3
#define DMBIN_MANUAL 4
#define DMBIN_ENVELOPE 5
#define DMBIN_ENVMANUAL 6
#define DMBIN_AUTO 7
#define DMBIN_TRACTOR 8
#define DMBIN_SMALLFMT 9
#define DMBIN_LARGEFMT 10
#define DMBIN_LARGECAPACITY 11
#define DMBIN_CASSETTE 14
#define DMBIN_FORMSOURCE 15
#define DMBIN_LAST DMBIN_FORMSOURCE
#define DMBIN_USER 256

// dmPrintQuality (positive values are dots per inch)
#define DMRES_DRAFT (-1)
#define DMRES_LOW (-2)
#define DMRES_MEDIUM (-3)
#define DMRES_HIGH (-4)

// dmColor
#define DMCOLOR_MONOCHROME 1
#define DMCOLOR_COLOR 2

// dmDuplex
#define DMDUP_SIMPLEX 1
#define DMDUP_VERTICAL 2
#define DMDUP_HORIZONTAL 3

// dmTTOption
#define DMTT_BITMAP 1
#define DMTT_DOWNLOAD 2
#define DMTT_SUBDEV 3
#define DMTT_DOWNLOAD_OUTLINE 4

// dmCollate
#define DMCOLLATE_FALSE 0
#define DMCOLLATE_TRUE 1

// dmNup
#define DMNUP_SYSTEM 1
#define DMNUP_ONEUP 2

// dmDisplayFlags
#define DM_GRAYSCALE 0x00000001
#define DM_INTERLACED 0x00000002

// dmDisplayOrientation / dmDisplayFixedOutput
#define DMDO_DEFAULT 0
#define DMDO_90 1
#define DMDO_180 2
#define DMDO_270 3
#define DMDFO_DEFAULT 0
#define DMDFO_STRETCH 1
#define DMDFO_CENTER 2

// dmICMMethod
#define DMICMMETHOD_NONE 1
#define DMICMMETHOD_SYSTEM 2
#define DMICMMETHOD_DRIVER 3
#define DMICMMETHOD_DEVICE 4
#define DMICMMETHOD_USER 256

// dmICMIntent
#define DMICM_SATURATE 1
#define DMICM_CONTRAST 2
#define DMICM_COLORIMETRIC 3
#define DMICM_ABS_COLORIMETRIC 4
#define DMICM_USER 256

// dmMediaType
#define DMMEDIA_STANDARD 1
#define DMMEDIA_TRANSPARENCY 2
#define DMMEDIA_GLOSSY 3
#define DMMEDIA_USER 256

// dmDitherType
#define DMDITHER_NONE 1
#define DMDITHER_COARSE 2
#define DMDITHER_FINE 3
#define DMDITHER_LINEART 4
#define DMDITHER_ERRORDIFFUSION 5
#define DMDITHER_RESERVED6 6
#define DMDITHER_RESERVED7 7
#define DMDITHER_RESERVED8 8
#define DMDITHER_RESERVED9 9
#define DMDITHER_GRAYSCALE 10
#define DMDITHER_USER 256
