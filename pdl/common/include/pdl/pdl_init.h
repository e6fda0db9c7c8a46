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
class CApiObjBrush;
struct TextOutEvent;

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

  // Base services: first-page source, pattern scale, fill and clip tests,
  // device generation, per-user registry values
  bool IsFirstPageSourceUsed() const { return m_bFirstPageSourceUsed != 0; }
  void SetFirstPageSourceUsed(bool bUsed) { m_bFirstPageSourceUsed = bUsed ? 1 : 0; }
  // 4, 2 or 1 from the pattern-scaling setting of m_pPrintJob's pdMain; 4
  // without a job or block.
  INT GetPatternScale();
  // A hatch (or a hatch made a pattern) drawn with copy pen over a
  // transparent background: foreground mix 13, background mix 11.
  bool IsCopyMixFill(CApiObjBrush* pBrush, DWORD dwForeMix, DWORD dwBackMix) const;
  // 0 every character wholly inside the clip, 1 wholly outside, 2 partly
  // clipped. Through m_pPrintJob; a missing glyph gives 0, a clip that is
  // not one rectangle gives 2.
  INT GetTextClipState(const TextOutEvent* pText);
  // Per-user values under HKCU "SOFTWARE\Morvade Quel\<printer>": with a
  // null buffer only the size. GetUserReg has no current-user-hive fallback.
  bool GetJobAccountID(LPCSTR pszValueName, LPVOID pData, LPDWORD pcbData, CApiPrintJob* pJob);
  bool GetUserReg(LPCSTR pszValueName, LPVOID pData, LPDWORD pcbData, CApiPrintJob* pJob);
  // Deletes a per-user value of the printer named by the "PrinterName"
  // hand-off value.
  bool DeleteUserReg(LPCSTR pszValueName, CApiPrintJob* pJob);
  // Deletes a value under HKCU, creating the key when it cannot be opened.
  bool DeleteRegValue(LPCSTR pszKeyPath, LPCSTR pszValueName);
  // "@PJL SET USERNAME=" with the print-management user name of the setup
  // record in UTF-8; a name the PJL quoted-string test refuses is sent empty.
  void SendPJL_PrintManagementUserName(CApiPrintJob* pJob);
  // m_nDeviceGeneration, m_nModelNumber and flags A and B from the model
  // header; flags are only ever set.
  void SetDeviceGenerationFlags(CApiPrintJob* pJob);
  // The older device generation: generation below 3, or model number below
  // 51 or exactly 60. False without a model header.
  bool IsOlderDeviceGeneration(CApiPrintJob* pJob);

  // Command-language writers. Each asks IsQuillcodeEnabled first (the
  // plug-in hook excepted), reads the settings afresh and writes its command
  // in one write; nothing when a condition fails.
  bool IsQuillcodeEnabled(CApiPrintJob* pJob);
  bool IsUnicodeModel(CApiPrintJob* pJob);
  bool IsNewestDeviceGeneration(CApiPrintJob* pJob);
  void SendQuillcode_Begin(CApiPrintJob* pJob);
  void SendQuillcode_End(CApiPrintJob* pJob);
  void SendQuillcode_SCG(CApiPrintJob* pJob);
  void SendQuillcode_RPG(CApiPrintJob* pJob);
  void SendQuillcode_JOBT(CApiPrintJob* pJob);
  void SendQuillcode_STM(CApiPrintJob* pJob);
  void SendQuillcode_CRES(CApiPrintJob* pJob);
  void SendQuillcode_SMNT0(CApiPrintJob* pJob);
  void SendQuillcode_SPSZ0(CApiPrintJob* pJob);
  void SendQuillcode_F_OF(CApiPrintJob* pJob);
  void SendQuillcode_F_ON(CApiPrintJob* pJob);
  void SendQuillcodeReset(CApiPrintJob* pJob);
  void SendQuillcode_JOG(CApiPrintJob* pJob);
  void SendQuillcode_RCLT(CApiPrintJob* pJob);
  void SendQuillcode_RES(CApiPrintJob* pJob);
  void SendQuillcode_CCPY_E(CApiPrintJob* pJob);
  void SendQuillcode_CCPY_D(CApiPrintJob* pJob);
  void SendQuillcode_ENDC(CApiPrintJob* pJob);
  void SendQuillcode_TERM(CApiPrintJob* pJob);
  void SendQuillcode_NoScreen(CApiPrintJob* pJob);
  void SendQuillcode_CMOD(CApiPrintJob* pJob);
  void SendQuillcode_SMNT(CApiPrintJob* pJob);
  void SendQuillcode_SCRN(CApiPrintJob* pJob);
  void SendQuillcode_GRAY(CApiPrintJob* pJob);
  void SendQuillcode_GLOS(CApiPrintJob* pJob);
  void SendQuillcode_MCLR(CApiPrintJob* pJob);
  void SendQuillcode_LGHT1(CApiPrintJob* pJob);
  void SendQuillcode_LGHT0(CApiPrintJob* pJob);
  void SendQuillcode_SATU(CApiPrintJob* pJob);
  void SendQuillcode_RGBL(CApiPrintJob* pJob);
  void SendQuillcode_HUE(CApiPrintJob* pJob);
  void SendQuillcode_CustomColorSpace(CApiPrintJob* pJob);
  void SendQuillcode_SIR(CApiPrintJob* pJob);
  // Nothing for an account code holding a double quote, a semicolon or a
  // byte below 0x20 (the command language has no escape).
  void SendQuillcode_ACNT(CApiPrintJob* pJob);
  void SendQuillcodeCommentPaper(CApiPrintJob* pJob);
  void SendQuillcodeCommentMediaType(CApiPrintJob* pJob);
  // Calls the job control of every plug-in wrapper (kind 10) of a job with
  // two feature sets or more; does not ask the gate.
  void SendPlugInPJL(CApiPrintJob* pJob, INT nPhase, INT nReserved);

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
