// CDisplayProfile: the settings viewer of the profile module. It fills a
// two-column list view (setting, value) with what one stored profile holds:
// its description, paper and resolution, the feature blocks it carries,
// and the settings in which it differs from the store's default DEVMODE.
// The list asks for its texts by call-back; the owner answers with
// AnswerDispInfo.
//
// A stored profile DEVMODE is outside input: the viewer reads only what the
// shown and default DEVMODEs hold (blocks walked within dmDriverExtra,
// fields read within their block, model records looked up by count), keeps
// at most kMaxRows rows and cuts a text at kRowTextChars - 1 characters (at
// a character boundary).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/devmode.h"
#include "platform/types.h"
#include "platform/window.h"

class CApiCtrlSetCollection;
class CApiPrinterData;
class JTPROFZVP;
struct ModelDataRecord;
struct PDMAIN;
struct PRINTER_SETUP;
struct NMHDR;

// Strings of the viewer.
inline constexpr UINT kViewerStringOn = 917;
inline constexpr UINT kViewerStringOff = 918;
inline constexpr UINT kViewerStringSettingColumn = 1918;
inline constexpr UINT kViewerStringValueColumn = 1919;
inline constexpr UINT kViewerStringDescriptionHeading = 1933;
inline constexpr UINT kViewerStringNoChanges = 1944;
inline constexpr UINT kViewerStringSeparator = 2709;
inline constexpr UINT kViewerStringSettingsHeading = 8581;
inline constexpr UINT kViewerStringChangesHeading = 8582;

class CDisplayProfile {
 public:
  static constexpr INT kMaxRows = 128;
  static constexpr INT kRowTextChars = 256;
  static constexpr DWORD kShownDevModeSize = 10392;

  // Each row record begins with its kind, so that a text request can tell
  // a narrow record from a wide one.
  static constexpr DWORD kRowKindA = 0x41574F52u;  // "ROWA"
  static constexpr DWORD kRowKindW = 0x57574F52u;  // "ROWW"
  struct RowA {
    DWORD dwKind;
    UINT nCodePage;
    char szLabel[kRowTextChars];
    char szValue[kRowTextChars];
  };
  struct RowW {
    DWORD dwKind;
    UINT nCodePage;
    WCHAR szLabel[kRowTextChars];
    WCHAR szValue[kRowTextChars];
  };

  CDisplayProfile();
  ~CDisplayProfile();
  CDisplayProfile(const CDisplayProfile&) = delete;
  CDisplayProfile& operator=(const CDisplayProfile&) = delete;

  void Initialize(CApiCtrlSetCollection* pCollection, HWND hList);
  // The two columns (strings 1918 and 1919, 110 and 180 pixels); narrow
  // ones when the UI manager's platform code is 3. False when the list
  // refuses one.
  bool InsertColumns(HWND hList);
  // Refills the list with the rows of the profile (pszProfile of at most 32
  // bytes, or absent/empty: the printer's current DEVMODE); bDuplexRow
  // non-zero leaves out the duplex row.
  void UpdateListView(HWND hList, LPCSTR pszProfile, DWORD dwProfileNumber, LPCSTR pszDescription, BYTE bDuplexRow);
  // The rows of a shown DEVMODE of cbShown bytes (from the paper row on)
  // and the end of the list; nothing without its main block.
  // pDefault (cbDefault bytes, may be null) is what the rows compare with.
  void AddDevModeRows(HWND hList, const DEVMODEW* pShown, DWORD cbShown, const DEVMODEW* pDefault = nullptr,
                      DWORD cbDefault = 0);
  // One row at the end of the list; bKeepValueMarks non-zero leaves the
  // value's mnemonic marks. False when the list or the table refuses it.
  bool AddRowA(HWND hList, LPCSTR pszLabel, LPCSTR pszValue, BYTE bKeepValueMarks);
  bool AddRowW(HWND hList, LPCWSTR pszLabel, LPCWSTR pszValue, BYTE bKeepValueMarks);
  // Frees every row and empties the list.
  void ClearList(HWND hList);

  // ---- Texts ----
  void SetCodePage();
  UINT GetCodePage() const { return m_nCodePage; }
  // Conversions with the viewer's code page into a destination of cch
  // units, always terminated (an empty text when the conversion fails).
  LPWSTR CopyString(LPWSTR pszDest, size_t cchDest, LPCSTR pszSource) const;
  LPSTR CopyString(LPSTR pszDest, size_t cbDest, LPCWSTR pszSource) const;
  // Removes one trailing ':' or separator (string 2709) of a narrow label.
  void TrimLabelSeparator(LPSTR pszLabel, size_t cbLabel);
  // Appends the separator (with a space before it in French) unless the
  // label ends with ':' or the separator already.
  void AppendLabelSeparator(std::u16string* pLabel);
  // Trims the separator and puts ":" in front.
  void PrefixLabelSeparatorA(LPSTR pszLabel, size_t cbLabel);
  static void RemoveLineBreaksA(LPSTR pszText);
  static void RemoveLineBreaksW(LPWSTR pszText);
  // Removes the mnemonic mark: "(&X)" in the languages that write it so,
  // else the first '&' (narrow) or every single '&' (wide, "&&" stays).
  void StripMnemonicA(LPSTR pszText) const;
  void StripMnemonicW(LPWSTR pszText) const;

  // ---- Paper and poster ----
  // The current paper's width or length in the display unit (setup +234:
  // 0 inches, else millimetres), times nFactor.
  float GetPaperWidth(INT nFactor);
  float GetPaperLength(INT nFactor);
  // "%d - %d x %d %s": sheets, width and length (whole units) of a poster of
  // wColumns x wRows sheets; the wide text too in wide-text mode. False
  // without a printer setup.
  bool FormatPosterSize(LPSTR pszOut, size_t cbOut, LPWSTR pszWide, size_t cchWide, WORD wColumns, WORD wRows);
  bool FormatPosterSizeDoubleWidth(LPSTR pszOut, size_t cbOut, LPWSTR pszWide, size_t cchWide, WORD wColumns,
                                   WORD wRows);
  bool FormatPosterSizeDoubleLength(LPSTR pszOut, size_t cbOut, LPWSTR pszWide, size_t cchWide, WORD wColumns,
                                    WORD wRows);

  // 1 inside Explorer, 2 inside Excel, else 0.
  INT GetHostProcessKind();
  JTPROFZVP* GetProfileStore();

  // ---- The profile's DEVMODE ----
  // The stored DEVMODE made ready against the printer's current one.
  std::vector<BYTE> GetProfileDevModeFromRegW(LPCSTR pszProfile, INT nRegNum, LPCSTR pszValueName);
  // The page's restore without covers, output bin and watermark; the
  // colour lock is the profile's own.
  void RestoreDevMode(DEVMODEW* pDevMode, DWORD cbDevMode, INT nRegNum);

  // ---- Reading the rows ----
  bool IsWideTextMode();
  INT GetRowCount() const { return m_nRows; }
  // Row i's label and value as wide text; false past the rows.
  bool GetRow(INT i, std::u16string* pLabel, std::u16string* pValue) const;
  // The list's text request of an item whose data is a row record of a
  // viewer: answers column 0 with the label and column 1 with the value.
  static bool AnswerDispInfo(NMHDR* pHeader);
  BYTE GetDuplexRowFlag() const { return m_bDuplexRow; }
  // The text id of the colour-combination row, by the variant of colour
  // mode 5 the shown settings hold.
  void SetMode5TextId(const PDMAIN* pMain);
  UINT GetMode5TextId() const { return m_uMode5TextId; }
  void SetLanguageForTest(WORD wLangID) {
    m_wLangID = wLangID;
    SetCodePage();
    m_bRightToLeft = IsRightToLeftLanguage();
  }

 private:
  CApiPrinterData* PrinterData() const;
  bool IsRightToLeftLanguage() const;
  BYTE LanguageByte() const { return static_cast<BYTE>(m_wLangID & 0xFF); }
  std::u16string LoadText(UINT uId) const;
  std::u16string Separator() const;
  void FreeRows();
  // Row making: the label (already punctuated) and the value as wide text,
  // added in the list's text mode.
  void AddRow(const std::u16string& label, const std::u16string& value, bool bPrefixNarrow = false);
  // Form S and a heading "[%s]".
  std::u16string LabelS(UINT uId);
  void AddHeading(UINT uId);
  void AddBlockRows(const DEVMODEW* pShown, DWORD cbShown, const PDMAIN* pMain);
  std::u16string LabelB(UINT uId);
  // The text without its mnemonic mark (as StripMnemonicW removes it).
  std::u16string WithoutMnemonic(const std::u16string& text) const;
  // Form B after the label's mnemonic mark is removed.
  std::u16string LabelStrippedB(UINT uId);
  // The colour restriction: holds unless overprint applies to this
  // PDL (mode 3, overprint on, no raster mode, the TPDL option, and
  // black-toner greys off).
  bool RestrictionHolds(const PDMAIN* pMain) const;
  std::u16string OnOff(bool bSet) const;
  // A row of the comparison section: sets the row flag; bFormP puts ":" in
  // front of a narrow label in the right-to-left languages.
  void AddComparedRow(const std::u16string& label, const std::u16string& value, bool bFormP);
  void AddComparisonRows(const DEVMODEW* pShown, const PDMAIN* pMain, const DEVMODEW* pDefault, PDMAIN* pDefMain,
                         const ModelDataRecord* pPaper);
  // Media type to the colour-printing switches (between the duplex rows
  // and the colour mode).
  void AddPrintingRows(const DEVMODEW* pShown, const PDMAIN* pMain, const DEVMODEW* pDefault, const PDMAIN* pDefMain);
  // Colour correction and colour adjustment, after the colour mode.
  void AddColourDetailRows(const PDMAIN* pMain, const PDMAIN* pDefMain);
  // Copies, output tray, collation and order, staple, punch, job storage.
  void AddOutputRows(const DEVMODEW* pShown, const PDMAIN* pMain, const DEVMODEW* pDefault, const PDMAIN* pDefMain);
  // Imaging, regional and device options (from the pattern scaling on).
  void AddImagingRows(const PDMAIN* pMain, const PDMAIN* pDefMain);
  std::u16string ResolutionText(const PDMAIN* pMain) const;
  std::u16string BlockText(const BYTE* pBlock, DWORD cbBlock, DWORD offset) const;
  bool FormatPoster(LPSTR pszOut, size_t cbOut, LPWSTR pszWide, size_t cchWide, WORD wColumns, WORD wRows,
                    float fWidthScale, float fLengthScale);
  float PaperDimension(INT nFactor, bool bWidth);
  std::u16string NarrowToWide(const char* psz, size_t cbMax) const;

  UINT m_uMode5TextId = 0;
  CApiCtrlSetCollection* m_pCollection = nullptr;
  const ModelDataRecord* m_pModelHeader = nullptr;
  HWND m_hList = nullptr;
  std::unique_ptr<JTPROFZVP> m_pStore;
  WORD m_wLangID = 0x0409;
  UINT m_nCodePage = 1252;
  std::unique_ptr<RowA[]> m_pRowsA;
  bool m_bRightToLeft = false;
  std::unique_ptr<RowW[]> m_pRowsW;
  BYTE m_bDuplexRow = 0;  // non-zero: the duplex row of the comparisons is left out
  INT m_nRows = 0;
  bool m_bRowFlag = false;
  // Row context of the comparison rows: colour printing in use (from the
  // colour mode), the colour flag (set by the colour-mode row), and what the
  // colour-adjustment row reads by (the profile number, a description given).
  bool m_bColourPrinting = false;
  bool m_bColourFlag = false;
  DWORD m_dwProfileNumber = 0;
  bool m_bHasDescription = false;
  bool m_bWideRows = false;
};
