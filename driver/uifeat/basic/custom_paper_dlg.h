// CAdvancedPaperDlg: the modal dialog in which the user keeps the printer's
// custom paper sizes. The list shows the model sizes the paper source in use
// allows, then the custom entries; the name, length and width fields (with
// up-downs, in the user's unit and within the opener's limits) edit the
// selected entry; New, Save and Delete act on the list. OK writes the list
// to the store (framework/custom_paper_store.h), echoes the chosen entry
// into pdMain and hands the new chain back to the opener; Cancel leaves the
// opener's chain and pdMain as they were.
//
// Values are display units: hundredths of an inch (unit 0) or tenths of a
// millimetre (unit 2). Stored inch records hold thousandths of an inch.
//
// List entries: a model size's item data is (paper code << 16) | its index
// in the media-size table; a custom entry's item data is its entry (below).
// Custom entries follow the listed model sizes and are numbered from the
// first of them: the k-th has paper code 541 + k and pdMain +372 index
// (media-size count + k), however many model sizes the source lists.
#pragma once

#include <string>

#include "framework/custom_paper_store.h"
#include "framework/pdmain.h"
#include "framework/printer_common_data.h"
#include "framework/ui/base_dlg.h"
#include "platform/types.h"
#include "platform/winuser.h"

class CAdvancedPaperDlg : public BaseDlg, public CPrinterCommonData {
 public:
  // Templates, controls, strings and pictures.
  static constexpr UINT kTemplate = 11766, kTemplateRtl = 11776;
  static constexpr INT kPaperList = 4107, kNameEdit = 1508, kNameCaption = 1715, kCaption2023 = 2023,
                       kFieldsCaption = 2026, kLengthCaption = 1719, kLengthEdit = 1061, kLengthUpDown = 1816,
                       kLengthUnit = 4105, kLengthPicture = 5429, kWidthCaption = 1720, kWidthEdit = 1509,
                       kWidthUpDown = 1817, kWidthUnit = 4106, kWidthPicture = 5428, kSizeLabel = 1528,
                       kNewButton = 1016, kDeleteButton = 1339, kSaveButton = 1341, kSaveButton2 = 1340,
                       kRadioGroup = 1057, kRadioGroup2 = 1058, kRestrictedOn = 1056, kRestrictedOff = 1012,
                       kFrameTop = 1059, kFrameBottom = 1060;
  static constexpr UINT kStrCaption = 6160, kStrInches = 1377, kStrMillimetres = 1376, kStrMm = 911,
                        kStrNameStem = 2117, kStrUnsavedFormat = 9003, kStrUnsavedText = 9004, kStrEmptyName = 9063,
                        kStrDuplicate = 1772, kStrLengthTip = 4156, kStrWidthTip = 4157, kStrSaveFailed = 9066;
  static constexpr UINT kPngLength = 50392, kPngWidth = 50398;
  static constexpr DWORD kHelpContext = 1078;
  static constexpr INT kMaxEntries = 20;
  static constexpr INT kFirstCustomCode = 541;

  // A custom entry of the list: the record of the dialog's form (the narrow
  // name in the narrow form, the wide name in the wide one; the other name
  // is the shown text).
  struct Entry {
    CPSRecord rec{};
    CPSRecordW recW{};
  };

  CAdvancedPaperDlg();
  ~CAdvancedPaperDlg() override;

  void SetSizeLimits(INT nMaxWidth, INT nMinWidth, INT nMaxLength, INT nMinLength);
  void SetDefaultSize(INT nWidth, INT nLength, INT nUnit);
  // 1 after OK (pHead->pNext is then the new chain), else 0 (the chain is
  // untouched).
  INT DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, CPSNode* pHead);
  INT DoModalW(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, CPSNodeW* pHead);
  UINT GetTemplateId();

  static INT_PTR DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

  // ---- Value rules, without a window.
  // The languages (low byte) whose numbers take a decimal comma.
  static bool UsesDecimalComma(WORD wLanguage);
  // Digits and at most one point in the first cch characters.
  static bool IsNumberText(const char* pszText, size_t cch);
  // Blanks are U+0020, U+0009 and U+3000; in place.
  static char16_t* TrimLeadingBlanks(char16_t* psz);
  static char16_t* TrimTrailingBlanks(char16_t* psz);
  static char16_t* TrimBlanks(char16_t* psz);
  // A typed number (commas read as points) in display units of factor f
  // (10 or 100), truncated; false for a text that holds no number or one
  // beyond 32 bits.
  static bool ParseDisplayValue(const char* pszText, INT nFactor, INT* pnValue, double* pdValue);
  // "%#.1f" of value / 10 (millimetres) or "%#.2f" of value / 100 (inches);
  // with bComma the point becomes a comma.
  static std::string FormatValue(INT nValue, INT nUnit, bool bComma);
  // The size label of a record, width by length in the record's own unit,
  // followed by a blank and unitText.
  static std::u16string FormatSizeLabel(int32_t nWidth, int32_t nLength, int32_t nUnit, bool bComma,
                                        const std::u16string& unitText);
  // A record's values in the dialog's unit (hundredths of an inch or tenths
  // of a millimetre); a unit other than 0 and 2 counts as millimetres.
  static INT RecordToDisplay(int32_t nValue, int32_t nRecordUnit, INT nDialogUnit);

 private:
  INT Run(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection);
  bool IsWide() const { return (m_wLangId & 0xFF) == 0x2A; }
  bool IsRtlLanguage() const;
  bool CanEdit();
  std::u16string String(UINT uId);
  INT Message(UINT uTextId, UINT uStyle, const std::u16string* pText = nullptr);

  void OnInitDialog(HWND hWnd);
  void LoadDlgTexts();
  void ArrangeControls();
  void OnCommand(WPARAM wParam, LPARAM lParam);
  void OnNotify(LPARAM lParam);
  void OnVKeyToItem(WPARAM wParam);
  void OnPaint();
  void OnDestroy();
  void OnCancel();
  void OnOK();
  void StoreRestrictedChoice();
  void ShowToolTip(UINT uStringId, INT nCtrlId);
  static LRESULT PictureProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

  // The list.
  void FillPaperList();
  INT AddSizeEntry(INT nIndex);
  void AddCustomEntries();
  bool IsEntryInRange(const CPSRecord& rec);
  INT CustomCount();
  INT FirstCustom() const { return m_nListedSizes; }
  Entry* EntryAt(INT nPos);
  INT AddEntry(INT nPos, Entry* pEntry);  // at nPos (-1: the end); the position
  void ReplaceEntry(INT nPos, Entry* pEntry);
  void ClearPaperList();
  INT FindEntryByName(const Entry& entry);
  std::u16string ShownName(const Entry& entry) const;

  // Commands.
  void OnNew();
  bool SaveEntry();
  void DeleteEntry();
  void OnSelChange();
  bool AskUnsaved(UINT uButtons, INT* pnAnswer);
  void MakeOkDefault();

  // Values.
  INT ShowSelectedSize();
  void ShowSizeName();
  bool BuildEntry(Entry* pEntry);
  DWORD GetPaperCode(INT nPos);
  INT GetDefaultPaperCode();
  WORD FindMediaSizeIndex();
  bool SelectCurrentSize();
  void ApplySizeRules(INT nPos);
  void SetFields(INT nLength, INT nWidth);
  void DisableSizeFields();
  void EnableSizeFields();
  bool CompareWithShown(const std::string& typed, const std::string& shown);
  void CheckLongPaperModel();
  std::string ReadEdit(INT nCtrlId, INT nMaxChars);
  void WriteEdit(INT nCtrlId, const std::string& text);
  void OnSizeChanged(bool bLength);
  void ValidateField(bool bLength);
  INT Factor() const { return m_nUnit == 2 ? 10 : 100; }
  void StorePaperCode(INT nPos);

  CApiPrinterData* m_pPrinterData = nullptr;
  PDMAIN* m_pMain = nullptr;
  CPSNode* m_pHead = nullptr;
  CPSNodeW* m_pHeadW = nullptr;
  CPSNode m_newChain;
  CPSNodeW m_newChainW;
  HWND m_hToolTip = nullptr;
  HWND m_hPaperList = nullptr;
  std::u16string m_szCaption;
  WORD m_wLangId = 1033;
  INT m_nDefaultLength = 0, m_nDefaultWidth = 0;
  INT m_nMaxLength = 0, m_nMinLength = 0, m_nMaxWidth = 0, m_nMinWidth = 0;
  INT m_nUnit = 2;
  INT m_nLength = 0, m_nWidth = 0;
  double m_dLength = 0, m_dWidth = 0;
  std::string m_szLength, m_szWidth;
  bool m_bDecimalComma = false;
  bool m_bLengthSetByProgram = false, m_bWidthSetByProgram = false;
  INT m_nStoredCount = 0;
  CommonRecordEntry* m_pMediaSizes = nullptr;
  INT m_nMediaSizeCount = 0;
  INT m_nListedSizes = 0;
  CommonRecordEntry* m_pPaperSources = nullptr;
  INT m_nPaperSourceCount = 0;
  bool m_bCustomSizeSupported = false;
  bool m_bCustomAllowed = false;
  bool m_bNoPermission = false;
  WORD m_wOrgPaperSize = 0, m_wOrgPaperIndex = 0;
  bool m_bRestrictedSizeList = true;
  bool m_bLongPaperModel = false;
  bool m_bSaved = true, m_bNewEntry = false, m_bStandardShown = false, m_bNameFromEdit = true;
  INT m_nLastSel = -1;
  Entry m_shown;  // the name of the entry shown in the fields
  bool m_bInitialised = false;
};
