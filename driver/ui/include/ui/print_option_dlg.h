// The job-time print-option dialog: asks, when a document starts, for the
// management code (typed or chosen from the printer's code list), the user
// login (ID and password) and the e-mail address the printer's setup record
// asks for, checks them and hands them back through the setup record, the
// per-user values and the printer's lists.
//
// Two twins built from one design: PrintOptionDlg2 (models whose header
// flag word at +198 has bit 0x8000) and PrintOptionDlg. The templates are
// dialog resources of the rendering core; the texts come from the UI
// resource module. The caller creates one object per showing, calls Run
// once and destroys the object; Run answers 1 after OK and 2 after Cancel
// (2 also when the dialog cannot be shown: the document is then cancelled).
//
// The management-code list of both twins lives in the printer's driver
// data: "JtManageListCount" and the wide record value ("JtManageListW" for
// PrintOptionDlg, "JtManageList2W" for PrintOptionDlg2), with the older
// narrow chunk values ("JtManageList"/"JtManageList2" + 'A', 'B', ...) and
// single values still read. Stored values are outside input: they are used
// only as far as their bytes reach.
//
// No code, login ID or password ever goes into a debug line.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "framework/job_entry_lists.h"
#include "framework/manage_code_list.h"
#include "framework/model_header.h"
#include "platform/types.h"
#include "platform/winuser.h"
#include "ui/job_dialog_help.h"

class CPrinterData;
class CUserIDList;
struct PRINTER_SETUP;
struct PrivateBlockHeader;
struct ModelDataRecord;

inline constexpr INT kDefaultManageCodeMax = 100;

// Control ids of the print-option templates.
namespace print_option_ids {
inline constexpr INT kGroupJobAccounting = 1000;
inline constexpr INT kLabelCode = 1001;
inline constexpr INT kComboCode = 1002;
inline constexpr INT kEditCode = 1003;
inline constexpr INT kEditComboDescription = 1004;
inline constexpr INT kLabel1005 = 1005;
inline constexpr INT kLabelLoginId = 1006;
inline constexpr INT kLabelPassword = 1007;
inline constexpr INT kEditLoginId = 1008;
inline constexpr INT kEditPassword = 1009;
inline constexpr INT kLabelDescription = 1010;
inline constexpr INT kLabelJobAccounting = 1025;
inline constexpr INT kLabelEmail = 1032;
inline constexpr INT kEditEmail = 1033;
inline constexpr INT kCodeList = 1910;
}  // namespace print_option_ids

// What the two twins share; the twin decides the differences. Not used on
// its own.
class PrintOptionDlgBase {
 public:
  enum class Twin { kDlg1, kDlg2 };

  // The forms a dialog shows.
  enum class Form { kNone, kLogin, kTypedCode, kCodeList };

  virtual ~PrintOptionDlgBase();
  PrintOptionDlgBase(const PrintOptionDlgBase&) = delete;
  PrintOptionDlgBase& operator=(const PrintOptionDlgBase&) = delete;

  // 1 after OK, 2 after Cancel or when the dialog cannot be shown.
  INT Run(HWND hParent, HINSTANCE hTemplateModule, CPrinterData* pPrinterData);

  // ---- Management-code list -------------------------------------------------
  // Empties the list and reads it from the printer's driver data. True when
  // entries were read; false when the count is missing or zero or a needed
  // value cannot be read.
  bool LoadManageList(CPrinterData* pPrinterData);
  // Writes the whole list: the record value first, then the count; the
  // older names are deleted only after both were written (through the
  // printer handle). False (and a debug line) when a write failed; the
  // stored list is then the previous one.
  bool SaveManageList(CPrinterData* pPrinterData, HANDLE hPrinter);
  // The first entry, in list order, one of whose user names equals the name
  // ignoring case; null when none.
  const ManageCodeRecordW* FindManageEntryByUser(LPCWSTR pszUserName) const;
  bool AddManageEntry(const ManageCodeRecordW& entry);
  void RemoveAllManageEntries();
  bool IsManageListEmpty() const { return m_entries.empty(); }
  INT GetManageEntryCount() const { return static_cast<INT>(m_entries.size()); }
  const ManageCodeRecordW* GetManageEntry(INT nIndex) const;
  INT GetManageEntryMax() const { return m_nMaxEntries; }
  // True when an entry has exactly this code.
  bool IsManageCodeListed(LPCWSTR pszCode) const;
  // The older combo-box list; no loader fills it, so both answer false.
  bool GetLegacyManageCode(LPSTR pszOut, INT nIndex) const;
  bool GetLegacyManageDescription(LPSTR pszOut, INT nIndex) const;

  // ---- Language, template and texts -----------------------------------------
  // The template id for the printer data's setup and language; sets the
  // dialog's language and code page. Needs Attach (or Run) first.
  WORD ChooseTemplateId();
  UINT GetDialogCodePage() const { return m_uCodePage; }
  WORD GetDialogLanguage() const { return m_wLanguage; }
  // The language part of the rule for the "Segoe UI" templates.
  bool IsSegoeUILanguage();
  bool IsRtlLanguage() const;
  // The login-field filter by the model's login kind (header +258).
  bool IsLoginTextAllowed(LPCSTR pszUtf8) const;
  // Each {control, string} pair's string becomes the control's text; each
  // {string, buffer} pair's string goes into its buffer (400 characters).
  struct ControlString { INT nCtrlId; UINT uStringId; };
  struct StringBuffer { UINT uStringId; LPWSTR pszBuffer; };
  void SetDialogTexts(HWND hDlg, const ControlString* pControls, INT nControls, const StringBuffer* pBuffers,
                      INT nBuffers);
  HFONT GetUIFont(HWND hWnd);

  // Binds the object to the caller's data (Run does it first).
  void Attach(HWND hParent, HINSTANCE hTemplateModule, CPrinterData* pPrinterData);

  // The dialog window (null outside Run), the form it shows.
  HWND GetWindow() const { return m_hDlg; }
  Form GetForm() const { return m_form; }
  INT GetResultFlag() const { return m_nResult; }
  WORD GetTemplateId() const { return m_wTemplateId; }

 protected:
  explicit PrintOptionDlgBase(Twin twin);

  bool IsDlg2() const { return m_twin == Twin::kDlg2; }
  INT_PTR HandleMessage(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

 private:
  friend class PrintOptionDlgAccess;

  // Dialog steps.
  void LoadControlTexts();
  bool OnInitDialog();
  void OnCommand(WPARAM wParam, LPARAM lParam);
  void OnNotify(LPARAM lParam);
  void OnDestroy();
  void OnOk();
  void OnCancel();
  bool OkLoginForm();
  bool OkCodeForm();
  bool CheckEmailRow(HWND hDlg);
  void OnLoginIdChanged();
  void OnPasswordChanged();
  void OnEmailChanged();
  void ShowRefusal(UINT uTextId, UINT uCaptionId, UINT uStyle, INT nFocusId);
  UINT RefusalStyle(bool bWithFarsi) const;
  void OpenHelp(INT nCtrlId);

  // Layout.
  void HideLoginRows();
  void HideCodeRows();
  void ShowLoginRows();
  void CompactCodeForm();
  void CompactLoginForm();
  void NarrowCodeForm();
  void AdjustLayoutForLanguage();
  INT TopOf(INT nCtrlId) const;
  bool HasControl(INT nCtrlId) const;
  void MoveItem(INT nCtrlId, INT dx, INT dy);
  void WidenItem(INT nCtrlId, INT dx, INT dy);

  // Code list view.
  bool InsertCodeColumns();
  void InsertCodeRows();
  void ReadSelectedCode();
  void UpdateOkForSelection();

  // End-of-dialog list updates.
  bool CodeEmailRowUsed() const;
  bool LoginEmailRowUsed() const;
  void UpdateJobEmailList();
  bool RegisterTypedCode();   // false: the code was empty (later stores skipped)
  void UpdateUserLoginList();
  void StoreLoginFields();
  void GetWindowsUserName(LPWSTR pszOut, size_t cchOut) const;
  bool OpenOwnPrinter(LPCWSTR pszName);
  void CloseOwnPrinter();

  // Conversions with the dialog's code page.
  void Widen(LPWSTR pszDst, size_t cchDst, LPCSTR pszSrc, size_t cbSrc) const;
  void Narrow(LPSTR pszDst, size_t cbDst, LPCWSTR pszSrc) const;
  // The model's header words and flags by name (all 0 without a printer).
  ModelHeader Header() const;
  DWORD SetupFlags() const;
  BYTE SetupByte(size_t nOffset) const;
  WORD LanguageForTemplate() const;
  UINT CodePageFor(BYTE bPrimary, bool bX86) const;
  WORD TemplateFor(bool bX86);

 protected:
  // Answers ChooseTemplateIdX86 of PrintOptionDlg2.
  WORD ChooseTemplateIdFor(bool bX86) { return TemplateFor(bX86); }

 private:
  Twin m_twin;
  HWND m_hDlg = nullptr;
  INT m_nResult = 0;
  CPrinterData* m_pPrinterData = nullptr;
  PrivateBlockHeader* m_pMain = nullptr;
  HWND m_hOwner = nullptr;
  HINSTANCE m_hModule = nullptr;
  PRINTER_SETUP* m_pSetup = nullptr;
  WCHAR m_szTitle[260] = {};
  BYTE m_bInitialised = 0;
  BYTE m_bCodeList = 0;
  BYTE m_bRegisterCode = 0;
  BYTE m_bTypedCode = 0;
  HWND m_hCodeEdit = nullptr;
  WCHAR m_szManageCode[9] = {};
  std::vector<std::unique_ptr<ManageCodeRecordW>> m_entries;
  INT m_nMaxEntries = 0;
  HANDLE m_hOwnPrinter = nullptr;
  UINT m_uCodePage = 0;
  char m_szHelpFile[zv::ui::kJobHelpFileChars] = {};  // the help file the last request chose
  std::vector<WCHAR> m_loginId;
  INT m_nMaxIdLength = 16;
  WCHAR m_szPassword[65] = {};
  CHAR m_szAcceptedPassword[129] = {};
  std::unique_ptr<CUserIDList> m_pUserIds;
  HWND m_hList = nullptr;
  WCHAR m_szEmail[257] = {};
  CJobEmailList m_emailList;
  BYTE m_bMultiByteFlag = 0;
  BYTE m_bExtScriptFlag = 0;
  WORD m_wLanguage = 9;
  HFONT m_hPasswordFont = nullptr;
  HFONT m_hUIFont = nullptr;
  BYTE m_bLongAddress = 0;
  Form m_form = Form::kNone;
  WORD m_wTemplateId = 0;
  struct Row;
  std::vector<std::unique_ptr<Row>> m_rows;
  bool m_bRunning = false;
  bool m_bFiltering = false;
};

class PrintOptionDlg2 : public PrintOptionDlgBase {
 public:
  PrintOptionDlg2();
  ~PrintOptionDlg2() override;
  // The template choice of the x86 platform (printer data platform 1).
  WORD ChooseTemplateIdX86() { return ChooseTemplateIdFor(true); }
  static INT_PTR DialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
};

class PrintOptionDlg : public PrintOptionDlgBase {
 public:
  PrintOptionDlg();
  ~PrintOptionDlg() override;
  static INT_PTR DialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
};
