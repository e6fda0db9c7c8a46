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

  // Finishing rotation, paper, tray and duplex mapping: the values a page
  // header needs, read afresh from the job's settings on every call.
  // Orientation codes: 0 portrait, 1 landscape, 2 and 3 the same turned by
  // 180 degrees.
  BYTE GetStapleRotation(CApiPrintJob* pJob);
  // For models with the extended staple and punch positions.
  BYTE GetStapleRotationEx(CApiPrintJob* pJob);
  // Chooses between the two rotations as the emitters do; true for 2 or 3.
  bool NeedsFinishingRotation(CApiPrintJob* pJob);
  // The output paper is one of the model's rotated-collation sizes.
  bool IsRotateCollateSize(CApiPrintJob* pJob);
  // 0 simplex, 1 long edge, 2 short edge (PJL and PCL5). The three duplex
  // operations clear pdMain +64 bits 0 and 3 when no duplex unit is usable.
  INT GetDuplexMode(CApiPrintJob* pJob);
  // -1 simplex, 1 long-edge (vertical) binding, 0 short-edge binding (PCL XL).
  SHORT GetXLDuplexBinding(CApiPrintJob* pJob);
  // 2 long edge, 3 short edge; with duplex off the stored duplex kind.
  INT GetEffectiveDuplexMode(CApiPrintJob* pJob);
  // Media-size code: 0-18 the PCL XL enumeration, 100 on the device's
  // extended codes, 266 a custom size.
  WORD GetDmPaperSize(CApiPrintJob* pJob);
  WORD GetDmPaperSizeXL11(CApiPrintJob* pJob);
  WORD GetDmPaperSizeXL20(CApiPrintJob* pJob);
  // Media-source code: 0 default, 1 automatic, 100-111 and 199 the trays.
  WORD GetMediaSource(CApiPrintJob* pJob);
  // The source of a cover, transparency or (bInsert) insert sheet.
  WORD GetSpecialSheetSource(CApiPrintJob* pJob, bool bInsert);
  // The copies the device makes itself; at least 1.
  WORD GetDeviceCopies(CApiPrintJob* pJob);
  // Printable width / height in 1/720 inch at a resolution in dots per inch.
  DWORD DeviceUnitsX(CApiPrintJob* pJob, WORD wResolution);
  DWORD DeviceUnitsY(CApiPrintJob* pJob, WORD wResolution);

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
};
