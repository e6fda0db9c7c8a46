// CPDLInit: the base every PDL emitter carries beside its CApiPDL interface
// (the PostScript-compatible emitter and the PCL XL, PCL5c and PCL5e
// emitters alike). It holds the per-job state that the job-ticket writers
// and the page setup share, and the writers themselves.
//
// One base per emitter, one emitter per print job; nothing in it is shared
// between threads.
#pragma once

#include "platform/types.h"

class CApiPrintJob;
class CApiRender;

class CPDLInit {
 public:
  CPDLInit();
  virtual ~CPDLInit();
  CPDLInit(const CPDLInit&) = delete;
  CPDLInit& operator=(const CPDLInit&) = delete;

  // PDL ids of the emitters (m_dwPdlId).
  static constexpr DWORD kPdlIdPclXl = 0;
  static constexpr DWORD kPdlIdPcl5c = 1;
  static constexpr DWORD kPdlIdPcl5e = 2;
  static constexpr DWORD kPdlIdPostScript = 3;

  // ANSI code pages that device text is converted to; any other gives 0.
  static DWORD ChooseCodePage(UINT uAcp);

  // Fields in declaration order.
  HMODULE m_hPolicyModule = nullptr;  // print-policy module of the policy writers
  void* m_pPolicy = nullptr;          // the object that module made
  char m_szLoginIdLine[322] = {};     // quoted user-login name text
  char m_szLoginPassLine[66] = {};    // quoted user-login password text
  DWORD m_dwCodePage = 0;             // device-text code page; 0: none
  DWORD m_dwPdlId = 0;                // set by the emitter's constructor
  HMODULE m_hIpHelper = nullptr;      // loaded on demand, freed here
  CApiPrintJob* m_pPrintJob = nullptr;
  CApiRender* m_pRenderObject = nullptr;
  void* m_pEmitterObject = nullptr;   // owned by the PCL XL emitter
  DWORD m_bSendAddrValid = 1;         // the status-return address may be sent
  DWORD m_bCountLogged = 0;           // the colour page-count log line is written
  BYTE m_bManualDuplexPass = 0;
  BYTE m_bJobNameBuilt = 0;
  char m_szJobName[259] = {};         // device code page or UTF-8
  INT m_nDeviceGeneration = 0;
  INT m_nModelNumber = 0;
  DWORD m_dwMailboxMask[8] = {};      // bit n-1 for mailbox n
  BYTE* m_pVmbRecords = nullptr;      // malloc; the virtual-mailbox records
  DWORD m_dwVmbCount = 0;
  SHORT m_wStapleOrientation = 0;     // 0, or the effective orientation 1 or 2
  BYTE m_bNewPaperCodes = 0;          // device-generation flag A
  BYTE m_bJobNameUtf8 = 0;
  BYTE m_bNewerDevice = 0;            // device-generation flag B
  BYTE m_bFirstPageSourceUsed = 0;

  // Finishing and job-storage commands of the command language. Each takes
  // the print job, reads the settings afresh and writes its command in one
  // write (the stacking writer may add the punch and staple commands as
  // further writes); nothing when its conditions fail.
  void SendQuillcode_Stacking(CApiPrintJob* pJob);
  void SendQuillcode_STPL(CApiPrintJob* pJob);
  void SendQuillcode_PNCH(CApiPrintJob* pJob);
  void SendQuillcode_STPC(CApiPrintJob* pJob);
  void SendQuillcode_BKLT(CApiPrintJob* pJob);
  void SendQuillcodeJobStart(CApiPrintJob* pJob);
  void SendQuillcode_JOBS(CApiPrintJob* pJob);
  // The job-storage commands of the custom boxes (retention mode 7).
  void SendQuillcodeBoxStorage(CApiPrintJob* pJob);

  // Paper source, size and media-type commands of the command language.
  // The source and size writers return what the job's write returned
  // (FALSE when nothing was written).
  BOOL SendQuillcode_PSRC(CApiPrintJob* pJob);
  BOOL SendQuillcode_PSRC_Special(CApiPrintJob* pJob, bool bInsert);
  BOOL SendQuillcode_SPSZ(CApiPrintJob* pJob);
  void SendQuillcode_SCSZ(CApiPrintJob* pJob);
  void SendQuillcode_MTYP(CApiPrintJob* pJob);
  // Register offset: two lengths in millimetres, written in inches.
  void SendQuillcode_RGST(CApiPrintJob* pJob, FLOAT fX, FLOAT fY);
  static FLOAT MillimetresToInches(FLOAT fLength);
};
