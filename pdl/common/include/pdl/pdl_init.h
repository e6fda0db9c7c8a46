// CPDLInit: the base every PDL emitter carries beside its CApiPDL interface
// (the PostScript-compatible emitter and the PCL XL, PCL5c and PCL5e
// emitters alike). It holds the per-job state that the job-ticket writers
// and the page setup share, and the writers themselves.
//
// One base per emitter, one emitter per print job; nothing in it is shared
// between threads.
#pragma once

#include <cstddef>
#include <string>

#include "platform/types.h"

class CApiPrintJob;
class CApiRender;
class CApiObjBrush;
class CApiObjBitmap;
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
  // Whether the run uses glyph ids beyond the font's glyph count ('maxp';
  // one under 6 bytes counts as unreadable) or characters of its character
  // set's end-user-defined range; false for device fonts.
  static bool HasEudcOrMissingGlyph(const TextOutEvent* pText);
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
  // in one write; nothing when a condition fails. A device that does not
  // take the command language (a universal driver's device that is not the
  // maker's own) receives no "!R!" byte of any kind, comment lines included.
  static bool IsQuillcodeEnabled(CApiPrintJob* pJob);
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

  // ---- Manual-duplex instruction pages (the page that opens a manual-duplex
  // job and tells the user how to put the printed stack back).
  // Gives pBitmap the format of the job's page surface (width and height
  // exchanged for a landscape page) as a DIB section and draws the page into
  // it; false without a page surface, render object or bitmap handle.
  bool DrawManualDuplexInstructionPage(CApiPrintJob* pJob, CApiObjBitmap* pBitmap);
  // Writes the page in the command language in one write; the block never
  // exceeds kInstructionPageBufferSize - 1 bytes: texts are cut at a
  // character boundary to fit and lose double quotes, semicolons and control
  // bytes. Always true.
  static constexpr size_t kInstructionPageBufferSize = 4000;
  bool SendManualDuplexInstructionPage(CApiPrintJob* pJob);
  // One filled arrow of the page: x its centre, y its top, sx and sy pixels
  // per inch; pointing down for the long edge, up for the short edge.
  static void DrawInstructionArrow(HDC hdc, INT x, INT y, FLOAT sx, FLOAT sy, bool bShortEdge);

  // Job name (built once per job) and the text conversions of job information
  // Builds the job name into pszOut (at least kJobNameOutSize bytes; the name
  // holds at most kJobNameOutSize - 1 bytes, never a byte 1-31 or a double
  // quote) and keeps it for the rest of the job.
  static constexpr size_t kJobNameOutSize = 257;
  void ModifyJobName(char* pszOut, CApiPrintJob* pJob);
  void ModifyJobNameUTF8(char* pszOut, CApiPrintJob* pJob);
  // pszText is a terminated text in the system code page in a buffer of
  // nWorkSize bytes; unless bNoStamp (or the job keeps names unstamped) it is
  // stamped and limited, within those bytes. Returns pszOut (512 bytes)
  // holding the text in UTF-8.
  static constexpr size_t kPjlUtf8OutSize = 512;
  char* ConvertPJLStringToUTF8(char* pszText, char* pszOut, CApiPrintJob* pJob, BOOL bNoStamp, int nWorkSize);
  // pszName holds at least 81 bytes; the result is at most 80 bytes.
  void AppendJobNumberSuffix(char* pszName, CApiPrintJob* pJob, BOOL bAdvance);
  DWORD GetJobNumber(CApiPrintJob* pJob);
  BOOL SetJobNumber(DWORD dwNumber, CApiPrintJob* pJob);
  // pszName holds at least 260 bytes (81 when the user's short job name is set).
  void MakeCustomBoxFileName(char* pszName, CApiPrintJob* pJob);
  // pszText holds at least 260 bytes; the result keeps at most nLimit bytes
  // and never ends inside a doubled backslash.
  static void DoubleBackslashes(char* pszText, int nLimit);
  // Appends pszSource to the terminated text in pszDest (cbDest bytes) with a
  // backslash before every double quote and backslash; stops before an
  // escaped character that would not fit. Returns pszDest.
  static char* EscapePJLString(const char* pszSource, char* pszDest, size_t cbDest);
  static constexpr size_t kCopyStringWUnits = 400;
  static constexpr size_t kCopyStringABytes = 16384;
  LPWSTR CopyStringW(LPWSTR pszDest, const char* pszSource, BOOL bForce);
  char* CopyStringA(char* pszDest, LPCWSTR pszSource, BOOL bForce);

  // PJL job-information lines, paper and media-type names, client switches
  void SendPJL_SETJOBNAME(CApiPrintJob* pJob);
  void SendPJL_SETUSERNAME(CApiPrintJob* pJob);
  void SendPJL_DOMAINNAME(CApiPrintJob* pJob);
  void SendPJL_KJOBFINISHNOTICE(CApiPrintJob* pJob);
  void SendPJL_KJOBSUSPENDMODE(CApiPrintJob* pJob);
  static constexpr size_t kEnumNameSize = 64;
  BOOL GetPaperEnumName(CApiPrintJob* pJob, WORD wPaper, char* pszOut);
  BOOL GetMediaTypeEnumName(CApiPrintJob* pJob, WORD wMediaType, char* pszOut);
  BOOL IsJobAccountClient(CApiPrintJob* pJob);
  BOOL IsUserLoginClient(CApiPrintJob* pJob);
  static BOOL IsWin8OrLater();

  // Virtual mailboxes
  static constexpr DWORD kVmbRecordSize = 98;
  static constexpr DWORD kVmbMaxCount = 256;
  static constexpr size_t kVmbMaxItem = 31;
  BOOL LoadVirtualMailboxes(CApiPrintJob* pJob);
  static BOOL IsVirtualMailboxSelected(DWORD dwIndex, const void* pdMain);
  void ParseMailboxList(const char* pszList);
  static BOOL ParseMailboxRange(const char* pszItem, DWORD* pdwRange);
  static char* TrimLeadingSpace(char* pszText);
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

  // ---- Job-ticket lines. Every writer takes the print job, reads the settings
  // afresh and writes its lines through the job; nothing when its conditions
  // fail.
  // Device and identification lines; the virtual-mailbox commands (the
  // box-storage writer of job-storage mode 7)
  void SendUEL(CApiPrintJob* pJob);
  void SendQuillcode_SEM6(CApiPrintJob* pJob);
  void SendQuillcode_SEM9(CApiPrintJob* pJob);
  void SendPJL_TIMEOUT(CApiPrintJob* pJob);
  void SendPJL_RDYMSG(CApiPrintJob* pJob);
  void SendPJL_RESOLUTION(CApiPrintJob* pJob);
  void SendPJL_BITSPERPIXEL(CApiPrintJob* pJob);
  void SendPJL_KRESOLUTIONCONVERSION(CApiPrintJob* pJob);
  void SendPJL_ECONOMODE(CApiPrintJob* pJob);
  void SendPJL_ECONOMODE_LEVEL(CApiPrintJob* pJob);
  void SendPJL_KECOPLEVEL(CApiPrintJob* pJob);
  void SendPJL_BOOKLET(CApiPrintJob* pJob);
  void SendPJL_INFO(CApiPrintJob* pJob);
  void SendPJL_ISPM(CApiPrintJob* pJob);
  void SendPJL_KPJRI(CApiPrintJob* pJob);
  void SendPJL_ENTERLANGUAGE(CApiPrintJob* pJob);
  void SendQuillcode_VMB(CApiPrintJob* pJob);
  // Loads the system's IP helper library into m_hIpHelper when it is not
  // loaded yet (by its narrow name on platform code 3) and keeps it until
  // the destructor or the token writer frees it; false without it.
  bool LoadIpHelper(CApiPrintJob* pJob);
  // The client's address text for the summary comment ("0.0.0.0" first):
  // the first IPv4 address other than 0 and 127.0.0.1, else the last
  // Ethernet adapter's address, else the IPv6 text of the driver folder's
  // "VQPLSWIP.DLL". cbAddress is at least 8; FALSE when none could be asked.
  BOOL GetClientIPAddress(char* pszAddress, size_t cbAddress, CApiPrintJob* pJob);
  // Job name, job storage and box lines
  void SendPJL_JOBNAME(CApiPrintJob* pJob);
  void SendPJL_DUPLEX(CApiPrintJob* pJob);
  // False when the stored access code of a private or stored job cannot be
  // read (no buffer for it): the writer then stops before its hold lines,
  // and the header that calls it stops there as well.
  bool SendPJL_JOBSTORAGE(CApiPrintJob* pJob);
  // The job name again at the end of the job, then an empty panel message.
  void SendPJL_EOJNAME(CApiPrintJob* pJob);
  // Hold lines of the job-storage modes. The key goes out escaped; the
  // code-job writers take pdMain.
  void SendPJL_HOLDPUBLIC(CApiPrintJob* pJob);
  void SendPJL_HOLDPROOF(CApiPrintJob* pJob);
  void SendPJL_HOLDSTORE(CApiPrintJob* pJob, const char* pszKey);
  void SendPJL_HOLDPRIVATE(CApiPrintJob* pJob, const char* pszKey);
  void SendPJL_HOLDKTEMPORARY(CApiPrintJob* pJob, const void* pdMain);
  void SendPJL_HOLDKPERMANENT(CApiPrintJob* pJob, const void* pdMain);
  void SendPJL_HOLDKVIRTUALMAILBOX(CApiPrintJob* pJob);
  // The name of the JOB, EOJ and SET JOBNAME lines into pszOut
  // (kJobLineNameSize bytes); false when the job has no pdMain to decide the
  // form by.
  static constexpr size_t kJobLineNameSize = 520;
  bool FormJobLineName(CApiPrintJob* pJob, char* pszOut);
  // Clears n + 1 bytes of pszOut, then turns each of the n input bytes 0-9
  // into its digit, keeps ASCII digits and ends the text at any other byte.
  static char* NormalizeDigits(char* pszOut, const BYTE* pIn, size_t n);
  // Copies a terminated text into cbDest bytes (cut to fit, always
  // terminated) and returns pszDest.
  static char* CopyText(char* pszDest, size_t cbDest, const char* pszSource);
  // The access code of job-storage mode 2 (bStore) or 3 into pszOut
  // (kAccessCodeSize bytes): with the prompt bit the one-shot per-user code
  // (read and deleted), else the remembered code, else the default access
  // code. A code too long for the model's code length, or holding a control
  // byte, counts as missing. Without the prompt and without a remembered
  // code a job-storage code stays empty unless bDefaultWhenNone. False when
  // the buffer for the remembered code cannot be had (pszOut then empty);
  // tests make that allocation fail at the test point kStoredCodeBufferPoint
  // (platform/testpoint.h) with an action that throws std::bad_alloc.
  static constexpr size_t kAccessCodeSize = 33;
  static constexpr char kStoredCodeBufferPoint[] = "stored-access-code-buffer";
  bool GetJobAccessCode(CApiPrintJob* pJob, bool bStore, char* pszOut, bool bDefaultWhenNone = false);
  // The four-digit default access code: the setting "DefaultAccessCode" when
  // it holds four digits, else "7391".
  static std::string DefaultAccessCode();
  // The user box of a job (storage mode 10): its number and password by the
  // box mode, the shell and spreadsheet tests; bPrompted when the print-time
  // values ZvBoxNumber and ZvBoxPassword were the source (the caller deletes
  // them), bClearHandOff when the "PrinterName" hand-off is to go.
  struct UserBoxValues {
    WORD wNumber = 0;
    std::string password;
    DWORD cbNumberData = 0;  // bytes of the box-number value read, 0 when none
    const char* pszSource = "private block";
    bool bPrompted = false;
    bool bClearHandOff = true;
  };
  UserBoxValues ReadUserBoxValues(CApiPrintJob* pJob);
  // Finishing and output lines (older variable set)
  void SendPJL_KJOBMANAGERCODE(CApiPrintJob* pJob);
  void SendPJL_MJOBMANAGERCODE(CApiPrintJob* pJob);
  void SendPJL_MTANDEM(CApiPrintJob* pJob);
  void SendPJL_PAGEPROTECT(CApiPrintJob* pJob);
  void SendPJL_MSORT(CApiPrintJob* pJob);
  void SendPJL_MBOOKLET(CApiPrintJob* pJob);
  void SendPJL_MSTAPLER(CApiPrintJob* pJob);
  void SendPJL_MHOLEPUNCH(CApiPrintJob* pJob);
  void SendPJL_MCOVER(CApiPrintJob* pJob);
  void SendPJL_MINSERTTRAY(CApiPrintJob* pJob);
  void SendPJL_MINPUT(CApiPrintJob* pJob);
  void SendPJL_MOUTBIN(CApiPrintJob* pJob);
  void SendPJL_MJOBPROCESS(CApiPrintJob* pJob);
  void SendPJL_FINISH(CApiPrintJob* pJob);
  void SendPJL_QTY(CApiPrintJob* pJob);
  void SendPJL_OUTBIN(CApiPrintJob* pJob);
  void SendPJL_RET(CApiPrintJob* pJob);
  void SendPJL_MJOBRESERVE(CApiPrintJob* pJob);
  void SendPJL_MBOOKLETDIRECTION(CApiPrintJob* pJob);
  void SendPJL_MBOOKLETSIZE(CApiPrintJob* pJob);
  void SendPJL_MCOVERTRAY(CApiPrintJob* pJob);
  void SendPJL_MINSERTTYPE(CApiPrintJob* pJob);
  void SendPJL_MSHEET(CApiPrintJob* pJob);
  void SendPJL_MINSERTCOPY(CApiPrintJob* pJob);
  void SendPJL_MSEPARATIONTRAY(CApiPrintJob* pJob);
  void SendPJL_USERNAMEJOBNAME(CApiPrintJob* pJob);
  void SendPJL_MBOX(CApiPrintJob* pJob);
  // Extended finishing lines
  void SendPJL_KOUTBIN(CApiPrintJob* pJob);
  void SendPJL_KFOLD(CApiPrintJob* pJob);
  void SendPJL_STAPLEOPTION(CApiPrintJob* pJob);
  void SendPJL_STAPLEOPTIONEX(CApiPrintJob* pJob);
  void SendPJL_KPUNCHOPTION(CApiPrintJob* pJob);
  void SendPJL_KPUNCHOPTIONEX(CApiPrintJob* pJob);
  void SendPJL_KROTATEDCOLLATION(CApiPrintJob* pJob);
  void SendPJL_KCOLORPRODUCT(CApiPrintJob* pJob);
  // Login, box and print-management lines; the command-language colour groups
  void SendPJL_SETVQPM2(CApiPrintJob* pJob);
  void SendPJL_SETUSERLOGIN(CApiPrintJob* pJob);
  void SendPJL_SETUSERBOX(CApiPrintJob* pJob);
  void SendPJL_CARBONCOPY(CApiPrintJob* pJob);
  void SendPJL_KQUIETMODE(CApiPrintJob* pJob);
  void SendQuillcode_ColorSettings(CApiPrintJob* pJob);
  void SendQuillcode_ColorAdjust(CApiPrintJob* pJob);
  // Status, colour and image-quality lines
  void SendPJL_OPMSG(CApiPrintJob* pJob);
  void SendPJL_KSENDADDR(CApiPrintJob* pJob);
  void SendPJL_KSENDPORT(CApiPrintJob* pJob);
  void SendPJL_KLOCKKEY(CApiPrintJob* pJob);
  void SendPJL_USTATUSON(CApiPrintJob* pJob);
  void SendPJL_USTATUSOFF(CApiPrintJob* pJob);
  void SendPJL_NOTIFYJOBNAME(CApiPrintJob* pJob);
  void SendPJL_APPCOMMENT(CApiPrintJob* pJob);
  void SendPJL_COLORADJUST(CApiPrintJob* pJob);
  void SendPJL_KFEEDEDGE(CApiPrintJob* pJob);
  void SendPJL_KMIXEDBIND(CApiPrintJob* pJob);
  void SendPJL_KJOBSPOOLPRINT(CApiPrintJob* pJob);
  void SendPJL_KCOLORMODE(CApiPrintJob* pJob);
  void SendPJL_KGLOSS(CApiPrintJob* pJob);
  void SendPJL_KHUE(CApiPrintJob* pJob);
  void SendPJL_KSATURATION(CApiPrintJob* pJob);
  void SendPJL_KLIGHTNESS(CApiPrintJob* pJob);
  void SendPJL_KCONTRAST(CApiPrintJob* pJob);
  void SendPJL_KRGBLEVEL(CApiPrintJob* pJob);
  void SendPJL_KTRAPPING(CApiPrintJob* pJob);
  void SendPJL_KPAGESPERSHEET(CApiPrintJob* pJob);
  void SendPJL_KSECURITYWATERMARK(CApiPrintJob* pJob);
  void SendPJL_KHALFSPEEDMODE(CApiPrintJob* pJob);
  void SendPJL_KBARCODEWIDTHADJMODE(CApiPrintJob* pJob);
  void SendPJL_KMANUALDUPLEX(CApiPrintJob* pJob);
  void SendPJL_KPRINTGRAYS(CApiPrintJob* pJob);
  void SendPJL_KSCREENMODE(CApiPrintJob* pJob);
  void SendPJL_KMOIREPREVENTION(CApiPrintJob* pJob);
  void SendPJL_KSUPERRESOLUTION(CApiPrintJob* pJob);
  // The destination list of the PostScript collate settings of a
  // virtual-mailbox job (rebuilds the mailbox list and bin set).
  void SendUICollateDetails(CApiPrintJob* pJob);
  // "SHORTEDGE \r\n" for the two-bit edge codes 2 and 3, else "LONGEDGE \r\n".
  void WriteEdgeValue(CApiPrintJob* pJob, DWORD dwEdge);
  // The seven-digit lock-key number: the setting kLockKeySetting when it is
  // seven digits, else the built-in default.
  static constexpr char kLockKeySetting[] = "LockKeyNumber";
  static std::string LockKeyNumber();
  // "HKEY_CURRENT_USER\<the printer's per-user key>\PolicyManager" in
  // UTF-16 (creating the key); false when it does not fit cchPath.
  bool GetPolicyManagerRegPath(CApiPrintJob* pJob, LPWSTR pszPath, DWORD cchPath);
  // Destroys the policy object and frees the policy module.
  void ReleasePolicyModule();
  // Job information lines
  void SendPJL_JOBINFO(CApiPrintJob* pJob);
  // PJL job header (full and selective) and the command-language job block
  // (long and short)
  // The full header is false when it stopped at the job-storage lines.
  bool SendPJLJobHeader(CApiPrintJob* pJob);
  void SendPJLJobHeaderSelective(CApiPrintJob* pJob);
  void SendQuillcodeJobHeader(CApiPrintJob* pJob);
  void SendQuillcodeJobTrailer(CApiPrintJob* pJob);
  // The ticket that opens a PCL-family job: the selective header and the
  // short block when the model asks for it (model flag d190.14; never for
  // PCL5c), else the full header and the long block.
  void SendJobTicket(CApiPrintJob* pJob);
  // The identification token and ISPM comment of the full header, when the
  // model asks for them, the library loads and the job's storage settings
  // allow them.
  void SendIdentificationPair(CApiPrintJob* pJob);

  // ---- PCL XL stream header: ") HP-PCL XL;<class>;<revision>;Comment ..."
  // with CR LF in one write; returns what the write returned.
  static constexpr size_t kPclXlStreamHeaderSize = 63;
  BOOL SendPclXlStreamHeader(CApiPrintJob* pJob);

  // ---- End of job: the accounting feature set's notice and the colour
  // page-count log "VQACNT.log".
  // The first kind-5 feature set of a job with more than one feature set is
  // told that the job ended; its answer, false without one.
  bool NotifyAccountingPlugIn(CApiPrintJob* pJob);
  // A "FeatureSet%d" module record from number 2 on names pszModule (exact).
  bool IsFeatureSetModuleInstalled(CApiPrintJob* pJob, LPCSTR pszModule);
  // The machine-wide switch "IsColorPageCounterLog" (first byte 1).
  bool IsColorPageCounterLog(CApiPrintJob* pJob);
  // Appends the job's line (counts times copies) once per object; false only
  // when the log cannot be opened, pruned or written.
  bool CreateColorCountLog(CApiPrintJob* pJob, DWORD dwColorPages, DWORD dwMonoPages);
  // Drops the lines older than 30 days after the first line; *pbTruncated
  // when the file was rewritten.
  bool ManageColorCountLog(HANDLE hFile, DWORD dwFileSize, bool* pbTruncated);
  bool CreateColorCountHeader(HANDLE hFile);
  static int DayOfYear(int nYear, int nMonth, int nDay);
};
