// The password dialogs: the ID-tracking password's confirmation
// (CIDTrkPsdConfDlg) and set (CIDTrkPsdSetDlg) dialogs, and what the
// administrator password dialogs of the UI library share with them.
//
// The ID-tracking password protects the settings an administrator locked on
// the printing-preferences pages. A page's lock button asks for it through
// CIDTrkPsdConfDlg, which hands the typed text back in an IdtPasswordEntry
// (memory only, wiped when it goes); the page compares it with the stored
// "IDTPassword". Opened from the administrator settings (any page id other
// than the document pages 5999-6006), the same dialog removes the stored
// password when the right one is typed. CIDTrkPsdSetDlg sets a new password
// or removes it.
//
// Secrets: "IDTPassword" and "IDTPasswordCopy" hold only the stored form of
// 32 bytes (password_cipher.h); typed texts stay in the dialog objects and
// the entry and are wiped; the setup record's +1324 keeps the stored form of
// the password set in this session (zero after a removal), +160 and +1356
// never receive clear text. Nothing here writes a password to debug output.
#pragma once

#include <cstddef>

#include "framework/ui/base_dlg.h"
#include "platform/types.h"

class CApiPrinterData;
struct PDMAIN;
struct PRINTER_SETUP;

// What a password confirmation hands to the page that asked: the text typed
// and its confirmed copy (the password this session set, when the setup
// record keeps one, else the typed text). Memory only; wiped when it goes.
struct IdtPasswordEntry {
  static constexpr size_t kChars = 33;  // 32 characters and the terminator
  char szTyped[kChars] = {};
  char szConfirmed[kChars] = {};
  IdtPasswordEntry() = default;
  IdtPasswordEntry(const IdtPasswordEntry&) = delete;
  IdtPasswordEntry& operator=(const IdtPasswordEntry&) = delete;
  ~IdtPasswordEntry();
  void Clear();
};

namespace zv::ui {

// Control ids of the password templates (confirmation 254/653, set 253/652).
inline constexpr INT kPasswordEdit = 1061;        // confirmation: the password; set: the confirmation
inline constexpr INT kPasswordLabel = 1251;       // confirmation
inline constexpr INT kNewPasswordEdit = 1250;     // set
inline constexpr INT kNewPasswordLabel = 1246;    // set
inline constexpr INT kConfirmPasswordLabel = 1249;  // set
inline constexpr WORD kConfirmTemplate = 254, kConfirmTemplateRtl = 653;
inline constexpr WORD kSetTemplate = 253, kSetTemplateRtl = 652;
// The longest password a field takes, in characters, and the shortest a set
// dialog accepts, in bytes.
inline constexpr INT kPasswordFieldChars = 16;
inline constexpr size_t kMinPasswordBytes = 4;
// The dialogs' buffers: 31 bytes and a terminator.
inline constexpr size_t kPasswordBufferBytes = 32;
// The width of the stored form of "Password", "IDTPassword" and
// "IDTPasswordCopy".
inline constexpr int kStoredPasswordValueWidth = 32;

// The deciphered text of a stored-password value of the printer data
// (clear-text fallback of older values) into pszOut of
// kPasswordBufferBytes + 1 bytes: empty when there is none (no value, or
// only zero bytes); the value's size in *pcbValue when asked for. False,
// with pszOut empty, when a value is there but cannot be read or
// deciphered: no typed text may match it.
bool ReadStoredPasswordValue(CApiPrinterData* pData, LPCSTR pszValueName, char* pszOut, DWORD* pcbValue = nullptr);
// The password the setup record keeps for the session (+1324, stored
// form) into pszOut of kPasswordBufferBytes + 1 bytes: empty for a field
// of zero bytes; false (pszOut empty) without a record or for a field that
// cannot be deciphered.
bool ReadSetupPasswordCopy(const PRINTER_SETUP* pSetup, char* pszOut);
// Two typed or deciphered passwords are the same text (exact, each
// terminated within kPasswordBufferBytes).
bool SamePasswordText(const char* a, const char* b);

// The common parts of the four password dialogs. A dialog derives through
// PasswordDlg<T> below (no virtual operation beyond BaseDlg's).
class PasswordDlgBase : public BaseDlg {
 public:
  PasswordDlgBase() = default;
  // A module's dialog on its variant of the base (the profile module's).
  explicit PasswordDlgBase(BaseDlgVariant variant) : BaseDlg(variant) {}
  ~PasswordDlgBase() override;

  // 1 after OK, 0 after Cancel.
  INT GetResult() const { return m_nResult; }

  // The check of a new password against its confirmation: 0 when it is
  // accepted, 995 when its text (in the dialog's code page) is shorter than 4
  // or longer than 16 bytes, 994 when the confirmation differs.
  static UINT CheckNewPassword(const char* pszNew, const char* pszConfirm);

 protected:
  // The template by the language's direction (Arabic, Hebrew, and Persian
  // unless it reads left to right here); the profile variant settles the
  // language first (its Init leaves it to the texts).
  WORD ChooseTemplate(WORD wTemplate, WORD wRtlTemplate);
  // Limits the fields to 16 characters and gives them the dialog font, or,
  // for Japanese and Chinese (17, 192, 193), the 8-point interface font.
  void PrepareFields(HWND hDlg, const INT* pIds, INT nIds);
  // The field's text into the buffer (kPasswordBufferBytes).
  void ReadField(HWND hDlg, INT nCtrlId, char* pszBuffer);
  // Empties both fields and buffers and puts the focus on the first field.
  void ResetFields(HWND hDlg, INT nFirst, char* pszFirst, INT nSecond, char* pszSecond);
  // Focus on the field with its text selected.
  static void SelectField(HWND hDlg, INT nCtrlId);
  // OK of the set dialogs: both fields read and checked. An accepted
  // password ends the dialog with 1; a refused one gives message 995 or 994
  // (caption 1102) and empties both fields; an empty new password with a
  // confirmation selects the new-password field. True only when both fields
  // are empty: the dialog decides then.
  bool OnSetOk(HWND hDlg, char* pszNew, char* pszConfirm);
  // The stored form of pszText (32 bytes) written to the printer-data value;
  // false when it cannot be made or written.
  bool WriteStoredValue(LPCSTR pszValueName, const char* pszText, BYTE* pStored);
  // The deciphered text of a stored-password value (clear-text fallback),
  // into pszOut of kPasswordBufferBytes + 1 bytes; empty when there is none.
  // The value's size in *pcbValue when asked for. False (pszOut empty) when
  // a value is there but cannot be read or deciphered: that is no password
  // anyone could type.
  bool ReadStoredValue(LPCSTR pszValueName, char* pszOut, DWORD* pcbValue = nullptr);
  // WM_INITDIALOG of a confirmation (bSet false: label 1251, field 1061)
  // or set dialog (labels 1246 and 1249, fields 1250 and 1061): the texts,
  // the caption uCaptionId into pszCaption (kResStringChars), the resource
  // module's layout of template 254 or 253, the fields prepared.
  void InitPasswordDialog(HWND hDlg, bool bSet, UINT uCaptionId, LPWSTR pszCaption);
  // WM_COMMAND of a confirmation: OK reads the field and ends with 1,
  // Cancel ends with 0, the field's text is read when it loses the focus.
  void OnConfirmCommand(HWND hDlg, WPARAM wParam, char* pszTyped);
  // WM_COMMAND of a set dialog but OK: Cancel ends with 0, each field's
  // text is read when it loses the focus. False for OK.
  bool OnSetCommand(HWND hDlg, WPARAM wParam, char* pszNew, char* pszConfirm);
  // Wipes the password buffers given (kPasswordBufferBytes each).
  static void WipeBuffers(char* pszFirst, char* pszSecond);
  // WM_CONTEXTMENU through WinHelp: the context-help file of the dialog's
  // language in the driver folder, else the English one, else none (false);
  // the control under the mouse (wParam) and the {control, topic} pairs.
  bool ShowWinHelpContextMenu(HWND hDlg, WPARAM wParam, const DWORD* pIds);

  INT m_nResult = 0;
  // Persian (41) takes the left-to-right template although its texts read
  // right to left.
  bool m_bPersianLeftToRight = false;
};

// The dialog procedure of a password dialog T: binds the window to the
// object through the creation parameter and hands WM_INITDIALOG,
// WM_COMMAND, WM_HELP, WM_CONTEXTMENU and WM_DESTROY to T's OnInitDialog,
// OnCommand, OnHelpMessage and OnDestroy.
template <class T>
class PasswordDlg : public PasswordDlgBase {
 public:
  using PasswordDlgBase::PasswordDlgBase;

 protected:
  // The modal run; the dialog's password buffers (kPasswordBufferBytes
  // each, either may be null) are wiped before and after it.
  INT_PTR RunModal(HWND hParent, void* pData, CApiCtrlSetCollection* pCollection, WORD wTemplate,
                   WORD wRtlTemplate, char* pszFirst, char* pszSecond = nullptr) {
    m_nResult = 0;
    WipeBuffers(pszFirst, pszSecond);
    Init(hParent, pData, pCollection);
    HINSTANCE hInstance = m_hInstance ? m_hInstance : InitResourceInstance();
    const INT_PTR rc = hInstance ? DialogBoxParamW(hInstance, MAKEINTRESOURCEW(ChooseTemplate(wTemplate, wRtlTemplate)),
                                                   hParent, &Proc, reinterpret_cast<LPARAM>(static_cast<T*>(this)))
                                 : -1;
    WipeBuffers(pszFirst, pszSecond);
    return rc;
  }

 private:
  static INT_PTR Proc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (uMsg == WM_INITDIALOG) SetWindowLongPtrW(hDlg, GWLP_USERDATA, lParam);
    T* self = reinterpret_cast<T*>(GetWindowLongPtrW(hDlg, GWLP_USERDATA));
    if (!self) return FALSE;
    switch (uMsg) {
      case WM_INITDIALOG:
        self->m_hDlg = hDlg;
        return self->OnInitDialog(hDlg);
      case WM_COMMAND:
        self->OnCommand(hDlg, wParam);
        return TRUE;
      case WM_HELP:
      case WM_CONTEXTMENU:
        self->OnHelpMessage(hDlg, uMsg, wParam, lParam);
        return TRUE;
      case WM_DESTROY:
        self->OnDestroy();
        SetWindowLongPtrW(hDlg, GWLP_USERDATA, 0);
        self->m_hDlg = nullptr;
        return FALSE;
      default:
        return FALSE;
    }
  }
};

}  // namespace zv::ui

// The ID-tracking password's confirmation dialog (caption 8957).
class CIDTrkPsdConfDlg : public zv::ui::PasswordDlg<CIDTrkPsdConfDlg> {
 public:
  // The page ids of the document pages; any other id is the administrator
  // settings'.
  static constexpr INT kFirstDocumentPage = 5999, kLastDocumentPage = 6006, kAdministratorPage = 9999;

  CIDTrkPsdConfDlg();
  // The profile module's dialogs run on their own variant of the base.
  explicit CIDTrkPsdConfDlg(BaseDlgVariant variant);
  ~CIDTrkPsdConfDlg() override;

  // What the uses of the dialog differ in, set by the module that shows it
  // before DoModal. The main tabs keep the defaults; the watermark page
  // takes the right-to-left template only for Arabic and Hebrew and tells
  // a wrong password left to right in every language; the profile module
  // (ProfileOptions) does the same and also asks, before a right password
  // is removed, that it be the password the setup record keeps (+1324).
  struct Options {
    bool bPersianRightToLeft = true;  // language 41 gets the right-to-left template
    bool bRightToLeftWarning = true;  // the wrong-password box reads right to left where the language does
    bool bMatchSetupCopy = false;     // administrator mode: the typed text must also be +1324's password
  };
  void SetOptions(const Options& options) { m_options = options; }
  static Options WatermarkOptions() { return {false, false, false}; }
  static Options ProfileOptions() { return {false, false, true}; }

  // The modal run over hParent: 1 after OK, 0 after Cancel, -1 when the
  // dialog cannot be made. In page mode the entry (when given) receives what
  // was typed; in administrator mode a right password is removed.
  // A page that only unlocks (the security page) asks for page mode
  // whatever the page id: its prompt never removes the password.
  INT_PTR DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, IdtPasswordEntry* pEntry = nullptr,
                  bool bPageModeOnly = false);
  // The same as one call, in the form the pages' lock buttons take.
  static INT_PTR Run(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection, IdtPasswordEntry* pEntry);
  static INT_PTR RunPageMode(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection,
                             IdtPasswordEntry* pEntry);

  // The UI manager's current page id: its help page id for the document
  // pages 5999-6006, 9999 for every other (and without a UI manager).
  INT GetCurrentPageId() const;
  bool IsAdministratorMode() const { return !m_bPageModeOnly && GetCurrentPageId() == kAdministratorPage; }

  INT OnInitDialog(HWND hDlg);
  void OnCommand(HWND hDlg, WPARAM wParam);
  void OnHelpMessage(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
  void OnDestroy();

 private:
  char m_szTyped[zv::ui::kPasswordBufferBytes] = {};
  WCHAR m_wszCaption[kResStringChars] = {};
  IdtPasswordEntry* m_pEntry = nullptr;
  bool m_bPageModeOnly = false;
  Options m_options;
};

// The ID-tracking password's set dialog (caption 8959).
class CIDTrkPsdSetDlg : public zv::ui::PasswordDlg<CIDTrkPsdSetDlg> {
 public:
  CIDTrkPsdSetDlg();
  ~CIDTrkPsdSetDlg() override;

  // 1 after OK (the password set or removed), 0 after Cancel, -1 when the
  // dialog cannot be made.
  INT_PTR DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection);
  // The stored "IDTPassword" deciphers to a non-empty text.
  bool HasStoredPassword();

  INT OnInitDialog(HWND hDlg);
  void OnCommand(HWND hDlg, WPARAM wParam);
  void OnHelpMessage(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
  void OnDestroy();

 private:
  char m_szNew[zv::ui::kPasswordBufferBytes] = {};
  char m_szConfirm[zv::ui::kPasswordBufferBytes] = {};
  WCHAR m_wszCaption[kResStringChars] = {};
};
