// CBinReassignDlg: the Device tab's bin reassignment. Each installed paper
// source (at most kRows) gets a list of the model's paper-source bin ids;
// the source answers to the chosen id. OK stores the choice as the
// printer-data value "BinReassign" with the setup record's reassignment
// flag; a choice where every source keeps its own id removes the value and
// the flag. Two sources may not share an id: OK then keeps the dialog open.
#pragma once

#include <vector>

#include "platform/types.h"
#include "platform/winuser.h"

class CApiPrinterData;

class CBinReassignDlg {
 public:
  static constexpr UINT kTemplateId = 11960;
  static constexpr INT kRows = 8;
  static constexpr INT kFirstLabel = 11961;  // + row
  static constexpr INT kFirstList = 11971;   // + row
  static constexpr INT kDefaults = 11980;

  // One installed source: its position among the model's paper sources,
  // its own bin id and the one it answers to.
  struct Row {
    WORD wPosition;
    WORD wOwnId;
    WORD wAssigned;
    UINT nStringId;
  };

  explicit CBinReassignDlg(CApiPrinterData* pPrinterData);
  // IDOK once the choice is stored, IDCANCEL otherwise (also when the
  // template or the printer data is missing).
  INT_PTR DoModal(HWND hParent);

  // The rows from the model, the setup record and the stored value.
  bool LoadRows();
  const std::vector<Row>& Rows() const { return m_rows; }
  std::vector<Row>& MutableRows() { return m_rows; }
  // Stores the rows as the reassignment rule says; false when two rows
  // share an id or a write fails (nothing is then changed).
  bool StoreRows();

 private:
  static INT_PTR DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  void FillControls(HWND hWnd);
  void ReadControls(HWND hWnd);

  CApiPrinterData* m_pPrinterData;
  std::vector<Row> m_rows;
  std::vector<WORD> m_ids;  // every paper source's own id, in model order
  std::vector<UINT> m_names;  // their string ids
};
