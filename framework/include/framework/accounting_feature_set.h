// The feature set of the outside accounting module ("JtAcnt.dll", kind 5):
// the PDL emitters tell it at their end of document that the job ended.
#pragma once

#include "framework/feature_set_api.h"

class CApiPrintJob;

class CApiAccountingFeatureSet : public CApiCommonFeatureSet {
 public:
  // The job's output is complete; true when the module took the notice.
  /* 7 */ virtual bool JobEnded(CApiPrintJob* pJob) = 0;
};
