// Option-name tables and the code-to-word mappings.
#include "option_names.h"

#include <utility>

namespace pt {

const char16_t* const kMediaSizeNames[kMediaSizeNameCount] = {
    u"NorthAmericaMonarchEnvelope", u"NorthAmericaNumber10Envelope", u"ISODLEnvelope", u"ISOC5Envelope",
    u"NorthAmericaExecutive", u"NorthAmericaLetter", u"NorthAmericaLegal", u"ISOA4", u"JISB5", u"ISOA3", u"JISB4",
    u"Ledger", u"NorthAmericaTabloid", u"ISOA5", u"ISOA6", u"JISB6", u"NorthAmericaNumber9Envelope",
    u"NorthAmericaPersonalEnvelope", u"ISOC4Envelope", u"JapanHagakiPostcard", u"JapanDoubleHagakiPostcard",
    u"ISOB5Envelope", u"Envelope6", u"Oficio1a", u"Oficio1b", u"Oficio1c", u"Oficio2", u"Oficio2Custom",
    u"A3Wide", u"LedgerWide", u"LedgerFull", u"PRC16K", u"PRC8K", u"Foolscap", u"NorthAmericaStatement",
    u"OtherMetricFolio", u"JapanYou2Envelope", u"JapanYou4Envelope", u"StockForm", u"ISOA4Rotated",
    u"NorthAmericaLetterRotated", u"JISB5Rotated", u"PRC16KRotated", u"A0", u"A1", u"A2", u"B1", u"B2", u"B3",
    u"ISOSRA3", u"JapanChoukei3Envelope", u"JapanYoLong3Envelope", u"KAKUGATA2", u"NAGAGATA3", u"NAGAGATA4",
    u"YOUNAGA3", u"JapanYoukei2Envelope", u"JapanYoukei4Envelope", u"JapanHagakiEnvelope",
    u"JapanOufukuHagakiEnvelope", u"CustomMediaSize", u"CustomPaper",
};

const char16_t* const kMediaTypeNames[kMediaTypeNameCount] = {
    u"AutoSelect", u"Plain",      u"Transparency", u"PrePrinted", u"Label",         u"Bond",      u"Recycled",
    u"Vellum",     u"Rough",      u"Letterhead",   u"Color",      u"PrePunched",    u"EnvelopePlain", u"CardStock",
    u"Coated",     u"SecondSide", u"Thick",        u"FinePaper",  u"Custom1",       u"Custom2",   u"Custom3",
    u"Custom4",    u"Custom5",    u"Custom6",      u"Custom7",    u"Custom8",       u"Unspecified", u"Unknown",
};

const char16_t* const kInputBinNames[kInputBinNameCount] = {
    u"AutoSelect",       u"Manual",           u"Cassette",         u"Cassette2",           u"Cassette3",
    u"Cassette4",        u"Cassette5",        u"Cassette6",        u"Envelope",            u"LargeCapacityTray",
    u"LargeCapacityFeeder", u"BulkFeeder",    u"SideDeck",         u"LargeCapacity1",      u"LargeCapacity2",
    u"LargeCapacity3",   u"UniversalFeeder2", u"UniversalFeeder3", u"UniversalFeeder4",    u"UniversalFeeder5",
    u"Cassette7",        u"LargeCapacity3_Lw513", u"LargeCapacity4", u"LargeCapacity6",    u"LargeCapacity7",
    u"Inserter1",        u"Inserter2",
};

// Entries 0 to 75 are the words of the bin codes of the same number (34 and
// 69 excepted, whose codes select entries 76 and 77); 78 to 89 are the
// numbered mailbox words.
const char16_t* const kOutputBinNames[kOutputBinNameCount] = {
    /* 0 */ u"DestPrinterDefault", u"DestTopTray", u"DestSideTray", u"DestRearTray", u"DestFinisher", u"DestVMB",
    /* 6 */ u"DestDocumentFinisher", u"DestFaceDownTracker", u"DestSorterStacker", u"DestOffsetStacker",
    /* 10 */ u"DestBulkStacker", nullptr, nullptr, nullptr, nullptr, nullptr,
    /* 16 */ u"DestMainTray", u"DestSubTray", u"DestMailbox", u"DestBulkTray", u"DestInnerTray",
    /* 21 */ u"DestJobSeparator", u"DestSideTrayFD", u"DestBulkTrayFU", u"DestBookletStitcher2FU",
    /* 25 */ u"DestBookletStitcher2FD", u"DestMailboxFU", u"DestMailboxFD", u"DestMainMultiFinisherFU",
    /* 29 */ u"DestMainMultiFinisherFD", u"DestSubMultiFinisherFU", u"DestSubMultiFinisherFD",
    /* 32 */ u"DestSimpleFinisherFU", u"DestSimpleFinisherFD", u"DestBookletFolder",
    /* 35 */ u"DestMultiTray1FU", u"DestMultiTray2FU", u"DestMultiTray3FU", u"DestMultiTray4FU", u"DestMultiTray5FU",
    /* 40 */ u"DestMultiTray1FD", u"DestMultiTray2FD", u"DestMultiTray3FD", u"DestMultiTray4FD", u"DestMultiTray5FD",
    /* 45 */ u"DestSideTray2FU", u"DestSideTray2FD", u"DestBulkTrayRk27", u"DestSubMultiFInisherFU2",
    /* 49 */ u"DestMultiTray1FU2", u"DestMultiTray2FU2", u"DestMultiTray3FU2", u"DestMultiTray4FU2",
    /* 53 */ u"DestMultiTray5FU2", u"DestMultiTray1FD2", u"DestMultiTray2FD2", u"DestMultiTray3FD2",
    /* 57 */ u"DestMultiTray4FD2", u"DestMultiTray5FD2", u"DestMainMultiFinisherFD2", u"DestSimpleFinisherFD2",
    /* 61 */ u"DestMailbox2FU", u"DestMailbox2FD", u"DestFinisherQn48FD", u"DestMultiTray1FD3",
    /* 65 */ u"DestMultiTray2FD3", u"DestMultiTray3FD3", u"DestMultiTray4FD3", u"DestMultiTray5FD3",
    /* 69 */ u"DestReverseBookletFolder", u"DestSubTray2FU", u"DestSubTray2FD", u"DestSubTrayFD",
    /* 73 */ u"DestJobSeparator2FD", u"DestFinisherTopFD", u"DestUpperLeftFD",
    /* 76 */ u"DestFoldingTrayTamrel", u"DestFoldingTray",
    /* 78 */ u"DestMailbox2FU2", u"DestMailbox2FU3", u"DestMailbox2FU4", u"DestMailbox2FU5", u"DestMailbox2FU6",
    /* 83 */ u"DestMailbox2FU7", u"DestMailbox2FD2", u"DestMailbox2FD3", u"DestMailbox2FD4", u"DestMailbox2FD5",
    /* 88 */ u"DestMailbox2FD6", u"DestMailbox2FD7",
};

namespace {

struct CodeRow {
  int code;
  int index;
  bool priv;
};

enum MediaSize : int {
  kMonarch = 0, kNo10, kDL, kC5, kExecutive, kLetter, kLegal, kA4, kJISB5, kA3, kJISB4, kLedger, kTabloid, kA5, kA6,
  kJISB6, kNo9, kPersonal, kC4, kHagaki, kDoubleHagaki, kB5Env, kEnvelope6, kOficio1a, kOficio1b, kOficio1c,
  kOficio2, kOficio2Custom, kA3Wide, kLedgerWide, kLedgerFull, kPRC16K, kPRC8K, kFoolscap, kStatement, kFolio,
  kYou2, kYou4, kStockForm, kA4Rotated, kLetterRotated, kJISB5Rotated, kPRC16KRotated, kA0, kA1, kA2, kB1, kB2, kB3,
  kSRA3, kChoukei3, kYoLong3, kKakugata2, kNagagata3, kNagagata4, kYounaga3, kYoukei2, kYoukei4, kHagakiEnv,
  kOufukuHagakiEnv, kCustomMediaSize, kCustomPaper,
};
static_assert(kCustomPaper == 61);

constexpr CodeRow kPaperSizes[] = {
    {1, kLetter, false},          {3, kTabloid, false},        {4, kLedger, true},           {5, kLegal, false},
    {6, kStatement, false},       {7, kExecutive, false},      {8, kA3, false},              {9, kA4, false},
    {11, kA5, false},             {12, kJISB4, false},         {13, kJISB5, false},          {14, kFolio, false},
    {19, kNo9, false},            {20, kNo10, false},          {27, kDL, false},             {28, kC5, false},
    {30, kC4, false},             {31, kYou2, false},          {37, kMonarch, false},        {38, kPersonal, false},
    {43, kHagaki, false},         {71, kKakugata2, true},      {73, kNagagata3, true},       {74, kNagagata4, true},
    {75, kLetterRotated, false},  {77, kA4Rotated, false},     {80, kJISB5Rotated, false},   {82, kDoubleHagaki, false},
    {91, kYou4, false},           {106, kPRC16KRotated, false}, {256, kCustomMediaSize, false}, {257, kA6, false},
    {258, kJISB6, false},         {259, kB5Env, false},        {260, kEnvelope6, true},      {266, kStockForm, true},
    {267, kHagakiEnv, false},     {268, kOufukuHagakiEnv, false}, {279, kYoukei2, false},    {280, kYoukei4, false},
    {281, kOficio2, true},        {283, kA3Wide, true},        {284, kLedgerWide, true},     {285, kLedgerFull, true},
    {286, kPRC8K, true},          {287, kPRC16K, false},       {288, kOficio1a, true},       {289, kOficio1b, true},
    {290, kOficio1c, true},       {291, kOficio2Custom, true}, {292, kFoolscap, true},       {293, kA0, true},
    {294, kA1, true},             {295, kA2, true},            {296, kB1, true},             {297, kB2, true},
    {298, kB3, true},             {299, kSRA3, false},         {300, kChoukei3, false},      {301, kYoLong3, false},
    {540, kYounaga3, true},
};

constexpr CodeRow kMediaTypes[] = {
    {1, 1, false},     {2, 2, false},    {257, 5, false},  {258, 6, true},   {259, 7, true},   {260, 8, true},
    {261, 9, true},    {262, 10, true},  {263, 11, true},  {264, 12, false}, {265, 13, false}, {266, 18, true},
    {267, 19, true},   {268, 20, true},  {269, 21, true},  {270, 22, true},  {271, 23, true},  {272, 24, true},
    {273, 25, true},   {276, 4, false},  {277, 3, true},   {284, 0, false},  {285, 27, true},  {286, 14, true},
    {287, 15, true},   {288, 16, true},  {289, 17, true},  {290, 26, true},
};

enum InputBin : int {
  kAutoSelect = 0, kManual, kCassette, kCassette2, kCassette3, kCassette4, kCassette5, kCassette6, kEnvelope,
  kLCTray, kLCFeeder, kBulkFeeder, kSideDeck, kLC1, kLC2, kLC3, kUF2, kUF3, kUF4, kUF5, kCassette7, kLC3Lw513, kLC4,
  kLC6, kLC7, kInserter1, kInserter2,
};

constexpr CodeRow kPaperSources[] = {
    {1, kCassette, false},   {14, kCassette, false},  {4, kManual, false},       {7, kAutoSelect, false},
    {15, kAutoSelect, false}, {2, kCassette3, true},  {269, kCassette3, true},   {3, kCassette2, true},
    {268, kCassette2, true}, {5, kEnvelope, true},    {11, kLCTray, true},       {257, kCassette4, true},
    {270, kCassette4, true}, {258, kCassette5, true}, {271, kCassette5, true},   {259, kCassette6, true},
    {262, kBulkFeeder, true}, {263, kLCFeeder, true}, {264, kLC1, true},         {265, kLC2, true},
    {266, kLC3, true},       {272, kCassette7, true}, {273, kLC3Lw513, true},    {274, kLC4, true},
    {275, kLC6, true},       {276, kLC7, true},       {279, kInserter1, true},   {280, kInserter2, true},
};

// Models on which source 261 is a fifth cassette: (device class, family).
constexpr std::pair<DWORD, DWORD> kCassette5Models[] = {
    {1, 46}, {2, 39}, {2, 42}, {2, 43}, {2, 44}, {2, 53}, {2, 54}, {2, 55}, {2, 56}, {2, 92}, {2, 93},
    {2, 94}, {2, 95}, {3, 34}, {3, 51}, {3, 52}, {3, 58}, {3, 59}, {3, 61}, {3, 62}, {3, 63}, {3, 64}, {3, 65},
};

struct BinRow {
  int first, last;  // codes
  int index;        // entry of the first code; the others follow
  int kind;
};

constexpr BinRow kOutputBins[] = {
    {0, 3, 0, kBinTray},      {4, 4, 4, kBinFinisher},     {6, 6, 6, kBinFinisher},     {7, 7, 7, kBinStacker},
    {9, 10, 9, kBinStacker},  {16, 17, 16, kBinFinisher},  {18, 18, 18, kBinMailbox},   {19, 20, 19, kBinTray},
    {21, 21, 21, kBinFinisher}, {22, 22, 22, kBinTray},    {23, 23, 23, kBinStacker},   {24, 25, 24, kBinFinisher},
    {26, 27, 26, kBinMailbox}, {28, 33, 28, kBinFinisher}, {34, 34, 76, kBinFinisher},  {35, 44, 35, kBinFinisher},
    {45, 46, 45, kBinTray},   {47, 47, 47, kBinBulk},      {48, 48, 48, kBinFinisher},  {49, 58, 49, kBinFinisher},
    {59, 60, 59, kBinFinisher}, {61, 62, 61, kBinMailbox}, {63, 63, 63, kBinFinisher},  {64, 68, 64, kBinFinisher},
    {69, 69, 77, kBinFinisher}, {70, 72, 70, kBinFinisher}, {73, 73, 73, kBinTray},     {74, 74, 74, kBinFinisher},
    {75, 75, 75, kBinTray},
};

template <size_t N>
const CodeRow* Find(const CodeRow (&rows)[N], int code) {
  for (const CodeRow& r : rows)
    if (r.code == code) return &r;
  return nullptr;
}

void SetFlag(int* p, bool v) {
  if (p) *p = v ? 1 : 0;
}

int PagesPerSheetGrid(const DEVMODEW* pDevMode, const PDMAIN* pMain, bool columns) {
  if (!pDevMode || !pMain) return 1;
  struct Grid {
    WORD pages;
    int cols, rows;  // portrait
  };
  static constexpr Grid kGrids[] = {{2, 2, 1}, {4, 2, 2}, {6, 3, 2}, {8, 4, 2}, {9, 3, 3},
                                    {12, 4, 3}, {16, 4, 4}, {25, 5, 5}};
  const bool portrait = pDevMode->dmOrientation == 1;
  for (const Grid& g : kGrids) {
    if (g.pages != pMain->Nup.wPagesPerSheet) continue;
    // Landscape turns the grid: columns and rows exchange.
    return (columns == portrait) ? g.cols : g.rows;
  }
  return 1;
}

}  // namespace
}  // namespace pt

using namespace pt;

int PaperSizeToMediaSizeIndex(int nPaperSize, int* pbPrivate, LANGID wLang) {
  SetFlag(pbPrivate, false);
  if (const CodeRow* r = Find(kPaperSizes, nPaperSize)) {
    SetFlag(pbPrivate, r->priv);
    return r->index;
  }
  return (wLang == 1033 || wLang == 3084 || wLang == 4105) ? kLetter : kA4;
}

int MediaTypeToMediaTypeIndex(int nMediaType, int* pbPrivate, const ModelHeaderWords& header, BYTE bPdlClass) {
  SetFlag(pbPrivate, false);
  if (const CodeRow* r = Find(kMediaTypes, nMediaType)) {
    SetFlag(pbPrivate, r->priv);
    return r->index;
  }
  static constexpr BYTE kClasses[] = {0, 1, 2, 3, 4, 7, 11, 13};
  if (header.Has(model_header::kUnspecifiedMediaType)) {
    for (BYTE c : kClasses) {
      if (c != bPdlClass) continue;
      SetFlag(pbPrivate, true);
      return 26;  // Unspecified
    }
  }
  return 0;  // AutoSelect
}

int PaperSourceToInputBinIndex(int nSource, int* pbPrivate, int nFallback, const ModelHeaderWords& header) {
  SetFlag(pbPrivate, true);
  const DWORD deviceClass = header.DeviceClass();
  const DWORD family = header.Family();
  if (nSource == 261) {
    for (const auto& [c, f] : kCassette5Models)
      if (c == deviceClass && f == family) return kCassette5;
    return kSideDeck;
  }
  if (const CodeRow* r = Find(kPaperSources, nSource)) {
    SetFlag(pbPrivate, r->priv);
    return r->index;
  }
  SetFlag(pbPrivate, false);
  return nFallback;
}

int OutputBinToOutputBinIndex(int nBin, int* pnKind, int* pbPrivate, int nMailbox) {
  SetFlag(pbPrivate, true);
  for (const BinRow& r : kOutputBins) {
    if (nBin < r.first || nBin > r.last) continue;
    if (pnKind) *pnKind = r.kind;
    if ((nBin == 61 || nBin == 62) && nMailbox >= 1 && nMailbox <= 6)
      return (nBin == 61 ? 78 : 84) + (nMailbox - 1);  // "...2" to "...7"
    return r.index + (nBin - r.first);
  }
  if (pnKind) *pnKind = kBinTray;
  return 0;  // DestPrinterDefault
}

int NupColumnCount(const DEVMODEW* pDevMode, const PDMAIN* pMain) { return PagesPerSheetGrid(pDevMode, pMain, true); }
int NupRowCount(const DEVMODEW* pDevMode, const PDMAIN* pMain) { return PagesPerSheetGrid(pDevMode, pMain, false); }
