// CUserDriver: the object, its job list and the per-job records.
#include <algorithm>
#include <cstdlib>

#include "framework/debug.h"
#include "framework/feature_set_api.h"
#include "platform/strings.h"
#include "render/print_job.h"
#include "render/user_driver.h"
#include "pdev_internal.h"

UserJobData::~UserJobData() {
  delete plPageHeaderHigh;
  std::free(pPageTable);
  std::free(pSourceChangeMarks);
}

CUserDriver::CUserDriver() {
  static constexpr UINT kConvertingCodePages[] = {932, 936, 949, 950, 1256, 1255, 1250, 1254, 874, 1253, 1251};
  const UINT uAcp = GetACP();
  for (UINT cp : kConvertingCodePages)
    if (cp == uAcp) m_uCodePage = uAcp;
}

// Jobs still listed are neither ended nor deleted here: their owner does
// that. Their records go.
CUserDriver::~CUserDriver() {
  std::free(m_pColorListBuffer);
  for (UserJobData* pData : m_jobData) delete pData;
}

bool CUserDriver::IsOwnJob(const CPrintJob* pJob) const {
  return pJob && std::find(m_jobs.begin(), m_jobs.end(), pJob) != m_jobs.end();
}

UserJobData* CUserDriver::FindJobData(const CPrintJob* pJob) {
  if (!pJob) return nullptr;
  for (UserJobData* pData : m_jobData)
    if (pData->pJob == pJob) return pData;
  return nullptr;
}

bool CUserDriver::RegisterJob(CPrintJob* pJob) {
  if (!pJob || IsOwnJob(pJob)) return false;
  auto* pData = new (std::nothrow) UserJobData;
  if (!pData) return false;
  pData->pJob = pJob;
  pData->plPageHeaderHigh = new (std::nothrow) LONG(0);
  pData->pageRecords.reserve(4);
  m_jobData.push_back(pData);
  m_jobs.push_back(pJob);
  return true;
}

void CUserDriver::DiscardJob(CPrintJob* pJob) {
  if (!pJob) return;
  if (UserJobData* pData = FindJobData(pJob)) {
    m_jobData.erase(std::find(m_jobData.begin(), m_jobData.end(), pData));
    FreeJobDataResources(pData);
    delete pData;
  }
  auto it = std::find(m_jobs.begin(), m_jobs.end(), pJob);
  if (it != m_jobs.end()) {
    m_jobs.erase(it);
    delete pJob;
  }
}

bool CUserDriver::TakeOverJob(CPrintJob* pJob, CUserDriver* pOld) {
  if (!pJob || !pOld) return false;
  bool bFound = false;
  for (CPrintJob* p : pOld->m_jobs) {
    if (p == pJob) {
      bFound = true;
      if (!IsOwnJob(pJob)) m_jobs.push_back(pJob);
    }
  }
  pOld->m_jobs.clear();
  if (bFound) {
    for (UserJobData* pData : pOld->m_jobData) {
      if (pData->pJob == pJob)
        m_jobData.push_back(pData);
      else
        delete pData;
    }
    pOld->m_jobData.clear();
  }
  m_pSecurityPackage = static_cast<CApiSecurityPkg*>(pJob->GetSecurityFeatureSet());
  return true;
}

namespace render_detail {

void DestroyUserDriver(CUserDriver* pUserDriver) { delete pUserDriver; }

}  // namespace render_detail
