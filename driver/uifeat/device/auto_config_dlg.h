// AutoConfigDlg: the Device tab's auto configuration. The dialog runs the
// device auto-configuration engine (CJSACT: Init, SilentAutoConfig with
// force for the current user, SaveData without force) for the printer on a
// worker thread, shows a moving marquee and a status line while it works,
// and then says what came of the run. The page window's thread keeps
// running the dialog meanwhile; the engine edits the printer's setup record,
// which the page reads again only after the worker has ended.
//
// The dialog answers success when the setup record changed. A failed run
// is explained from the tool's "Status" and "ModelName" results of the
// printer: still working, no answer from the device, another model than the
// driver's, or a failure of its own.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/types.h"
#include "platform/winuser.h"

class CApiPrinterData;

class AutoConfigDlg {
 public:
  static constexpr UINT kTemplateId = 11990;
  static constexpr INT kStatusText = 11991;
  static constexpr INT kProgress = 11992;
  // Status texts (string ids).
  static constexpr UINT kTextRunning = 11993;
  static constexpr UINT kTextChanged = 11994;
  static constexpr UINT kTextUnchanged = 11995;
  static constexpr UINT kTextNotAvailable = 11996;
  static constexpr UINT kTextNoAnswer = 11997;
  static constexpr UINT kTextOtherModel = 11998;  // "%s": the reported model
  static constexpr UINT kTextUnfinished = 11999;
  static constexpr UINT kTextFailed = 11989;
  // The worker's completion message to the dialog: wParam the run's
  // result, lParam whether the engine could start at all.
  static constexpr UINT kMsgRunDone = WM_APP + 0x3A1;

  enum class Outcome {
    kRunning,       // the worker has not reported yet
    kChanged,       // the run succeeded and the setup record changed
    kUnchanged,     // the run succeeded, the record is as it was
    kNotAvailable,  // the engine does not run for this printer
    kNoAnswer,      // the tool found no device (no or an empty model name)
    kOtherModel,    // the device is not of the driver's model
    kUnfinished,    // the tool had not finished when the run gave up
    kFailed,        // any other failure
  };

  explicit AutoConfigDlg(CApiPrinterData* pPrinterData);
  ~AutoConfigDlg();
  AutoConfigDlg(const AutoConfigDlg&) = delete;
  AutoConfigDlg& operator=(const AutoConfigDlg&) = delete;

  // IDOK when the run changed the setup record (also a failed run whose
  // engine steps changed it: the page must show the record as it is),
  // IDCANCEL otherwise and when the template, the printer data or its
  // setup record is missing.
  INT_PTR DoModal(HWND hParent);

  Outcome GetOutcome() const { return m_outcome; }
  // The model the tool reported for a failed run (empty when none).
  const std::string& ReportedModel() const { return m_reportedModel; }
  // Test points (platform/testpoint.h) of the worker: before the engine
  // starts, and once its run has ended, just after the completion message
  // was posted.
  static constexpr char kRunStartedPoint[] = "autoconfig-dialog-run-started";
  static constexpr char kRunEndedPoint[] = "autoconfig-dialog-run-ended";

  // The outcome of a failed run from the tool's results: bHasStatus and
  // status the first byte of "Status", bHasModel and the text of
  // "ModelName", the driver's name the model must be part of.
  static Outcome ExplainFailure(bool bHasStatus, BYTE status, bool bHasModel, const std::string& model,
                                const std::string& driverName);

 private:
  static INT_PTR DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  void OnInit(HWND hWnd);
  void StartRun(HWND hWnd);
  void OnRunDone(HWND hWnd, bool bDone, bool bStarted);
  void ReadToolResults(bool* pbHasStatus, BYTE* pStatus, bool* pbHasModel, std::string* pModel);
  void ShowText(HWND hWnd, UINT nStringId, const std::string& arg = {});

  CApiPrinterData* m_pPrinterData;
  std::vector<BYTE> m_setupBefore;
  std::thread m_worker;
  std::atomic<bool> m_bRunning{false};
  Outcome m_outcome = Outcome::kRunning;
  bool m_bChanged = false;
  std::string m_reportedModel;
};
