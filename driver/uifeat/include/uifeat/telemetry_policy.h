// CZVTelemetryPolicy: the usage-statistics policy dialog the About box's
// policy button opens. This build has no policy dialog yet: its run answers
// as a dialog closed with Cancel and changes nothing.
#pragma once

#include "platform/types.h"
#include "platform/msgbox.h"
#include "platform/winuser.h"

class CApiCtrlSetCollection;

class CZVTelemetryPolicy {
 public:
  CZVTelemetryPolicy() = default;
  CZVTelemetryPolicy(const CZVTelemetryPolicy&) = delete;
  CZVTelemetryPolicy& operator=(const CZVTelemetryPolicy&) = delete;
  virtual ~CZVTelemetryPolicy() = default;

  INT_PTR DoModal(HWND /*hParent*/, LPVOID /*pMainPrivateData*/, CApiCtrlSetCollection* /*pOwner*/) {
    return IDCANCEL;
  }
};
