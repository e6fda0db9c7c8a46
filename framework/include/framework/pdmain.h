// pdMain: the main document-settings block of the private DEVMODE area.
//
// Block id 1, sub-id 0, version 346, 4656 bytes, always the first block of
// the private area. Offsets below are byte offsets from the start of the
// block (header included); all values are little-endian. Every writer changes
// only the bits it owns and keeps the others.
//
// Fields whose meaning is unknown are kept as opaque storage (bProfileItemNN:
// bytes the profile files carry without interpreting them) or as reserved
// gaps bReserved<offset>. The block is read from DEVMODEs of every origin, so
// no reader may trust a value without checking its range.
#pragma once

#include <cstddef>

#include "framework/private_block.h"
#include "platform/types.h"

inline constexpr WORD kPdMainId = 1;
inline constexpr WORD kPdMainSubId = 0;
inline constexpr WORD kPdMainVersion = 346;
inline constexpr DWORD kPdMainSize = 4656;
inline constexpr WORD kPdMainOldestVersion = 284;
// Version thresholds of older layouts: below 326 the insert-page list is the
// packed 9-bit list at +128..+143; below 327 the TrueType marker sits in the
// last byte of the DEVMODE.
inline constexpr WORD kPdMainVersionInsertList = 326;
inline constexpr WORD kPdMainVersionTrueTypeFlag = 327;

#pragma pack(push, 1)

struct PDMAIN_CARBON_COPY {
  DWORD dwCopies;
  DWORD dwSource;
  DWORD dwMediaType;
};

struct PDMAIN_HALFTONE_SCREEN {
  WORD wFrequency;  // lines per inch (or cm) x 10
  WORD wAngle;      // degrees x 10, 0..3599
};

struct PDMAIN_WIDE_CUSTOM_SIZE {
  DWORD dwWidth;
  DWORD dwLength;
  DWORD dwPosition;  // list position (chosen size) / number (output size)
  DWORD dwFlags;     // chosen size: bit 4 the wide list was saved; output size: unit
  WCHAR wszName[32];
};

struct PDMAIN {
  PrivateBlockHeader header;  // +0 'JtPd', 1, 0, 346, 0, 4656

  // +16 document flags: bit 2 rotated 180 degrees; bit 3 reverse order;
  // bit 4 smoothing; bit 6 rotated collation; bit 7 collate; bit 10 offset
  // separation; bit 11 separation group; bit 12 face-up / tray class 2;
  // bit 14 print empty pages; bit 15 collation implied; bit 16 collated by the
  // driver; bit 17 gutter / scale-to-fit off; bit 18 device fonts off;
  // bit 19 plain bin; bits 20-23 LeanPrint level; bit 24 PJL job-information
  // block; bit 26 virtual-mailbox prompt; bit 27 EMF spooling; bit 28 poster;
  // bit 29 restricted size list; bit 30 greys with black toner; bit 31
  // TrueType-option rule applied.
  DWORD dwFlags;
  BYTE bOneCopyPageCount;       // +20 non-zero: the page-count comment counts one copy
  BYTE bReserved21;
  WORD wDestGeometry[10];       // +22 bytes +24..+43 of the destination media-size record
  WORD wSourceGeometry[10];     // +42 bytes +24..+43 of the source media-size record
  WORD wProfileItem35;          // +62

  struct {
    WORD wFlags;   // +64 bit 0 on, 1 manual, 2 instruction page, 3 available
    WORD wDuplex;  // +66 bits 0-13 mode (1 none, 2 long edge, 3 short edge), 14-15 kept
  } Duplex;

  struct {
    // +68 bit 0 on; bit 1 available; bits 2-3 binding edge; bits 4-11 sheets
    // per set; bits 12-13 finishing; bits 14-15 layout.
    WORD wFlags;
  } Booklet;
  BYTE bReserved70[2];
  DWORD dwBookletKeep;          // +72 kept together with the booklet settings

  DWORD dwDeviceCover;          // +76 bit 0 on, 1 front, 2 back, 3 variant
  WORD wCoverTray;              // +80
  BYTE bReserved82[2];
  DWORD dwBookletCover;         // +84 bits 0, 1 booklet cover variants
  DWORD dwDeviceInsert;         // +88 bit 0 on, bit 1 type PAGES, 3 x 9-bit sheets 1-3 from bit 2
  DWORD dwDeviceInsertSheets4;  // +92 sheets 4-6
  DWORD dwDeviceInsertSheets7;  // +96 sheets 7-9
  DWORD dwDeviceInsertSheet10;  // +100 bits 0-8
  WORD wInsertTray;             // +104 paper-source index of the insert sheets
  BYTE bReserved106[2];
  DWORD dwSeparator;            // +108 bit 0 separator sheets on, bit 1 printed
  WORD wSeparatorTray;          // +112
  BYTE bReserved114[2];

  struct {
    DWORD dwFlags;       // +116 bit 0 on, 1 front only, 2 front and back, 3 printed
    WORD wMediaType;     // +120 bit 0 chosen, bits 1-15 media type
    WORD wSource;        // +122 bit 0 chosen, bits 1-15 source
    DWORD dwPrintSides;  // +124 bits 2-5 printed sides, bit 6 derived
  } Cover;

  struct {
    DWORD dwFlags;           // +128 bit 0 on, 1 front, 2 back (older layouts: packed page list)
    DWORD dwOldPageList[3];  // +132 older layouts: packed page list
    WORD wMediaType;         // +144 bit 0 both sides, bit 1 chosen, bits 2-15 media type
    WORD wSource;            // +146 bit 0 chosen, bits 1-15 source
  } Insert;

  struct {
    DWORD dwFlags;    // +148 bit 0 on, bit 1 printed
    WORD wMediaType;  // +152
    WORD wSource;     // +154
  } Interleave;

  struct {
    DWORD bCustomJobName;       // +156 bit 0
    char szCustomJobName[80];   // +160
  } JobName;

  DWORD dwJobRetention;  // +240 bits 0-19 mode, bit 20 on, 21 access code, 22 second user name

  struct {
    char szBoxSelection[4];  // +244
    BYTE bReserved248[4];
    DWORD dwAltMode;  // +252 bits 0-29 mode, bit 30 on
  } JobStorage;

  DWORD dwJobProcess;          // +256 bits 0-29 mode, bit 30 on
  char szJobProcessBox[8];     // +260 box name of job-process mode 2
  DWORD dwTandemFlags;         // +268 bit 0 tandem, bit 1 no reservation

  struct {
    DWORD dwWidth;        // +272
    DWORD dwLength;       // +276
    WORD wListPosition;   // +280
    BYTE bReserved282[2];
    DWORD dwUnit;         // +284 bits 0-3 unit (2 = 0.1 mm), bit 4 list saved
    char szName[32];      // +288
  } CustomPaper;

  struct {
    LONG dwWidth;    // +320
    LONG dwLength;   // +324
    LONG nNumber;    // +328
    DWORD dwUnit;    // +332 bits 0-3 unit
    char szName[32]; // +336
  } DestCustomPaper;

  struct {
    WORD wSourceIdx;         // +368
    WORD wMediaTypeIdx;      // +370
    WORD wPaperSizeIdx;      // +372 document size; >= record count: custom size
    BYTE bReserved374[2];
    WORD wDestPaperSizeIdx;  // +376 output size; >= 1000 in stored profiles
  } Paper;
  BYTE bReserved378[2];
  DWORD dwPrintSize;         // +380 bit 6; bits 7-18 / 19-30 fit percentages; bit 31 output = print size
  WORD wFitScale;            // +384 percent, >= 20

  struct {
    WORD wScalePercent;  // +386 20..500
  } Scale;
  BYTE bReserved388[4];
  BYTE bProfileItem67[8];    // +392
  WORD wDefaultPaper;        // +400 0 Letter/A4, 1 paper code 27
  WORD wMailbox;             // +402 bits 0-11 number, bit 12 chosen, bit 13 mailbox bin
  WORD wOutputBin;           // +404 output-bin record index, 0 automatic
  WORD wQualityIdx;          // +406 resolution record index

  struct {
    WORD wColorMode;            // +408 bits 0-2
    BYTE bReserved410[2];
    DWORD dwColorCorrection;    // +412 bits 0-3 correction mode
    WORD wInkSimulation;        // +416 bits 0-2
    BYTE bReserved418[2];
    DWORD dwMonitorSimulation;  // +420 bit 0
    WORD wMonitorProfile;       // +424 bits 0-3
    BYTE bReserved426[2];
    WORD wFlags;                // +428
  } Color;

  struct {
    WORD wStaple;  // +430 bits 0-7 position, 8 available, 9 on, 10-15 older count
  } Staple;

  struct {
    WORD wPunch;  // +432 bits 0-13 code, 14 available, 15 on
  } Punch;
  BYTE bReserved434[2];
  WORD wCopies;              // +436 bit 15 marks an invalid value
  BYTE bReserved438[2];
  DWORD dwPlugInColor;       // +440 bit 0 set by the colour plug-in page

  struct {
    DWORD dwBoxBits[8];   // +444 mailbox n = bit n % 32 of word n / 32
    BYTE bProfileItem85;  // +476
    BYTE bListGiven;      // +477
  } Vmb;
  BYTE bReserved478[2];

  struct {
    DWORD dwFlags;  // +480 bit 0 on, 1 every page, 2 print id, 3-6 position
  } Barcode;
  WORD wProfileItem88;       // +484
  SHORT sMonoBrightness;     // +486 -100..100
  SHORT sMonoContrast;       // +488 -100..100
  BYTE bReserved490[2];
  BYTE bProfileItem91[4];    // +492
  WORD wProfileItem92;       // +496
  BYTE bReserved498[2];

  struct {
    WORD wPagesPerSheet;  // +500 1, 2, 4, 6, 8, 9, 12, 16, 25
    WORD wSpacing;        // +502 per mille
    DWORD dwFlags;        // +504 bit 0 borders, bit 3 sheet turned
    WORD wOrder;          // +508 0..12
  } Nup;
  BYTE bReserved510[2];
  FLOAT fEffectiveScale;     // +512 fit scale x zoom / 10000
  FLOAT fCenterOffsetX;      // +516 percent
  FLOAT fCenterOffsetY;      // +520 percent
  DWORD dwResolutionIdx;     // +524 0 1200, 1 600 fine, 2 600, 3 300
  DWORD dwResolutionFlags;   // +528 bit 0 fast 1200 / striped plug-in text
  DWORD dwResolution;        // +532 dpi
  DWORD dwCustomResolution;  // +536 dpi of quality mode 3
  LONG dwQualityMode;        // +540 0-2 presets, 3 custom, -1 the model's default kind
  DWORD dwProfileItem99;     // +544
  BYTE bCustomFast1200;      // +548
  BYTE bCustomSmoothing;     // +549

  struct {
    BYTE bLevel;  // +550 copy of the level in dwFlags bits 20-23
  } LeanPrint;
  BYTE bReserved551;

  struct {
    DWORD dwMode;      // +552 bits 0-1 mode, bits 2-4 selected hue
    LONG nSample;      // +556 0..2
    LONG nHue;         // +560 -180..180
    FLOAT fHueRed;     // +564 the hue shifts: -10..10
    FLOAT fHueYellow;
    FLOAT fHueGreen;
    FLOAT fHueCyan;
    FLOAT fHueBlue;
    FLOAT fHueMagenta;
    FLOAT fLightness;  // +588
    FLOAT fContrast;   // +592 sent as the second lightness ("LGHT 1")
    FLOAT fSaturation;
    FLOAT fRed;        // +600
    FLOAT fGreen;
    FLOAT fBlue;
    LONG nCustomId;    // +612 0..3
  } ColorAdj;

  struct {
    WORD wTemperature;  // +616 bits 0-3 standard, bits 4-7 white point
    BYTE bReserved618[2];
    LONG dwRedX;        // +620 chromaticities in thousandths
    LONG dwRedY;
    LONG dwGreenX;
    LONG dwGreenY;
    LONG dwBlueX;
    LONG dwBlueY;
    LONG dwGamma;       // +644 tenths, 10..30
  } MonitorSim;

  struct {
    // +648 bit 0 text as black, 1 negative, 2 mirror, 6-9 image optimisation,
    // 10 black graphics, 11-13 pattern scaling, 14-15 CMYK processing.
    WORD wFlags;
  } Graphics;
  BYTE bReserved650[2];
  DWORD dwHalftoneFlags;                          // +652
  PDMAIN_HALFTONE_SCREEN HalftoneScreens[4];      // +656
  DWORD dwMarginShiftCompanion;                   // +672 bits 0-3
  WORD wPdlId;                                    // +676 PDL class of the last set-up
  WORD wColorTableId;                             // +678 colour reproduction table
  WORD wStatusNotify;                             // +680 bit 0
  BYTE bReserved682[2];
  DWORD dwNotifyPort;                             // +684 0 = 9100
  char szNotifyAddress[16];                       // +688
  char szPanelMessage[33];                        // +704
  char szCustomBoxJobName[80];                    // +737
  BYTE bReserved817[3];
  WORD wLockKey;                                  // +820 bit 0
  BYTE bReserved822[2];

  struct {
    double dGutter;   // +824 inches above 0.2, 0..0.80315
    double dGutterY;  // +832
  } Binding;
  BYTE bReserved840[8];
  WORD wPdlOptions;  // +848 bit 0 CIE option, bit 1 job spool print

  struct {
    WORD wUserBoxMode;       // +850 0..3
    WORD wBoxNumber;         // +852
    char szBoxPassword[17];  // +854 stored-password form
  } UserBox;
  BYTE bReserved871[27];
  WORD bNoApplicationName;       // +898 bit 0
  BYTE bIdTrackingLatch;         // +900
  BYTE bIdTrackingUnlocked;      // +901
  WORD wFeedingEdge;             // +902 bits 0-7 edge, 8 available, 9 on, 10-11 orientation, 12-15 sub-edges
  WORD wFeedingEdge2;            // +904
  char szProfileName[32];        // +906
  BYTE bJobNameOverwrite;        // +938
  BYTE bReserved939;

  struct {
    WORD wLevel;  // +940 0..4
  } Trapping;
  BYTE bReserved942[2];
  LONG nWatermarkTextWidth;      // +944
  LONG nWatermarkTextHeight;     // +948
  BYTE bHalfSpeed;               // +952
  BYTE bReserved953;
  WORD wPaperCode;               // +954 999 = locale default
  SHORT QuickPrintControlIds[20];  // +956 0 first = none stored, -1 empty
  BYTE bImageCompression;        // +996
  BYTE bPreview;                 // +997
  WORD wStatusMonitor;           // +998 bits 0-1 mode, 2 undecided
  BYTE bColorLockReleased;       // +1000
  BYTE bKeepDuplex;              // +1001
  WORD wRememberedDuplex;        // +1002 low 14 bits
  WORD wLeanPrintRestoreLevel;   // +1004 bits 0-3
  WORD wSavedPagesPerSheet;      // +1006
  DWORD dwSavedNupBorders;       // +1008
  WORD wSavedNupOrder;           // +1012
  BYTE bReserved1014[2];
  DWORD dwSavedJobRetentionOn;   // +1016
  DWORD dwSavedAltStorageOn;     // +1020
  DWORD dwSavedStorageMode;      // +1024
  BYTE bNo1200Dpi;               // +1028 long paper in use; sizes taken for portrait, no finishing rotation
  BYTE bReserved1029;
  WORD wFullBleed;               // +1030 bit 0 on, bits 1-4 mode

  struct {
    DWORD dwFold;  // +1032
  } Fold;
  WORD wStapleCount;             // +1036
  WORD wThinLine;                // +1038 bits 0-3

  struct {
    WCHAR wszUsernameVqpm[322];   // +1040
    BYTE bPasswordVqpm[130];      // +1684 stored-password form
    BYTE bReserved1814[2];
    DWORD dwPolicyFlags;          // +1816
    WORD wPrintSize;              // +1820
    BYTE bNup;                    // +1822
    BYTE bReserved1823;
    WORD wOutlookPageLimit;       // +1824
    BYTE bReserved1826[2];
    DWORD dwPolicyRestrictions;   // +1828 applied restrictions
    BYTE bReserved1832[4];
    BYTE bPolicyMarkers[7];       // +1836 duplex, LeanPrint, mono, N-up, print size, quick print, Outlook
    BYTE bReserved1843;
    WORD wPolicyPrintSize;        // +1844
    BYTE bPolicyNup;              // +1846
    BYTE bReserved1847;
    WORD wPolicyOutlookCount;     // +1848
    BYTE bReserved1850[2];
  } Vqpm;

  PDMAIN_WIDE_CUSTOM_SIZE WideCustomPaper;      // +1852
  PDMAIN_WIDE_CUSTOM_SIZE WideDestCustomPaper;  // +1932
  WORD wAskJobId;                // +2012 bit 0
  BYTE bReserved2014[6];
  WORD wPrintNotify;             // +2020 bits 0-1 mode (2 undecided), bit 2 job-storage code asked at print time
  BYTE bBarcodeWidthAdjust;      // +2022
  BYTE bReserved2023;
  // The print-policy job accounting of the device context (72 bytes), as
  // the policy escapes carry it.
  struct {
    BYTE bAccounting;              // +2024
    BYTE bReserved2025[7];
    double dValue2032;             // +2032
    double dValue2040;             // +2040
    DWORD dwValue2048;             // +2048
    DWORD dwValue2052;             // +2052
    double dValue2056;             // +2056
    DWORD dwValue2064;             // +2064
    DWORD dwValue2068;             // +2068
    double dValue2072;             // +2072
    CHAR szText[8];                // +2080 text, ended by its NUL or by the field's end
    DWORD dwFlags;                 // +2088 bits 0-1
    BYTE bReserved2092[4];
  } VQPM_Job_Accounting;
  BYTE bProfileItem204[100];     // +2096
  WORD wInsertPages[50];         // +2196 0 ends

  // The index-tab settings (the renderer copies 168 bytes from +2296, which
  // reach past the carbon-copy byte at +2460; the copy is never written back).
  struct {
    CHAR szFaceName[32];    // +2296 tab text font, NUL-terminated (byte 31 kept 0)
    LONG lFontStyle;        // +2328 0 regular, 2 italic, 4 bold, 6 bold italic
    DWORD dwTextColor;      // +2332 COLORREF
    DWORD dwTextColor2;     // +2336 COLORREF of colour choice 8
    BYTE bData2340[64];
    FLOAT fTextShift;       // +2404 shift of all lines after layout, millimetres
    FLOAT fLineSpacing;     // +2408 gap between text lines, millimetres
    SHORT sFontSize;        // +2412 points, 1 to 72
    SHORT sDirection;       // +2414 text direction 1 to 4
    SHORT sAlignment;       // +2416 1 start, 2 centre, 3 end
    SHORT sColorChoice;     // +2418 8 selects the second colour
    FLOAT fFirstOffset;     // +2420 before the first tab, millimetres
    FLOAT fGap;             // +2424 between tabs (may be negative), millimetres
    FLOAT fLastOffset;      // +2428 after the last tab, millimetres
    FLOAT fTabLength;       // +2432 centimetres (written for the preset stocks)
    FLOAT fExtension;       // +2436 tab depth (how far the tab stands out), millimetres
    SHORT sPositions;       // +2440 tab positions of custom stock, 1 to 15
    SHORT sBase;            // +2442 1 Letter-based, 2 A4-based
    FLOAT fTabShift;        // +2444 shift of the document onto the tab, millimetres
    BYTE bDocumentOnTab;    // +2448 non-zero: the document is shifted onto the tab (no tab text built)
    BYTE bData2449[3];
    LONG nPaperKind;        // +2452 tab stock type, 1 to 11
    SHORT sStoredEntries;   // +2456 tab entries stored, 0 to 50
    BYTE bCustomDefined;    // +2458 custom tabs defined
    BYTE bTabInsert;        // +2459 index-tab printing on
  } TabPrintSettings;
  BYTE bCarbonCopy;              // +2460
  BYTE bReserved2461[3];
  PDMAIN_CARBON_COPY CarbonCopies[16];  // +2464
  WORD wCarbonCopySetCount;      // +2656
  BYTE bReserved2658[2];
  WORD wScreenMode;              // +2660 bits 0-3
  WORD wOverPrint;               // +2662
  BYTE bQuietMode;               // +2664
  BYTE bReserved2665[7];
  DWORD dwVqpmLimitFlags;        // +2672
  BYTE bReserved2676[4];
  double dVqpmAmount1;           // +2680
  double dVqpmAmount2;           // +2688
  BYTE bVqpmColorPermissions[6]; // +2696
  BYTE bReserved2702[2];

  struct {
    DWORD dwFlags;       // +2704 bit 0 on
    WORD wPages[100];    // +2708 0 ends
  } ChapterInsert;
  BYTE bBatchCopy;               // +2908
  BYTE bBatchCopyCovers;         // +2909
  BYTE bReserved2910[2];
  DWORD dwBatchSetCount;         // +2912
  WCHAR wszBatchJobName[260];    // +2916
  BYTE BatchCopySet[10][92];     // +3436

  struct {
    char szCustomJobNameEx[260];  // +4356 UTF-8
  } JobNameEx;
  BYTE bUsageConsent[2];         // +4616
  BYTE bRedStamp;                // +4618
  BYTE bReserved4619;
  DWORD dwDualColor;             // +4620 1..6
  BYTE bMediaForced264;          // +4624
  BYTE bMediaForced265;          // +4625
  WORD wEnvelopeWidth;           // +4626 compared with 900 by the envelope register shift
  WORD wEnvelopeLength;          // +4628 compared with 2050 by the envelope register shift
  BYTE bReserved4630[4];
  BYTE bCustomSizesPerUser;      // +4634
  BYTE bProfilesPerUser;         // +4635
  BYTE bListEnhancement;         // +4636
  BYTE bReserved4637;
  WORD wMoirePrevention;         // +4638
  WORD wSuperResolution;         // +4640

  struct {
    WORD wMediaType;  // +4642
    WORD wSource;     // +4644
  } BackCover;
  BYTE bReserved4646[2];
  DWORD dwFold2;                 // +4648 bit 0 bi-fold side, 1 Z-fold, 2 second fold kind (for stapling
                                 // and punching: the second staple mode, with its own size and media columns)
  BYTE bBlackColorEntry;         // +4652 1: palette entry 1 is made black at each page start
  BYTE bViewerViewMode;          // +4653
  BYTE bViewerDuplexRow;         // +4654
  BYTE bReserved4655;
};

#pragma pack(pop)

static_assert(sizeof(PDMAIN) == kPdMainSize);
static_assert(kPdMainSize == kMainBlockSize);
static_assert(kPdMainId == kBlockIdMain);

#define ZV_PDMAIN_AT(field, off) static_assert(offsetof(PDMAIN, field) == (off), #field)
ZV_PDMAIN_AT(header, 0);
ZV_PDMAIN_AT(dwFlags, 16);
ZV_PDMAIN_AT(bOneCopyPageCount, 20);
ZV_PDMAIN_AT(wDestGeometry, 22);
ZV_PDMAIN_AT(wSourceGeometry, 42);
ZV_PDMAIN_AT(wProfileItem35, 62);
ZV_PDMAIN_AT(Duplex.wFlags, 64);
ZV_PDMAIN_AT(Duplex.wDuplex, 66);
ZV_PDMAIN_AT(Booklet.wFlags, 68);
ZV_PDMAIN_AT(dwBookletKeep, 72);
ZV_PDMAIN_AT(dwDeviceCover, 76);
ZV_PDMAIN_AT(wCoverTray, 80);
ZV_PDMAIN_AT(dwBookletCover, 84);
ZV_PDMAIN_AT(dwDeviceInsert, 88);
ZV_PDMAIN_AT(dwDeviceInsertSheets4, 92);
ZV_PDMAIN_AT(dwDeviceInsertSheets7, 96);
ZV_PDMAIN_AT(dwDeviceInsertSheet10, 100);
ZV_PDMAIN_AT(wInsertTray, 104);
ZV_PDMAIN_AT(dwSeparator, 108);
ZV_PDMAIN_AT(wSeparatorTray, 112);
ZV_PDMAIN_AT(Cover.dwFlags, 116);
ZV_PDMAIN_AT(Cover.wMediaType, 120);
ZV_PDMAIN_AT(Cover.wSource, 122);
ZV_PDMAIN_AT(Cover.dwPrintSides, 124);
ZV_PDMAIN_AT(Insert.dwFlags, 128);
ZV_PDMAIN_AT(Insert.dwOldPageList, 132);
ZV_PDMAIN_AT(Insert.wMediaType, 144);
ZV_PDMAIN_AT(Insert.wSource, 146);
ZV_PDMAIN_AT(Interleave.dwFlags, 148);
ZV_PDMAIN_AT(Interleave.wMediaType, 152);
ZV_PDMAIN_AT(Interleave.wSource, 154);
ZV_PDMAIN_AT(JobName.bCustomJobName, 156);
ZV_PDMAIN_AT(JobName.szCustomJobName, 160);
ZV_PDMAIN_AT(dwJobRetention, 240);
ZV_PDMAIN_AT(JobStorage.szBoxSelection, 244);
ZV_PDMAIN_AT(JobStorage.dwAltMode, 252);
ZV_PDMAIN_AT(dwJobProcess, 256);
ZV_PDMAIN_AT(szJobProcessBox, 260);
ZV_PDMAIN_AT(dwTandemFlags, 268);
ZV_PDMAIN_AT(CustomPaper.dwWidth, 272);
ZV_PDMAIN_AT(CustomPaper.dwLength, 276);
ZV_PDMAIN_AT(CustomPaper.wListPosition, 280);
ZV_PDMAIN_AT(CustomPaper.dwUnit, 284);
ZV_PDMAIN_AT(CustomPaper.szName, 288);
ZV_PDMAIN_AT(DestCustomPaper.dwWidth, 320);
ZV_PDMAIN_AT(DestCustomPaper.dwLength, 324);
ZV_PDMAIN_AT(DestCustomPaper.nNumber, 328);
ZV_PDMAIN_AT(DestCustomPaper.dwUnit, 332);
ZV_PDMAIN_AT(DestCustomPaper.szName, 336);
ZV_PDMAIN_AT(Paper.wSourceIdx, 368);
ZV_PDMAIN_AT(Paper.wMediaTypeIdx, 370);
ZV_PDMAIN_AT(Paper.wPaperSizeIdx, 372);
ZV_PDMAIN_AT(Paper.wDestPaperSizeIdx, 376);
ZV_PDMAIN_AT(dwPrintSize, 380);
ZV_PDMAIN_AT(wFitScale, 384);
ZV_PDMAIN_AT(Scale.wScalePercent, 386);
ZV_PDMAIN_AT(bProfileItem67, 392);
ZV_PDMAIN_AT(wDefaultPaper, 400);
ZV_PDMAIN_AT(wMailbox, 402);
ZV_PDMAIN_AT(wOutputBin, 404);
ZV_PDMAIN_AT(wQualityIdx, 406);
ZV_PDMAIN_AT(Color.wColorMode, 408);
ZV_PDMAIN_AT(Color.dwColorCorrection, 412);
ZV_PDMAIN_AT(Color.wInkSimulation, 416);
ZV_PDMAIN_AT(Color.dwMonitorSimulation, 420);
ZV_PDMAIN_AT(Color.wMonitorProfile, 424);
ZV_PDMAIN_AT(Color.wFlags, 428);
ZV_PDMAIN_AT(Staple.wStaple, 430);
ZV_PDMAIN_AT(Punch.wPunch, 432);
ZV_PDMAIN_AT(wCopies, 436);
ZV_PDMAIN_AT(dwPlugInColor, 440);
ZV_PDMAIN_AT(Vmb.dwBoxBits, 444);
ZV_PDMAIN_AT(Vmb.bProfileItem85, 476);
ZV_PDMAIN_AT(Vmb.bListGiven, 477);
ZV_PDMAIN_AT(Barcode.dwFlags, 480);
ZV_PDMAIN_AT(wProfileItem88, 484);
ZV_PDMAIN_AT(sMonoBrightness, 486);
ZV_PDMAIN_AT(sMonoContrast, 488);
ZV_PDMAIN_AT(bProfileItem91, 492);
ZV_PDMAIN_AT(wProfileItem92, 496);
ZV_PDMAIN_AT(Nup.wPagesPerSheet, 500);
ZV_PDMAIN_AT(Nup.wSpacing, 502);
ZV_PDMAIN_AT(Nup.dwFlags, 504);
ZV_PDMAIN_AT(Nup.wOrder, 508);
ZV_PDMAIN_AT(fEffectiveScale, 512);
ZV_PDMAIN_AT(fCenterOffsetX, 516);
ZV_PDMAIN_AT(fCenterOffsetY, 520);
ZV_PDMAIN_AT(dwResolutionIdx, 524);
ZV_PDMAIN_AT(dwResolutionFlags, 528);
ZV_PDMAIN_AT(dwResolution, 532);
ZV_PDMAIN_AT(dwCustomResolution, 536);
ZV_PDMAIN_AT(dwQualityMode, 540);
ZV_PDMAIN_AT(dwProfileItem99, 544);
ZV_PDMAIN_AT(bCustomFast1200, 548);
ZV_PDMAIN_AT(bCustomSmoothing, 549);
ZV_PDMAIN_AT(LeanPrint.bLevel, 550);
ZV_PDMAIN_AT(ColorAdj.dwMode, 552);
ZV_PDMAIN_AT(ColorAdj.nSample, 556);
ZV_PDMAIN_AT(ColorAdj.nHue, 560);
ZV_PDMAIN_AT(ColorAdj.fHueRed, 564);
ZV_PDMAIN_AT(ColorAdj.fHueMagenta, 584);
ZV_PDMAIN_AT(ColorAdj.fLightness, 588);
ZV_PDMAIN_AT(ColorAdj.fContrast, 592);
ZV_PDMAIN_AT(ColorAdj.fSaturation, 596);
ZV_PDMAIN_AT(ColorAdj.fRed, 600);
ZV_PDMAIN_AT(ColorAdj.fGreen, 604);
ZV_PDMAIN_AT(ColorAdj.fBlue, 608);
ZV_PDMAIN_AT(ColorAdj.nCustomId, 612);
ZV_PDMAIN_AT(MonitorSim.wTemperature, 616);
ZV_PDMAIN_AT(MonitorSim.dwRedX, 620);
ZV_PDMAIN_AT(MonitorSim.dwBlueY, 640);
ZV_PDMAIN_AT(MonitorSim.dwGamma, 644);
ZV_PDMAIN_AT(Graphics.wFlags, 648);
ZV_PDMAIN_AT(dwHalftoneFlags, 652);
ZV_PDMAIN_AT(HalftoneScreens, 656);
ZV_PDMAIN_AT(dwMarginShiftCompanion, 672);
ZV_PDMAIN_AT(wPdlId, 676);
ZV_PDMAIN_AT(wColorTableId, 678);
ZV_PDMAIN_AT(wStatusNotify, 680);
ZV_PDMAIN_AT(dwNotifyPort, 684);
ZV_PDMAIN_AT(szNotifyAddress, 688);
ZV_PDMAIN_AT(szPanelMessage, 704);
ZV_PDMAIN_AT(szCustomBoxJobName, 737);
ZV_PDMAIN_AT(wLockKey, 820);
ZV_PDMAIN_AT(Binding.dGutter, 824);
ZV_PDMAIN_AT(Binding.dGutterY, 832);
ZV_PDMAIN_AT(wPdlOptions, 848);
ZV_PDMAIN_AT(UserBox.wUserBoxMode, 850);
ZV_PDMAIN_AT(UserBox.wBoxNumber, 852);
ZV_PDMAIN_AT(UserBox.szBoxPassword, 854);
ZV_PDMAIN_AT(bNoApplicationName, 898);
ZV_PDMAIN_AT(bIdTrackingLatch, 900);
ZV_PDMAIN_AT(bIdTrackingUnlocked, 901);
ZV_PDMAIN_AT(wFeedingEdge, 902);
ZV_PDMAIN_AT(wFeedingEdge2, 904);
ZV_PDMAIN_AT(szProfileName, 906);
ZV_PDMAIN_AT(bJobNameOverwrite, 938);
ZV_PDMAIN_AT(Trapping.wLevel, 940);
ZV_PDMAIN_AT(nWatermarkTextWidth, 944);
ZV_PDMAIN_AT(nWatermarkTextHeight, 948);
ZV_PDMAIN_AT(bHalfSpeed, 952);
ZV_PDMAIN_AT(wPaperCode, 954);
ZV_PDMAIN_AT(QuickPrintControlIds, 956);
ZV_PDMAIN_AT(bImageCompression, 996);
ZV_PDMAIN_AT(bPreview, 997);
ZV_PDMAIN_AT(wStatusMonitor, 998);
ZV_PDMAIN_AT(bColorLockReleased, 1000);
ZV_PDMAIN_AT(bKeepDuplex, 1001);
ZV_PDMAIN_AT(wRememberedDuplex, 1002);
ZV_PDMAIN_AT(wLeanPrintRestoreLevel, 1004);
ZV_PDMAIN_AT(wSavedPagesPerSheet, 1006);
ZV_PDMAIN_AT(dwSavedNupBorders, 1008);
ZV_PDMAIN_AT(wSavedNupOrder, 1012);
ZV_PDMAIN_AT(dwSavedJobRetentionOn, 1016);
ZV_PDMAIN_AT(dwSavedAltStorageOn, 1020);
ZV_PDMAIN_AT(dwSavedStorageMode, 1024);
ZV_PDMAIN_AT(bNo1200Dpi, 1028);
ZV_PDMAIN_AT(wFullBleed, 1030);
ZV_PDMAIN_AT(Fold.dwFold, 1032);
ZV_PDMAIN_AT(wStapleCount, 1036);
ZV_PDMAIN_AT(wThinLine, 1038);
ZV_PDMAIN_AT(Vqpm.wszUsernameVqpm, 1040);
ZV_PDMAIN_AT(Vqpm.bPasswordVqpm, 1684);
ZV_PDMAIN_AT(Vqpm.dwPolicyFlags, 1816);
ZV_PDMAIN_AT(Vqpm.wPrintSize, 1820);
ZV_PDMAIN_AT(Vqpm.bNup, 1822);
ZV_PDMAIN_AT(Vqpm.wOutlookPageLimit, 1824);
ZV_PDMAIN_AT(Vqpm.dwPolicyRestrictions, 1828);
ZV_PDMAIN_AT(Vqpm.bPolicyMarkers, 1836);
ZV_PDMAIN_AT(Vqpm.wPolicyPrintSize, 1844);
ZV_PDMAIN_AT(Vqpm.bPolicyNup, 1846);
ZV_PDMAIN_AT(Vqpm.wPolicyOutlookCount, 1848);
ZV_PDMAIN_AT(WideCustomPaper, 1852);
ZV_PDMAIN_AT(WideCustomPaper.dwFlags, 1864);
ZV_PDMAIN_AT(WideCustomPaper.wszName, 1868);
ZV_PDMAIN_AT(WideDestCustomPaper, 1932);
ZV_PDMAIN_AT(WideDestCustomPaper.dwFlags, 1944);
ZV_PDMAIN_AT(WideDestCustomPaper.wszName, 1948);
ZV_PDMAIN_AT(wAskJobId, 2012);
ZV_PDMAIN_AT(wPrintNotify, 2020);
ZV_PDMAIN_AT(bBarcodeWidthAdjust, 2022);
ZV_PDMAIN_AT(VQPM_Job_Accounting, 2024);
ZV_PDMAIN_AT(VQPM_Job_Accounting.dValue2032, 2032);
ZV_PDMAIN_AT(VQPM_Job_Accounting.dValue2040, 2040);
ZV_PDMAIN_AT(VQPM_Job_Accounting.dwValue2048, 2048);
ZV_PDMAIN_AT(VQPM_Job_Accounting.dwValue2052, 2052);
ZV_PDMAIN_AT(VQPM_Job_Accounting.dValue2056, 2056);
ZV_PDMAIN_AT(VQPM_Job_Accounting.dwValue2064, 2064);
ZV_PDMAIN_AT(VQPM_Job_Accounting.dwValue2068, 2068);
ZV_PDMAIN_AT(VQPM_Job_Accounting.dValue2072, 2072);
ZV_PDMAIN_AT(VQPM_Job_Accounting.szText, 2080);
ZV_PDMAIN_AT(VQPM_Job_Accounting.dwFlags, 2088);
static_assert(sizeof(PDMAIN::VQPM_Job_Accounting) == 72);
ZV_PDMAIN_AT(bProfileItem204, 2096);
ZV_PDMAIN_AT(wInsertPages, 2196);
ZV_PDMAIN_AT(TabPrintSettings, 2296);
ZV_PDMAIN_AT(TabPrintSettings.szFaceName, 2296);
ZV_PDMAIN_AT(TabPrintSettings.lFontStyle, 2328);
ZV_PDMAIN_AT(TabPrintSettings.dwTextColor, 2332);
ZV_PDMAIN_AT(TabPrintSettings.dwTextColor2, 2336);
ZV_PDMAIN_AT(TabPrintSettings.fTextShift, 2404);
ZV_PDMAIN_AT(TabPrintSettings.fLineSpacing, 2408);
ZV_PDMAIN_AT(TabPrintSettings.sFontSize, 2412);
ZV_PDMAIN_AT(TabPrintSettings.sDirection, 2414);
ZV_PDMAIN_AT(TabPrintSettings.sAlignment, 2416);
ZV_PDMAIN_AT(TabPrintSettings.sColorChoice, 2418);
ZV_PDMAIN_AT(TabPrintSettings.fFirstOffset, 2420);
ZV_PDMAIN_AT(TabPrintSettings.fGap, 2424);
ZV_PDMAIN_AT(TabPrintSettings.fLastOffset, 2428);
ZV_PDMAIN_AT(TabPrintSettings.fTabLength, 2432);
ZV_PDMAIN_AT(TabPrintSettings.fExtension, 2436);
ZV_PDMAIN_AT(TabPrintSettings.sPositions, 2440);
ZV_PDMAIN_AT(TabPrintSettings.sBase, 2442);
ZV_PDMAIN_AT(TabPrintSettings.fTabShift, 2444);
ZV_PDMAIN_AT(TabPrintSettings.bDocumentOnTab, 2448);
ZV_PDMAIN_AT(TabPrintSettings.nPaperKind, 2452);
ZV_PDMAIN_AT(TabPrintSettings.sStoredEntries, 2456);
ZV_PDMAIN_AT(TabPrintSettings.bCustomDefined, 2458);
ZV_PDMAIN_AT(TabPrintSettings.bTabInsert, 2459);
ZV_PDMAIN_AT(bCarbonCopy, 2460);
ZV_PDMAIN_AT(CarbonCopies, 2464);
ZV_PDMAIN_AT(wCarbonCopySetCount, 2656);
ZV_PDMAIN_AT(wScreenMode, 2660);
ZV_PDMAIN_AT(wOverPrint, 2662);
ZV_PDMAIN_AT(bQuietMode, 2664);
ZV_PDMAIN_AT(dwVqpmLimitFlags, 2672);
ZV_PDMAIN_AT(dVqpmAmount1, 2680);
ZV_PDMAIN_AT(dVqpmAmount2, 2688);
ZV_PDMAIN_AT(bVqpmColorPermissions, 2696);
ZV_PDMAIN_AT(ChapterInsert.dwFlags, 2704);
ZV_PDMAIN_AT(ChapterInsert.wPages, 2708);
ZV_PDMAIN_AT(bBatchCopy, 2908);
ZV_PDMAIN_AT(bBatchCopyCovers, 2909);
ZV_PDMAIN_AT(dwBatchSetCount, 2912);
ZV_PDMAIN_AT(wszBatchJobName, 2916);
ZV_PDMAIN_AT(BatchCopySet, 3436);
ZV_PDMAIN_AT(JobNameEx.szCustomJobNameEx, 4356);
ZV_PDMAIN_AT(bUsageConsent, 4616);
ZV_PDMAIN_AT(bRedStamp, 4618);
ZV_PDMAIN_AT(dwDualColor, 4620);
ZV_PDMAIN_AT(bMediaForced264, 4624);
ZV_PDMAIN_AT(bMediaForced265, 4625);
ZV_PDMAIN_AT(bCustomSizesPerUser, 4634);
ZV_PDMAIN_AT(bProfilesPerUser, 4635);
ZV_PDMAIN_AT(bListEnhancement, 4636);
ZV_PDMAIN_AT(wMoirePrevention, 4638);
ZV_PDMAIN_AT(wSuperResolution, 4640);
ZV_PDMAIN_AT(BackCover.wMediaType, 4642);
ZV_PDMAIN_AT(BackCover.wSource, 4644);
ZV_PDMAIN_AT(dwFold2, 4648);
ZV_PDMAIN_AT(bViewerViewMode, 4653);
ZV_PDMAIN_AT(bViewerDuplexRow, 4654);
ZV_PDMAIN_AT(wEnvelopeWidth, 4626);
ZV_PDMAIN_AT(wEnvelopeLength, 4628);
ZV_PDMAIN_AT(bBlackColorEntry, 4652);
#undef ZV_PDMAIN_AT

// ---- Bit fields read and written in many places -----------------------------

// dwFlags bits.
inline constexpr DWORD kPdMainFlagCollate = 1u << 7;
inline constexpr DWORD kPdMainFlagPoster = 1u << 28;
inline constexpr DWORD kPdMainFlagEmfSpooling = 1u << 27;
// wStatusMonitor: bits 0-1 the status-monitor setting (1 on).
inline constexpr WORD kPdMainStatusMonitorMask = 0x3;
inline constexpr DWORD kPdMainFlagDeviceFontsOff = 1u << 18;    // TrueType-option rule
inline constexpr DWORD kPdMainFlagTrueTypeRuleDone = 1u << 31;  // the rule was applied
inline constexpr DWORD kPdMainLeanPrintShift = 20;
inline constexpr DWORD kPdMainLeanPrintMask = 0xFu << kPdMainLeanPrintShift;

// LeanPrint level 0..15 (0 off) in dwFlags bits 20-23.
inline BYTE GetLeanPrintLevel(const PDMAIN& pd) {
  return static_cast<BYTE>((pd.dwFlags & kPdMainLeanPrintMask) >> kPdMainLeanPrintShift);
}
inline void SetLeanPrintLevel(PDMAIN& pd, BYTE level) {
  pd.dwFlags = (pd.dwFlags & ~kPdMainLeanPrintMask) | ((DWORD{level} & 0xFu) << kPdMainLeanPrintShift);
}

// Colour mode in Color.wColorMode bits 0-2.
inline WORD GetColorMode(const PDMAIN& pd) { return pd.Color.wColorMode & 0x7u; }
inline void SetColorMode(PDMAIN& pd, WORD mode) {
  pd.Color.wColorMode = static_cast<WORD>((pd.Color.wColorMode & ~0x7u) | (mode & 0x7u));
}

// Pages per sheet in Nup.wPagesPerSheet; 0 (a DEVMODE from outside) counts
// as 1.
inline WORD PagesPerSheetCount(WORD wStored) { return wStored ? wStored : WORD{1}; }
inline WORD PagesPerSheet(const PDMAIN& pd) { return PagesPerSheetCount(pd.Nup.wPagesPerSheet); }

// Duplex mode in Duplex.wDuplex bits 0-13; bits 14-15 are kept.
inline constexpr WORD kPdMainDuplexModeMask = 0x3FFF;
inline WORD GetDuplexMode(const PDMAIN& pd) { return pd.Duplex.wDuplex & kPdMainDuplexModeMask; }
inline void SetDuplexMode(PDMAIN& pd, WORD mode) {
  pd.Duplex.wDuplex =
      static_cast<WORD>((pd.Duplex.wDuplex & ~kPdMainDuplexModeMask) | (mode & kPdMainDuplexModeMask));
}

// The sheet layout a booklet imposes, as the settings interface and the
// Layout tab write it: two pages a sheet, turned, without borders, in the
// booklet's page order, with duplex on (the duplex mode is the caller's).
inline constexpr WORD kPdMainBookletPageOrder = 12;
inline void ApplyBookletSheetLayout(PDMAIN& pd) {
  pd.Nup.wPagesPerSheet = 2;
  pd.Duplex.wFlags |= 1u;
  pd.Nup.dwFlags = (pd.Nup.dwFlags | (1u << 3)) & ~1u;
  pd.Nup.wOrder = kPdMainBookletPageOrder;
}

// Booklet layout in Booklet.wFlags bits 14-15.
inline WORD GetBookletLayout(const PDMAIN& pd) { return static_cast<WORD>(pd.Booklet.wFlags >> 14); }
inline void SetBookletLayout(PDMAIN& pd, WORD layout) {
  pd.Booklet.wFlags = static_cast<WORD>((pd.Booklet.wFlags & 0x3FFFu) | ((layout & 0x3u) << 14));
}

// Status-monitor (wStatusMonitor) and print-notify (wPrintNotify) modes in
// bits 0-1; kPdMainModeUndecided until the printer's settings decide them.
inline constexpr WORD kPdMainModeMask = 0x3;
inline constexpr WORD kPdMainModeUndecided = 2;
