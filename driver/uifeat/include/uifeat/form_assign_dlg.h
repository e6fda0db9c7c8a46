// CFormAssignDlg: which form (paper size) is loaded in each paper source.
//
// The Device page's Form Assignment button runs it. A tree lists the
// installed paper sources, each labelled with the form it holds; selecting
// one shows the forms that source takes: "none", the model's paper sizes the
// source's size mask names and, where the model lets custom sizes be
// assigned and the source takes them, the user's custom sizes that fit the
// source's limits. OK writes the whole assignment at once, as the value
// "JtFormToTray" of the printer data: one 4-byte entry {paper-source record
// index, form index} per listed source, installed or not, in list order.
//
// Form index: 0 "none"; 1 to S the paper sizes 0 to S-1 (S paper-size
// records); S+1+k the custom size at position k of the custom sizes sorted
// by name (case ignored).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "framework/pdmain.h"
#include "framework/ui/base_dlg.h"
#include "platform/commctrl_treeview.h"
#include "platform/types.h"
#include "platform/winuser.h"

class CApiCtrlSetCollection;

namespace formassign {

inline constexpr UINT kTemplate = 375;
enum : INT {
  kSourceTree = 1503,
  kFormList = 1192,
};
inline constexpr char kValueName[] = "JtFormToTray";
// The paper-source kind that is never listed.
inline constexpr WORD kUnlistedSourceKind = 7;
// The form "none" and its text.
inline constexpr UINT kNoneText = 399;
// A stored "JtFormToTray" larger than this is taken as unreadable.
inline constexpr DWORD kStoredValueLimit = 4u * 65536u;

#pragma pack(push, 1)
struct FormToTrayEntry {
  WORD wSource;  // paper-source record index
  WORD wForm;    // form index
};
#pragma pack(pop)
static_assert(sizeof(FormToTrayEntry) == 4);
static_assert(offsetof(FormToTrayEntry, wForm) == 2);

struct Source {
  WORD wRecord = 0;  // index of the paper-source record
  WORD wNameId = 0;
  ULONGLONG qwForms = 0;  // bit 0 "none", bit k+1 paper size k
  WORD wMaxLength = 0, wMinLength = 0, wMaxWidth = 0, wMinWidth = 0;  // tenths of a millimetre
  BYTE bCustom = 0;
  BYTE bInstalled = 0;
  WORD wForm = 0;
};

struct CustomSize {
  std::u16string name;
  DWORD dwWidth = 0;
  DWORD dwLength = 0;
  DWORD dwUnit = 0;  // 0: thousandths of an inch; any other: tenths of a millimetre
};

// Whether the custom size lies within the source's limits.
bool CustomSizeFits(const CustomSize& size, const Source& source);

}  // namespace formassign

class CFormAssignDlg : public BaseDlg {
 public:
  CFormAssignDlg();
  ~CFormAssignDlg() override;

  // IDOK after OK, 0 after Cancel or when the dialog could not be made.
  INT_PTR DoModal(HWND hParent, PDMAIN* pMain, CApiCtrlSetCollection* pCollection);

  // What the dialog holds (read by tests while it is open).
  const std::vector<formassign::Source>& Sources() const { return m_sources; }
  const std::vector<formassign::CustomSize>& CustomSizes() const { return m_customSizes; }
  // The label of a listed source: "<name>: <<form>>".
  std::u16string SourceLabel(size_t nSource);

 private:
  static INT_PTR DlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
  void OnInitDialog(HWND hDlg);
  void OnCommand(HWND hDlg, INT nCtrlId, UINT uCode);
  void OnNotify(HWND hDlg, const NMHDR* pHeader);
  void OnDestroy();

  bool LoadPaperSources();
  void ReadStoredAssignments();
  void ApplyStoredAssignments();
  bool LoadForms();
  bool LoadCustomSizes();
  void InsertCustomSize(formassign::CustomSize size);
  void BuildSourceTree(HWND hDlg);
  void FillFormList(HWND hDlg);
  void SelectAssignedForm(HWND hDlg);
  void SaveAssignments();
  std::u16string FormName(WORD wForm);
  std::u16string Text(UINT uStringId);
  // The listed source of a tree item, or -1.
  INT SourceOfItem(HTREEITEM hItem) const;

  std::vector<formassign::Source> m_sources;
  std::vector<formassign::FormToTrayEntry> m_stored;
  std::vector<WORD> m_formNames;  // form i's string id (S + 1 entries)
  std::vector<formassign::CustomSize> m_customSizes;
  std::vector<HTREEITEM> m_treeItems;  // per listed source: its tree item (null when not installed)
  PDMAIN* m_pMain = nullptr;
  INT m_bOk = 0;
  BYTE m_bCustomToTray = 0;
  bool m_bSourcesRead = false;
  INT m_nSelected = -1;
  RECT m_rcTree{};
  WCHAR m_szCaption[128] = {};
};
