// PDLSettingDlg: the dialog in which the user chooses the page-description
// language of the printer's jobs among the active "PDL%d" module records
// whose class the model lists, with GDI-compatible mode, the skip-blank-page
// mode, smart duplex, the compatible print area, the media-type switch and
// pass-through. It opens the chosen module's own settings dialog
// (GetClass("PDLDLG", 14)) and, for PDF and XPS, their settings dialogs.
//
// The Device tab's PDL button and the preview panel's PDL picture open it:
// DoModal answers 1 after OK and 0 after Cancel. The setup record changes
// only when the window goes (SaveSettings): after OK the choice and its
// options are written into it (in memory; the opener stores it), after
// Cancel the PDF fields are put back as they were when the dialog opened.
//
// A record's module file is outside input: only a plain file name in the
// driver folder is ever loaded.
#pragma once

#include <cstddef>
#include <initializer_list>

#include "framework/module_exports.h"
#include "framework/ui/base_dlg.h"
#include "platform/loader.h"
#include "platform/types.h"
#include "platform/winuser.h"

class CApiPDL;
struct ModuleRecord;
class CApiPDLDlg;
struct PDMAIN;
struct PrivateBlockHeader;

class PDLSettingDlg : public BaseDlg {
 public:
  // Templates (right-to-left twin) and the help context.
  static constexpr UINT kTemplate = 11763;
  static constexpr UINT kTemplateRtl = 11783;
  static constexpr DWORD kHelpContext = 947;
  // Controls.
  static constexpr INT kPdlLabel = 1021, kPdlFrame = 1045, kPdlList = 1046, kModuleSettings = 1016;
  static constexpr INT kGdiMode = 1255, kSkipLabel = 1022, kSkipList = 1048, kSmartDuplex = 1529;
  static constexpr INT kPrintArea = 1525, kMediaSwitch = 1524, kPassThrough = 1522, kOldSkip = 1001;
  static constexpr INT kPdfSettings = 1051, kXpsSettings = 1052, kBottomLine = 1038;
  // PDL classes.
  static constexpr BYTE kClassPclXl = 0, kClassPcl5c = 1, kClassPcl5e = 2, kClassTpdl = 3, kClassPdf = 7,
                        kClassXps = 11, kClassAny13 = 13;
  // GetDefaultPDL's answer when no PDL record is active.
  static constexpr DWORD kNoActivePdl = 11;

  PDLSettingDlg();
  ~PDLSettingDlg() override;

  // 1 after OK, 0 after Cancel, -1 when the dialog cannot be made.
  INT_PTR DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection);

  // The language rules of DoModal: the template id (11783 for right-to-left
  // languages) and the class-4 omission.
  UINT GetTemplateId();

  // State, for the opener's tests.
  INT GetResult() const { return m_nResult; }
  WORD GetPdlClass() const { return m_wPdlClass; }
  SHORT GetModuleNumber() const { return m_nModuleNumber; }
  BYTE GetGdiMode() const { return m_bGdiMode; }
  BYTE GetSkipMode() const { return m_bSkipMode; }
  INT GetEntryCount() const { return m_nEntries; }
  bool HasPdlObject() const { return m_pPdl != nullptr; }
  bool OmitsClass4() const { return m_bOmitClass4; }

  // The process runs in the printer folder (explorer, printui, rundll32 or
  // mmc) rather than in an application.
  static bool PrinterFolderContext();
  // A module file a record may name: a plain file name, no folder, no "..".
  static bool IsPlainModuleFile(const char* pszFile, size_t cchMax);

 private:
  static INT_PTR DialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
  INT OnInitDialog(HWND hDlg);
  INT OnCommand(HWND hDlg, WPARAM wParam);

  // The list (entries: class x 65536 + record number) and the choice.
  INT BuildPdlList();
  void AddPdlEntry(const ModuleRecord& record, DWORD dwNumber);
  void SelectPdlItem();
  // Finds the record of the dialog's class among "PDL1".."PDL<N>".
  bool FindPdlRecord(ModuleRecord* pRecord);
  bool LoadPdlModule(const ModuleRecord& record);
  bool BindPdlModule();
  void FreeModuleObjects();
  void FreeModule();
  bool AnyPdlActive();

  void InitOptionBoxes();
  void ApplyPdlClass();
  void DisablePdlOptions();
  void ClearOptionBoxes();
  void SetGdiModeDefault(bool bUseSetup);
  void EnableGdiModeBox();
  void FillSkipBlankList();
  void SelectSkipBlankItem(BYTE bMode);
  void ApplySkipBlankMode(BYTE bMode);
  void ApplySinglePdlLayout();
  bool UsesSinglePdlLayout();
  void ApplyNoModuleLayout();
  void SetListDropWidth();
  void CloseRow(INT nUpper, INT nLower, std::initializer_list<INT> moved);
  void ReadColourTunerFlag();
  void OnPdlSelected();
  void OnBindFailed(bool bAtInit);
  void OpenModuleSettings();
  bool AnySkipBit() const { return m_bSkip0First || m_bSkip0Second || m_bSkip3First || m_bSkip3Second; }
  void RememberGdi();
  void Check(INT nId, bool bOn);

  // The commit of the window's end (pdl_setting_commit.cpp).
 public:
  INT SaveSettings();
  bool UpdateSecurityWmarkDef(PrivateBlockHeader* pBlock, BYTE bGdiMode);
  bool UpdateSecurityPkgDef(PrivateBlockHeader* pBlock, BYTE bGdiMode);
  bool RebuildFontSubstitution();

 private:
  void SavePdfFields();
  void RestorePdfFields();
  void ApplyDeviceFontRule();
  bool UpdateDefinitionGdiByte(const char* pszCount, const char* pszData, const char* pszTempCount,
                               const char* pszTempData, DWORD cbEntry, DWORD dwIndex, DWORD dwGdiByte,
                               bool bTemporary, BYTE bGdiMode);

  INT m_nResult = 0;
  WCHAR m_wszCaption[kResStringChars] = {};
  WORD m_wPdlClass = 0;
  SHORT m_nModuleNumber = 0;
  INT m_nEntries = 0;
  bool m_bPassedPcl5 = false;
  bool m_bOmitClass4 = false;
  bool m_bPrinterFolder = false;
  WORD m_wLoadedClass = 0;
  BYTE m_bGdiMode = 0, m_bGdi0 = 0, m_bGdi3 = 0;
  BYTE m_bDuplex0 = 0, m_bDuplex3 = 0;
  BYTE m_bSkipMode = 0;
  BYTE m_bSkip0First = 0, m_bSkip0Second = 0, m_bSkip3First = 0, m_bSkip3Second = 0;
  BYTE m_bPrintArea = 0, m_bMediaSwitchOff = 0;
  BYTE m_bPassThrough = 0, m_bPassThroughSaved = 0;
  bool m_bColourTuner = false;
  bool m_bSinglePdl = false;
  // The PDF fields as the dialog found them (+412 to +1017).
  struct PdfBackup {
    WORD wFlags, wMarker, wSaveToFile, wEncryption, wPasswordFlags;
    BYTE abPermissions[32], abOpen[32];
    INT nPermissions;
    DWORD dwSaveOptions;
    WCHAR wszFolder[260];
  } m_pdf{};
  bool m_bPdfSaved = false;
  HMODULE m_hModule = nullptr;
  CApiPDL* m_pPdl = nullptr;
  CApiPDLDlg* m_pModuleDlg = nullptr;
};
