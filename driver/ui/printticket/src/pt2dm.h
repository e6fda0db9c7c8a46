// PrintTicket to DEVMODE: copies the input DEVMODE, restores the driver's
// own DEVMODE snapshot from the ticket (once it has passed the checks any
// DEVMODE gets), hands every top-level Feature, ParameterInit and Property
// of the ticket to its reader (each name at most once, by the scope rules of
// the dispatch tables below), lets the constraint checker correct the result
// and completes the paper dimensions of Letter and A4.
//
// A reader takes the ticket's XML helper, the element that selected it and
// the DEVMODE being built, and answers 0 on success, 1 when the element, the
// DEVMODE or the cached pdMain is missing (or there is nothing to read), or
// the status of the failing XML step. The dispatchers look at a reader's
// result only for first-success and copies rows and the snapshot step.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "framework/modeldata/record.h"
#include "framework/pjl_text.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "platform/com.h"
#include "platform/devmode.h"
#include "platform/oleauto.h"
#include "platform/types.h"
#include "platform/xml.h"
#include "pt_schema.h"

class CApiPrinterData;
class CDMConstraint;
class ZvPTXMLHandler;

class IZvPT2DM {
 public:
  using Reader = HRESULT (IZvPT2DM::*)(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  // The readers shared by several names, told apart by an index.
  using IndexedReader = HRESULT (IZvPT2DM::*)(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode,
                                              int index);

  // How a dispatch row is applied.
  enum class Rule : uint8_t {
    Once,             // the name once per conversion
    Ranked,           // a family at several scopes: a wider scope level wins
    FirstSuccess,     // two names, one reader: open until a reader answers 0
    Copies,           // the three copies parameters (job over document over page)
    CoverBackSource,  // ranked; the reader depends on the model class
  };

  // The families of the scope record, one byte each.
  enum ScopeFamily : uint8_t {
    kScopeCollate = 0,
    kScopeDuplex,
    kScopeInputBin,
    kScopeOutputBin,
    kScopeNUp,
    kScopeStaple,
    kScopeHolePunch,
    kScopeBinding,
    kScopeCopies,
    kScopeCoverBack,
    kScopeCoverFront,
    kScopePatternScaling,
    kScopeCoverBackSource,
    kScopeCoverFrontSource,
    kScopeFamilyCount,  // 14
    kScopeNone = 0xFF,
  };
  // The scope byte of a family closed for good (first-success rows).
  static constexpr uint8_t kScopeClosed = 8;
  // The copies byte: one flag per scope.
  static constexpr uint8_t kCopiesJob = 1, kCopiesDocument = 2, kCopiesPage = 4;

  // One name of a dispatch table. Every name has its own done flag, except
  // that a Feature and a ParameterInit of the same private name (the screen
  // and overprint modes) share one: the setting is applied once.
  struct DispatchRow {
    const char16_t* pszName;
    Rule rule;
    uint8_t family;         // ScopeFamily, kScopeNone for Once rows
    Reader pfnReader;       // null when the row's reader is indexed
    IndexedReader pfnIndexed;
    int8_t index;           // the index handed to pfnIndexed
    uint16_t wFlag;         // the done flag
  };
  struct DispatchTable {
    pt::Ns ns;
    const DispatchRow* pRows;
    size_t cRows;
  };
  // The four tables: Features and ParameterInits, keywords and private.
  static const DispatchTable kKeywordFeatures;
  static const DispatchTable kPrivateFeatures;
  static const DispatchTable kKeywordParameters;
  static const DispatchTable kPrivateParameters;
  // The row of a name (namespace as a role), null when no table lists it.
  static const DispatchRow* FindRow(bool bParameter, pt::Ns ns, const WCHAR* pszName);

  static constexpr size_t kFlagWords = 16;

  // The driver's DEVMODE snapshot: the private ParameterInit that carries
  // the whole DEVMODE as base64 text.
  static constexpr const char16_t* kSnapshotName = u"PageDevmodeSnapshot";
  static constexpr const char16_t* kSnapshotXPath = u"psf:ParameterInit[@name='ns0000:PageDevmodeSnapshot']";

  explicit IZvPT2DM(CApiPrinterData* pPrinterData);
  IZvPT2DM(const IZvPT2DM&) = delete;
  IZvPT2DM& operator=(const IZvPT2DM&) = delete;
  virtual ~IZvPT2DM();

  // ---- The conversion --------------------------------------------------------
  // The argument order is the provider's. With *ppDevModeOut null the output
  // is a fresh GlobalAlloc block of dmSize + dmDriverExtra bytes; the caller
  // owns it either way. The input is taken as dmSize + dmDriverExtra bytes
  // (cbDevModeIn is only tested for being non-zero; the provider checks the
  // input against its size before the call).
  HRESULT PrintTicketToDevMode(IXMLDOMDocument2* pTicket, ULONG cbDevModeIn, DEVMODEW* pDevModeIn,
                               ULONG* pcbDevModeOut, DEVMODEW** ppDevModeOut);

  HRESULT ApplyFeature(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ApplyParameterInit(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ApplyProperty(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ApplyConstraints(DEVMODEW* pDevMode);
  // The last step: dimensions of Letter and A4 that the DEVMODE names as
  // set but leaves 0.
  static void CompletePaperDimensions(DEVMODEW* pDevMode);

  // ---- Reader rules ------------------------------------------------------------
  void ResetReadFlags();
  static uint8_t GetScopeLevel(const WCHAR* pszName);
  HRESULT ReadOnOffOption(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DWORD* pValue);
  HRESULT ReadDevmodeSnapshot(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadCopies(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);

  // The shared value reader: the text of the element's first psf:Value, cut
  // to cchBuffer - 1 characters (empty for an element without child nodes;
  // 1 for child nodes without a psf:Value).
  HRESULT ReadValueText(ZvPTXMLHandler* pXml, IXMLDOMNode* pElement, WCHAR* pszBuffer, size_t cchBuffer);
  // A real number as the texts of tickets write it: leading white space, an
  // optional sign, digits with a fraction and an exponent; the longest such
  // prefix counts, a text without one gives 0. False when the text holds no
  // finite number (an overflowing exponent, "nan").
  static bool ParseReal(const WCHAR* pszText, double* pValue);
  // A decimal integer: white space, sign, digits; 0 without digits; false
  // when it leaves the 64-bit range.
  static bool ParseInteger(const WCHAR* pszText, int64_t* pValue);
  // A real truncated toward zero into T, false (nothing stored) when it is
  // not a number or lies outside T.
  template <typename T>
  static bool TruncateTo(double value, T* pOut) {
    if (!(value == value)) return false;  // NaN
    const double t = std::trunc(value);
    // Compare before narrowing: the bounds of T as doubles, the upper one
    // exclusive (max + 1 is a power of two, exact as a double).
    const double lo = static_cast<double>(std::numeric_limits<T>::min());
    const double hiExcl = static_cast<double>(std::numeric_limits<T>::max()) + 1.0;
    if (!(t >= lo) || !(t < hiExcl)) return false;
    *pOut = static_cast<T>(t);
    return true;
  }
  // The value of the element read as a real into cchBuffer characters and
  // truncated into T: 0 with *pOut set, the reading status, or 0 with
  // *pbReadable false (and *pOut untouched) for a number outside T.
  template <typename T>
  HRESULT ReadTruncatedValue(ZvPTXMLHandler* pXml, IXMLDOMNode* pElement, size_t cchBuffer, T* pOut,
                             bool* pbReadable);

  // ---- Helpers of the readers ---------------------------------------------------
  bool IsSourceAvailable(WORD wSource);
  WORD FindMediaTypeIndex(DWORD dwMediaType);
  WORD FindSourceIndex(WORD wSource);
  void ResetColorForMonochrome();
  HRESULT EnsurePageMediaSize(ZvPTXMLHandler* pXml, DEVMODEW* pDevMode);
  // Reads the watermark's text size, text, face name and style (in this
  // order) from the ticket unless they were read in this conversion, and
  // marks them read: 0 when all four are read, 1 when one is missing or its
  // reader fails.
  HRESULT EnsureWatermarkTextParameters(ZvPTXMLHandler* pXml, DEVMODEW* pDevMode);
  // The custom width and height of a PageMediaSize option in microns.
  HRESULT ReadCustomMediaSize(ZvPTXMLHandler* pXml, IXMLDOMElement* pOption, LONG* pWidth, LONG* pHeight);

  // ---- Feature readers, keywords namespace --------------------------------------
  HRESULT ReadCollate(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadOutputColor(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadDuplex(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadRenderingIntent(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadColorManagement(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadInputBin(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadMediaType(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadOrientation(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadMediaSize(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadResolution(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadScaling(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadTrueTypeFontMode(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadOutputBin(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadNUp(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadPageOrder(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadStaple(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadHolePunch(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadMirrorImage(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadNegativeImage(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadPoster(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadWatermark(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadBinding(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadBackCover(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadFrontCover(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadOutputOptimization(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  // Nested Features of N-up (run by ReadNUp).
  HRESULT ReadPresentationDirection(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadBorderStyle(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  // The nested Feature "PrintOnCover" of the watermark (run by ReadWatermark).
  HRESULT ReadPrintOnCover(ZvPTXMLHandler* pXml, IXMLDOMElement* pFeature, WatermarkBlock* pWatermark);
  // Nested Features of the poster (run by ReadPoster).
  HRESULT ReadPosterPrintFormat(ZvPTXMLHandler* pXml, IXMLDOMElement* pFeature, PosterBlock* pPoster);
  HRESULT ReadPosterOverlapEdges(ZvPTXMLHandler* pXml, IXMLDOMElement* pFeature, PosterBlock* pPoster);
  HRESULT ReadPosterCropMarks(ZvPTXMLHandler* pXml, IXMLDOMElement* pFeature, PosterBlock* pPoster);
  HRESULT ReadPosterAssemblyMarks(ZvPTXMLHandler* pXml, IXMLDOMElement* pFeature, PosterBlock* pPoster);

  // ---- Feature readers, private namespace ----------------------------------------
  HRESULT ReadWatermarkPageSelection(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadLeanPrint(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadJobName(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadPageInsert(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadChapterPageInsert(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadTransparencyInterleaving(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadJobStorage(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadGlossMode(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadSeparation(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadBlackText(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadBlackGraphics(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadPrintGraysWithBlackToner(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadPatternScaling(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadEdgeSmoothing(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadColorCorrection(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadColorAdjustment(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadFold(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadColorTrapping(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadSaveAndPrint(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  // Also private ParameterInits of the same names.
  HRESULT ReadScreenMode(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadOverPrintMode(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);

  // ---- ParameterInit readers, keywords namespace --------------------------------
  HRESULT ReadMediaSizeWidth(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadMediaSizeHeight(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT SkipScalingParameter(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadScalingScale(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadWatermarkOriginWidth(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadWatermarkOriginHeight(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadWatermarkTextColor(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadWatermarkFontSize(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadWatermarkText(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadWatermarkAngle(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadWatermarkTransparency(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadGutter(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadCoverSource(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadBackCoverSource(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);

  // ---- ParameterInit readers, private namespace ---------------------------------
  HRESULT ReadStapleCount(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadPosterOverlapSize(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadWatermarkFontName(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadWatermarkFontStyle(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadWatermarkTextCount(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadWatermarkTextCountSize(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadWatermarkBitmapPath(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadWatermarkBitmapColor(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadWatermarkScaleOption(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadWatermarkBitmapScale(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadBookletBinding(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadGutterY(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadScalingValue(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadScaleToFit(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadNoApplicationName(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadCustomJobName(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadOverwriteMode(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadPageInsertMedia(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadPageInsertPages(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadChapterPages(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadInterleavingMedia(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadBoxSelection(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadUseAccessCode(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadUserBoxNumber(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadUserBoxPassword(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadColorTemperature(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadChromaticityRedX(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadChromaticityRedY(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadChromaticityGreenX(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadChromaticityGreenY(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadChromaticityBlueX(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadChromaticityBlueY(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadGammaAdjustment(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadColorAdjustmentID(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  // Channel 0 red, 1 green, 2 blue.
  HRESULT ReadRGBLevel(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode, int index);
  // Item 0 master hue ... 9 contrast.
  HRESULT ReadHSLValue(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode, int index);
  HRESULT ReadMonochromeBrightness(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadMonochromeContrast(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadColorTrappingLevel(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadSavePath(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadSavePathType(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT ReadSaveNamingMode(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);

  // ---- State the readers share ----------------------------------------------------
  bool IsRead(uint16_t wFlag) const { return (m_adwRead[wFlag / 32] >> (wFlag % 32)) & 1u; }
  void MarkRead(uint16_t wFlag) { m_adwRead[wFlag / 32] |= 1u << (wFlag % 32); }
  // The done flag of a name (FindRow); false for a name no table lists.
  bool IsNameRead(bool bParameter, pt::Ns ns, const WCHAR* pszName) const;
  void MarkNameRead(bool bParameter, pt::Ns ns, const WCHAR* pszName);
  uint8_t ScopeByte(int family) const { return m_pScope ? m_pScope[family] : 0; }
  void SetScopeByte(int family, uint8_t value) {
    if (m_pScope) m_pScope[family] = value;
  }
  bool SnapshotRestored() const { return m_bSnapshotRestored != 0; }
  // The cached pdMain of the DEVMODE being built (null: none yet or none).
  PrivateBlockHeader* Main() const { return m_pMain; }
  // Looks pdMain up in the DEVMODE when it is not cached yet.
  PrivateBlockHeader* CacheMain(DEVMODEW* pDevMode);
  // The constraint checker, made on first need (null when it cannot be).
  CDMConstraint* EnsureConstraint();
  CApiPrinterData* PrinterData() const { return m_pPrinterData; }
  CPTPCSupport* Support() const { return m_pSupport; }
  ModelDataRecord* ModelHeader() const { return m_pModelHeader; }

 private:
  // A Feature (bParameter false) or ParameterInit handed to the reader its
  // namespace and name select.
  HRESULT ApplyNamed(bool bParameter, ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  HRESULT Dispatch(const DispatchTable& table, ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode,
                   const WCHAR* pszLocal);
  HRESULT RunRow(const DispatchRow& row, ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode);
  // The first option's namespace role and local name (0, or the status).
  HRESULT ReadFirstOptionName(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, IXMLDOMElement** ppOption,
                              int* pRole, BSTR* pLocal);
  HRESULT ReadMediaSizeDimension(ZvPTXMLHandler* pXml, IXMLDOMElement* pElement, DEVMODEW* pDevMode, bool bWidth);
  // Whether the decoded snapshot may stand as the DEVMODE being built; when
  // it may, pOut (dmSize + dmDriverExtra bytes of it) receives the checked
  // DEVMODE.
  bool IsSnapshotUsable(const BYTE* pDecoded, size_t cbDecoded, const DEVMODEW* pDevMode, BYTE* pOut);

  CPTPCSupport* m_pSupport = nullptr;
  CApiPrinterData* m_pPrinterData = nullptr;
  CDMConstraint* m_pConstraint = nullptr;
  PrivateBlockHeader* m_pMain = nullptr;
  ModelDataRecord* m_pModelHeader = nullptr;
  uint8_t* m_pScope = nullptr;  // kScopeFamilyCount bytes
  uint8_t m_bSnapshotRestored = 0;
  uint32_t m_adwRead[kFlagWords] = {};
};

template <typename T>
HRESULT IZvPT2DM::ReadTruncatedValue(ZvPTXMLHandler* pXml, IXMLDOMNode* pElement, size_t cchBuffer, T* pOut,
                                     bool* pbReadable) {
  if (pbReadable) *pbReadable = false;
  if (!pXml || !pElement || !pOut || cchBuffer == 0 || cchBuffer > 1024) return 1;
  WCHAR szText[1024];
  const HRESULT hr = ReadValueText(pXml, pElement, szText, cchBuffer);
  if (hr != S_OK) return hr;
  double value = 0;
  T narrowed{};
  if (!ParseReal(szText, &value) || !TruncateTo(value, &narrowed)) return S_OK;
  *pOut = narrowed;
  if (pbReadable) *pbReadable = true;
  return S_OK;
}
