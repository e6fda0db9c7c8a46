// CPcl5Writer: what the PCL5c and PCL5e command writers share. PCL5
// escapes with their combined form, HP-GL/2 commands with the ";" rule and
// polyline encoding, a 128-byte command buffer handed to the job at the end
// of every escape sequence, and a cache of the last value sent for every
// cached parameter, so that an unchanged value is not sent again.
//
// Group codes and HP-GL/2 mnemonics travel as 16-bit values, first
// character in the low byte ("&l" is 0x6C26, "PE" is 0x4550).
//
// Nothing written ever passes the buffer: whatever the values, a write
// that would not fit hands what is held to the job first (the bytes of the
// stream stay the same). Reals that are not finite go out as 0 and
// magnitudes beyond 2^31 are clamped; polyline coordinates are clamped so
// that every encoded number stays below 2^30.
//
// One writer per emitter, used on its job's thread only.
#pragma once

#include <cstddef>
#include <map>
#include <vector>

#include "pdl/download_cache.h"
#include "platform/types.h"

class CApiDeviceFonts;
class CApiObjFont;
class CApiPrintJob;
struct FontDescription;

namespace pcl5 {

// Two-character PCL groups.
inline constexpr WORD kGroupAmpL = 0x6C26;   // &l
inline constexpr WORD kGroupAmpA = 0x6126;   // &a
inline constexpr WORD kGroupAmpU = 0x7526;   // &u
inline constexpr WORD kGroupAmpK = 0x6B26;   // &k
inline constexpr WORD kGroupAmpC = 0x6326;   // &c
inline constexpr WORD kGroupAmpT = 0x7426;   // &t
inline constexpr WORD kGroupAmpP = 0x7026;   // &p
inline constexpr WORD kGroupAmpB = 0x6226;   // &b
inline constexpr WORD kGroupParenS = 0x7328;  // (s
inline constexpr WORD kGroupCloseS = 0x7329;  // )s
inline constexpr WORD kGroupParen = 0x0028;   // ( alone
inline constexpr WORD kGroupStarT = 0x742A;  // *t
inline constexpr WORD kGroupStarR = 0x722A;  // *r
inline constexpr WORD kGroupStarB = 0x622A;  // *b
inline constexpr WORD kGroupStarC = 0x632A;  // *c
inline constexpr WORD kGroupStarV = 0x762A;  // *v
inline constexpr WORD kGroupStarL = 0x6C2A;  // *l
inline constexpr WORD kGroupStarP = 0x702A;  // *p
inline constexpr WORD kGroupStarO = 0x6F2A;  // *o

// HP-GL/2 mnemonics.
constexpr WORD Mnemonic(char a, char b) {
  return static_cast<WORD>(static_cast<BYTE>(a) | (static_cast<BYTE>(b) << 8));
}

inline constexpr INT kUnset = static_cast<INT>(0x80000000u);
inline constexpr FLOAT kUnsetReal = -3.4e38f;

// Soft-font ids: 16384 and up, at most 32767.
inline constexpr WORD kFirstSoftFontId = 16384;
inline constexpr WORD kLastSoftFontId = 32767;

struct Point {
  INT x;
  INT y;
};

}  // namespace pcl5

class CPcl5Writer : public CBasePrinter {
 public:
  static constexpr size_t kBufferSize = 128;
  // More than this many bytes held: the next escape or command hands them
  // over first.
  static constexpr size_t kFlushThreshold = 64;
  // Polyline coordinates are kept within +-kMaxPeCoordinate so that their
  // differences stay below 2^30.
  static constexpr INT kMaxPeCoordinate = (1 << 29) - 1;
  static constexpr INT kMaxPeNumber = (1 << 30) - 1;

  explicit CPcl5Writer(CApiPrintJob* pJob = nullptr);
  ~CPcl5Writer() override;

  // --- escapes and buffer ----------------------------------------------
  // The buffer to the job; false when the job did not take it.
  bool FlushBuffer();
  void WriteEscapePrefix(WORD wGroup);
  void BeginEscape(WORD wGroup);
  INT FlushTerminator();
  // A parameterised escape: BeginEscape, the value, the terminator pending.
  void Escape(WORD wGroup, INT nValue, char chTerm);
  void EscapeReal(WORD wGroup, FLOAT fValue, char chTerm);
  void EscapeNoValue(WORD wGroup, char chTerm);
  // Bytes straight into the buffer (no escape protocol).
  void Put(const void* p, size_t cb);
  void PutText(const char* psz);
  size_t Buffered() const { return static_cast<size_t>(m_pBufPos - m_abBuf); }
  // Bytes to the job outside the buffer, after the pending terminator and
  // the buffer; false when the job did not take them.
  bool WriteDirect(const void* p, DWORD cb);
  // Hands bytes to the job: false when the job did not take them. From the
  // first write the job refused on the writer hands it nothing more: the
  // job's output is incomplete, and the job reports why.
  bool WriteToJob(const void* p, DWORD cb);
  bool OutputFailed() const { return m_bOutputFailed; }

  // --- contexts ----------------------------------------------------------
  void EnterHpglMode();
  void LeaveHpglMode();
  INT EndHpglCommand();
  bool InHpglMode() const { return m_bHpglMode != 0; }
  BYTE HpglState() const { return m_nHpglState; }
  char PendingTerminator() const { return m_chPendingTerm; }

  // --- caches ------------------------------------------------------------
  void ResetAllCaches();
  void ResetJobCaches();
  virtual void ResetStateCaches();
  WORD GetPatternId(WORD wPatternNumber);

  // --- what each module's writer does its own way ------------------------
  // The current pattern number as the fill of type bType.
  virtual INT SelectFillPattern(BYTE bType) = 0;
  // ESC*c#P: the rectangle at the cursor in pattern type bType.
  virtual INT FillRectangle(BYTE bType) = 0;
  virtual INT EndRasterGraphics() = 0;
  virtual INT SetPenWidth(FLOAT fWidth, BYTE bPen) = 0;

  // --- the font callbacks of the download caches -------------------------
  bool CompareFont(CDownloadFont* pEntry, DWORD dwHash, CApiObjFont* pFont) override;
  void RemoveFont(CDownloadFont* pEntry) override;
  DWORD HashFont(CApiObjFont* pFont) override;
  // The entry's soft-font id within 16384-32767; an id of a font the cache
  // no longer holds is given again. 0 without an entry or a free id.
  WORD GetSoftFontId(const CDownloadFont* pEntry);
  // ESC*c<id>d2F: the printer deletes the entry's soft font; its id is free.
  INT DeleteSoftFont(const CDownloadFont* pEntry);

  // --- soft fonts and font selection (pcl5_fonts.cpp) --------------------
  // Every operation given a font the cache holds no entry for (no
  // description, no memory) writes nothing and returns 0.
  // Marks the font for a bitmap (true) or an outline soft font.
  INT SetFontDownloadFormat(CApiObjFont* pFont, bool bBitmap);
  INT ReserveDownloadMemory(DWORD cbBytes);
  // ESC*c<id>D ESC)s<size>W; 2 (nothing written) when the font is in the
  // printer already or resident. The header bytes follow by SendFontData.
  INT BeginFontHeader(CApiObjFont* pFont, DWORD cbHeader);
  INT SendFontData(DWORD cbBytes, const BYTE* pBytes);
  INT EndFontHeader();
  // ESC*c<id>d<id>X: the soft font is the download target and primary font.
  INT BeginCharDownload(CApiObjFont* pFont);
  // The codes of the zero-terminated list not yet sent, each once, in
  // place; their count.
  INT FilterNewChars(CApiObjFont* pFont, WORD* pCodes);
  // The same into pOut (room for the count and a zero); nCount <= 0: up to
  // the zero code. pPositions (optional) receive each kept code's index.
  INT CollectNewChars(CApiObjFont* pFont, const WORD* pCodes, INT nCount, WORD* pOut, INT* pPositions);
  INT IsCharDownloaded(WORD wGlyph);
  // ESC*c<code>E ESC(s<count>W and the bytes. Glyph 65535: a character
  // addressed by glyph index, code 65535, no code assigned.
  INT DownloadChar(WORD wGlyph, WORD cbBytes, const BYTE* pBytes, bool bContinuation);
  INT EndCharDownload();
  INT EndFontText(CApiObjFont* pFont);
  // The font for the following text; 2 when nothing had to be written.
  INT SelectTextFont(CApiObjFont* pFont, WORD wHeight, INT nSymbolSet, WORD wStyle, WORD wStrokeWeight);
  // The entry's number in decimal (without the id offset); its length.
  static INT FormatFontNumber(char* pszOut, size_t cbOut, const CDownloadFont* pEntry);

  // --- text strings (pcl5_text.cpp) --------------------------------------
  // The run at the current position: raw bytes, or one HP-GL/2 label for
  // rotated text in a resident font.
  INT SendTextString(WORD wCount, const WORD* pCodes);
  // One character at a time, each at its position (the first one reached
  // already).
  INT SendTextChars(WORD wCount, const WORD* pCodes, const pcl5::Point* pPositions);
  // Wide characters in the OEM code page.
  INT SendOemText(WORD wCount, LPCWSTR pszText);
  INT IgnoreText(WORD, const WORD*) { return 1; }
  // Whether the current font's text goes out as labels.
  bool UsesLabels(bool bPerChar);
  // One character's text bytes; one holding ESC as transparent print data.
  void WriteTextBytes(const BYTE* p, size_t n);

  // --- HP-GL/2 command writer --------------------------------------------
  void BeginHpglCommand(WORD wMnemonic);
  void WriteHpglMnemonic(WORD wMnemonic);
  void WriteHpglByteArg(BYTE b);
  void WriteHpglUShortArg(WORD w);
  void WriteHpglIntArg(INT n);
  void WriteHpglReal(FLOAT f);
  void SendHpglByte(WORD wMn, BYTE a);
  void SendHpglByteRealByte(WORD wMn, BYTE a, FLOAT b, BYTE c);
  void SendHpglS(WORD wMn, SHORT a);
  void SendHpgl2S(WORD wMn, SHORT a, SHORT b);
  void SendHpglU(WORD wMn, WORD a);
  void SendHpgl2U(WORD wMn, WORD a, WORD b);
  void SendHpgl3U(WORD wMn, WORD a, WORD b, WORD c);
  void SendHpgl4U(WORD wMn, WORD a, WORD b, WORD c, WORD d);
  void SendHpgl5U(WORD wMn, WORD a, WORD b, WORD c, WORD d, WORD e);
  void SendHpglURealReal(WORD wMn, WORD a, FLOAT b, FLOAT c);
  void SendHpglInt(WORD wMn, INT a);
  void SendHpgl2(WORD wMn, INT a, INT b);
  void SendHpgl3(WORD wMn, INT a, INT b, INT c);
  void SendHpgl4(WORD wMn, INT a, INT b, INT c, INT d);
  void SendHpglIntRealReal(WORD wMn, INT a, FLOAT b, FLOAT c);
  void SendHpglRealByte(WORD wMn, FLOAT a, BYTE b);
  void SendHpgl3Real(WORD wMn, FLOAT a, FLOAT b, FLOAT c);
  void SendHpgl6Real(WORD wMn, const FLOAT* pf);
  void WriteHpglIntList(WORD wCount, const INT* pValues);
  void WriteHpglRealList(WORD wCount, const FLOAT* pValues);
  void WriteHpglPointList(WORD wCount, const pcl5::Point* pPoints);

  void WritePeNumber(INT nValue);
  void EncodePolylineRelative(WORD wCount, const pcl5::Point* pPoints, bool bPenUp);
  void EncodePolylinePoints(WORD wCount, const pcl5::Point* pPoints, bool bPenUp);
  INT PolylineTo(WORD wCount, const pcl5::Point* pPoints);
  INT PolylineRelative(WORD wCount, const pcl5::Point* pPoints);
  void PenMoveThrough(WORD wCount, const pcl5::Point* pPoints, bool bPenUp);
  INT PenDownTo(WORD wCount, const pcl5::Point* pPoints);
  INT PenUpTo(WORD wCount, const pcl5::Point* pPoints);

  INT SetPenWidthUnit(BYTE bUnit);
  INT SelectPen(BYTE bPen);
  INT SetUserLineType(BYTE bIndex, WORD wCount, const FLOAT* pGaps);
  INT SetFillType(BYTE bType, WORD wOption1, WORD wOption2);
  INT SetScreenedVectors(BYTE bType, DWORD dwOption);
  INT SetInputWindow(INT x1, INT y1, INT x2, INT y2);
  INT ResetInputWindow();
  INT SetAnchorCorner(INT x, INT y);
  INT BezierRelative(WORD wCount, const pcl5::Point* pPoints);
  INT BezierAbsolute(WORD wCount, const pcl5::Point* pPoints);
  INT FillRectAbsolute(INT x, INT y);
  INT FillRectRelative(INT dx, INT dy);
  INT InitializeHpgl();
  INT SetInputP1P2(INT x1, INT y1);
  INT SetInputP1P2(INT x1, INT y1, INT x2, INT y2);
  INT SetInputRelativeP1P2(INT a, INT b);
  INT SetInputRelativeP1P2(INT a, INT b, INT c, INT d);
  INT SetScale(FLOAT a, FLOAT b, FLOAT c, FLOAT d, BYTE bType);
  INT SetMergeControl(SHORT nRop);
  INT SetTransparencyMode(SHORT nMode);
  // DT and the terminator byte: the label terminator in force. Written only
  // when it differs from the one the printer has; after IN (and ESC E) that
  // is ETX (3) again.
  INT SetLabelTerminator(BYTE bTerm);
  BYTE LabelTerminator() const { return m_bLabelTerm; }
  static constexpr BYTE kDefaultLabelTerminator = 3;

  // --- page, cursor and raster state commands ----------------------------
  INT SetCopies(WORD n);
  INT SetDuplex(BYTE n);
  INT SetLeftOffset(INT n);
  INT SetTopOffset(INT n);
  INT SetPageSide(BYTE n);
  INT SetOutputBin(BYTE n);
  INT SetUnitsPerInch(WORD n);
  INT SetMediaType(BYTE n);
  INT SetPaperSource(BYTE n);
  INT SetPageSize(BYTE n);
  INT SetOrientation(BYTE n);
  INT SetPrintDirection(WORD n);
  INT SetTopMargin(WORD n);
  INT SetTextLength(WORD n);
  INT SetLeftMargin(WORD n);
  INT SetRightMargin(WORD n);
  INT SetHmi(INT n);
  INT SetVmi(INT n);
  INT SetSpacing(BYTE n);
  INT SetHeight(FLOAT f);
  INT SetPitch(FLOAT f);
  INT SetTypeface(WORD n);
  INT SetTextPath(SHORT n);
  INT SetRasterResolution(WORD n);
  INT SetRasterPresentation(BYTE n);
  INT SetCompressionMethod(BYTE n);
  INT SetRasterHeight(INT n);
  INT SetRasterWidth(INT n);
  INT SetDestRasterHeight(INT n);
  INT SetDestRasterWidth(INT n);
  INT SetScaleAlgorithm(BYTE n);
  INT SetSourceTransparency(BYTE n);
  INT SetPatternTransparency(BYTE n);
  INT SetLogicalOperation(BYTE n);
  INT SetRectWidth(INT n);
  INT SetRectHeight(INT n);
  INT SetPatternReference(BYTE n);
  INT SetPlotWidth(INT n);
  INT SetPlotHeight(INT n);
  INT SetPictureFrameWidth(INT n);
  INT SetPictureFrameHeight(INT n);
  INT SetPixelPlacement(BYTE n);

  INT StartRasterGraphics(BYTE bMode);
  INT SetRasterYOffset(INT nOffset);
  INT TransferRasterData(WORD wCount, const BYTE* pBytes);
  INT SetTextParsingMethod(const FontDescription* pDesc);
  INT SetPictureFrameAnchor();

  INT ResetPrinter();
  INT SetCursorPosition(INT x, INT y);
  INT SelectSymbolSet(WORD wId);
  INT SetPatternNumber(WORD wNumber);
  INT SelectCachedPattern(WORD wNumber);

  INT Circle(WORD wRadius);
  INT FillWedge(WORD wRadius, FLOAT fStart, FLOAT fSweep);
  INT EdgeWedge(WORD wRadius, FLOAT fStart, FLOAT fSweep);
  INT ArcAbsolute(INT x, INT y, FLOAT fSweep);
  INT FillPolygon(BYTE bMethod);
  INT EdgePolygon();
  INT SetPolygonMode(BYTE bType);
  INT SetLineType(BYTE bType, FLOAT fLength, BYTE bMode);
  INT SendLineAttributes(BYTE bEnd, BYTE bJoin, WORD wMiterLimit);

  // --- cache words (read by the emitter and by tests) --------------------
  pcl5::Point m_ptCurrent{pcl5::kUnset, pcl5::kUnset};
  // Raster graphics started and not yet ended (an end with none open
  // leaves the printer as it was).
  bool m_bRasterOpen = false;
  pcl5::Point m_ptPolygonStart{pcl5::kUnset, pcl5::kUnset};
  INT m_bPenDown = 0;
  INT m_bRelativeInput = 0;
  INT m_bPolygonMode = 0;
  INT m_bSavedPenDown = 0;

  INT m_nCopies = pcl5::kUnset;
  INT m_nDuplex = pcl5::kUnset;
  INT m_nLeftOffset = pcl5::kUnset;
  INT m_nTopOffset = pcl5::kUnset;
  INT m_nPageSide = pcl5::kUnset;
  INT m_nOutputBin = pcl5::kUnset;
  INT m_nUnitsPerInch = pcl5::kUnset;
  INT m_nMediaType = pcl5::kUnset;
  INT m_nPaperSource = pcl5::kUnset;
  INT m_nPageSize = pcl5::kUnset;
  INT m_nOrientation = pcl5::kUnset;
  INT m_nPrintDirection = pcl5::kUnset;
  INT m_nTopMargin = pcl5::kUnset;
  INT m_nTextLength = pcl5::kUnset;
  INT m_nLeftMargin = pcl5::kUnset;
  INT m_nRightMargin = pcl5::kUnset;
  INT m_nHmi = pcl5::kUnset;
  INT m_nVmi = pcl5::kUnset;
  INT m_nSpacing = pcl5::kUnset;
  FLOAT m_fHeight = pcl5::kUnsetReal;
  FLOAT m_fPitch = pcl5::kUnsetReal;
  INT m_nStyle = pcl5::kUnset;
  INT m_nStrokeWeight = pcl5::kUnset;
  INT m_nTypeface = pcl5::kUnset;
  INT m_nEscapement = pcl5::kUnset;
  INT m_nTextPath = pcl5::kUnset;
  INT m_nRasterResolution = pcl5::kUnset;
  INT m_nRasterPresentation = pcl5::kUnset;
  INT m_nCompression = pcl5::kUnset;
  INT m_nRasterHeight = pcl5::kUnset;
  INT m_nRasterWidth = pcl5::kUnset;
  INT m_nDestHeight = pcl5::kUnset;
  INT m_nDestWidth = pcl5::kUnset;
  INT m_nScaleAlgorithm = pcl5::kUnset;
  INT m_nPatternType = pcl5::kUnset;
  INT m_nSourceTransparency = pcl5::kUnset;
  INT m_nPatternTransparency = pcl5::kUnset;
  INT m_nLogicalOperation = pcl5::kUnset;
  INT m_nRectWidth = pcl5::kUnset;
  INT m_nRectHeight = pcl5::kUnset;
  INT m_nPatternNumber = pcl5::kUnset;
  INT m_nPatternId = pcl5::kUnset;
  INT m_nPatternReference = pcl5::kUnset;
  INT m_nPlotWidth = pcl5::kUnset;
  INT m_nPlotHeight = pcl5::kUnset;
  INT m_nFrameWidth = pcl5::kUnset;
  INT m_nFrameHeight = pcl5::kUnset;
  INT m_nPixelPlacement = pcl5::kUnset;
  INT m_nLineType = 9;
  FLOAT m_fPatternLength = 4.0f;
  INT m_nLineTypeMode = 0;
  INT m_nLineEnd = 1;
  INT m_nLineJoin = 1;
  INT m_nMiterLimit = 5;
  // HP-GL/2 state caches.
  INT m_nPenWidthUnit = 0;
  INT m_nPen = pcl5::kUnset;
  INT m_nFillType = 1;
  INT m_nFillOption1 = pcl5::kUnset;
  INT m_nFillOption2 = pcl5::kUnset;
  INT m_nScreenType = 0;
  INT m_nScreenOption = pcl5::kUnset;
  INT m_anInputWindow[4] = {pcl5::kUnset, pcl5::kUnset, pcl5::kUnset, pcl5::kUnset};
  INT m_anAnchorCorner[2] = {pcl5::kUnset, pcl5::kUnset};
  INT m_anInputP1P2[4] = {pcl5::kUnset, pcl5::kUnset, pcl5::kUnset, pcl5::kUnset};
  INT m_nTransparencyMode = pcl5::kUnset;
  // Page set-up keys of the emitter.
  INT m_nKeyPaper = pcl5::kUnset;
  INT m_nKeyOrientation = pcl5::kUnset;
  INT m_nKeySource = pcl5::kUnset;
  INT m_nKeyMedia = pcl5::kUnset;
  INT m_nKeyPageFlag = pcl5::kUnset;

 protected:
  // The printer's device-font tables (tests give their own).
  virtual CApiDeviceFonts* DeviceFonts();
  // The DEVMODE's TrueType option, 0 without one.
  SHORT TrueTypeOption();
  // The value cache rule: true when the escape is to be written.
  static bool Update(INT& word, INT value) {
    if (word == value) return false;
    word = value;
    return value != pcl5::kUnset;
  }
  static bool UpdateReal(FLOAT& word, FLOAT value);
  // Run after ESC "%1A" has been written.
  virtual void OnLeftHpglMode() {}
  // Run after ESC "%1B" has been written.
  virtual void OnEnteredHpglMode() {}
  // Where the two writers' font selection differs.
  struct FontRules {
    bool bPitchFloor = true;        // a fixed font's pitch is at least 1
    bool bFixedLabelPitch = true;   // a fixed font's label font is given by its pitch
    bool bItalicPosture = false;    // the italic bit (6) gives posture 1 as well
    bool bWeightBold = false;       // a weight above 400 gives stroke weight 3 as well
  };
  virtual FontRules TextFontRules() const { return {}; }
  // Before the first label of a run written one character at a time.
  virtual void BeforeCharLabels() {}
  // Whether a form feed of a single-byte font goes out as a space when the
  // run is written one character at a time.
  virtual bool SpacesFormFeeds() const { return false; }
  // The page end common to both writers: the comment lines (the paper-size
  // line when bPaperLine), the form feed and the position forgotten; the
  // raster mark first when bRasterMark.
  void WritePageEnd(bool bRasterMark, bool bPaperLine, bool bPageLine, INT nFirst, INT nSecond, LPCSTR pszName);
  // Whether bit 0 of the model-header word at 214 asks for the paper-size line.
  bool ModelWantsPaperSizeLine() const;
  void PutInt(long long n);
  void PutUnsigned(unsigned long long n);
  void PutRealText(FLOAT f);
  // The separator before the next argument of the open command.
  void ArgSeparator();
  void RecordPolygonStart(INT x, INT y);
  // Pattern entries: the data bytes of the chunks hashed in, whether two
  // entries hold the same chunks, the first chunk's bytes.
  static DWORD HashPatternChunks(DWORD h, const CDownloadPattern* pEntry);
  static bool SamePatternChunks(const CDownloadPattern* a, const CDownloadPattern* b);
  static size_t FirstChunkBytes(const CDownloadPattern* pEntry, const BYTE** ppData);
  // 16-bit header fields of the cache header, at byte offsets.
  static WORD HeaderWord(const CDownloadPattern* pEntry, size_t at);
  // ESC*c<count>W with the pattern header and the data; false (nothing
  // written) when they do not fit the 16-bit count.
  bool SendPatternDefinition(const BYTE* pHeader, size_t cbHeader, const BYTE* pData, size_t cbData);

 private:
  static pcl5::Point ClampPe(pcl5::Point p);
  static INT SaturatingAdd(INT a, INT b);

  BYTE m_abBuf[kBufferSize] = {};
  BYTE* m_pBufPos = m_abBuf;
  bool m_bOutputFailed = false;
  char m_chPendingTerm = 0;
  WORD m_wPendingGroup = 0;
  BYTE m_nHpglState = 0;
  BYTE m_bHpglMode = 0;
  BYTE m_bPendingPE = 0;
  // The DT terminator the printer has.
  BYTE m_bLabelTerm = kDefaultLabelTerminator;
  // Soft-font ids handed out, by the cache entry's dwId.
  std::map<DWORD, WORD> m_softFontIds;
  std::vector<bool> m_softFontIdUsed;
};

// Real-number text of a command: the whole number when the value is whole,
// else six decimals; not finite 0, beyond 2^31 clamped. Returns the length.
size_t FormatPcl5Real(FLOAT f, char (&sz)[32]);
