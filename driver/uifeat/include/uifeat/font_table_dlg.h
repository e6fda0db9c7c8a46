// CFontTableDlg: the font substitution table dialog the font dialog opens.
// For every installed TrueType face the user picks the device font printed
// in its place (or none). The table is the printer's, kept by CFontSubList
// in "JtFontSubW"; OK stores it, Cancel leaves it as it was.
#pragma once

#include <memory>
#include <string>

#include "framework/font_sub_list.h"
#include "framework/pdmain.h"
#include "framework/ui/base_dlg.h"
#include "platform/types.h"
#include "platform/winuser.h"

namespace zv::uifeat::fonttable {

inline constexpr UINT kTemplate = 374, kTemplateRtl = 637;
inline constexpr DWORD kHelpContext = 374;
inline constexpr INT kDefault = 3, kTableLabel = 1585, kFontLabel = 1554, kFaceList = 1117, kDeviceList = 1192,
                     kAssignmentList = 1555;

// The name a device font is shown with: a leading full-width "DF" (U+FF24
// U+FF26) reads "QL"; at most 31 characters.
std::u16string ShownDeviceFontName(const WCHAR* pszName);

}  // namespace zv::uifeat::fonttable

class CFontTableDlg : public BaseDlg {
 public:
  CFontTableDlg();
  ~CFontTableDlg() override;

  // 1 after OK, 0 after Cancel, -1 when the dialog cannot be made.
  INT_PTR DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection);
  UINT GetTemplateId();

  // True when the stored table could not be read (its faces are not
  // listed, and OK stores nothing).
  bool TableDamaged() const { return m_bDamaged; }

 private:
  static INT_PTR DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
  BOOL OnInitDialog(HWND hDlg);
  void OnCommand(WPARAM wParam);
  void LoadFontData();
  void FillDeviceFontList();
  void InitSysFontInvisibleList(bool bRebuild);
  void FillAssignmentList();
  void SaveFontSubTable();
  // The device-font list's position of a device-font index (0 for none or
  // an index the table does not list).
  INT PositionOf(DWORD dwIndex) const;
  std::u16string LineOf(INT nItem, INT nPosition) const;
  INT TextWidth(HWND hList, const std::u16string& text) const;
  void ResetAssignmentExtent();

  INT m_nResult = 0;
  WCHAR m_szCaption[kResStringChars] = {};
  bool m_bInitialised = false;
  bool m_bDamaged = false;
  INT m_nFaces = 0;
  INT m_nDeviceFonts = 0;
  const DWORD* m_pIndexTable = nullptr;
  const WCHAR (*m_pFaceNames)[kFontSubNameChars] = nullptr;
  const WCHAR (*m_pDeviceFontNames)[kFontSubNameChars] = nullptr;
  std::unique_ptr<CFontSubList> m_pList;
  INT m_nDeviceWidth = 0;
  INT m_nAssignmentWidth = 0;
};
