// PRINTER_SETUP: the per-printer setup record kept in the printer-data value
// "Setup" (with the backup copy "Setup_Copy"; a client of a shared printer
// may keep its own copy in its per-user key).
//
// The record holds the administrator's and the installer's decisions for one
// printer: installed device options, the page-description language in use,
// administrator locks and flags, the management code, user-login and
// print-management settings and the save stamp. The layout below is the
// stored form, version kPrinterSetupVersion, kPrinterSetupSize bytes, little
// endian. Fields whose meaning is owned by other code and not needed here
// are kept as reserved bytes; they are copied unchanged.
//
// Text fields (sz..., wsz...) are NUL-terminated within their width. Password
// fields hold the stored-password form (password_cipher.h) and are read only
// through ReadStoredPassword; an all-zero password field holds no password.
// Neither login ids nor passwords are ever written to debug output.
#pragma once

#include <cstddef>

#include "platform/types.h"

inline constexpr char kPrinterSetupValueName[] = "Setup";
inline constexpr char kPrinterSetupCopyValueName[] = "Setup_Copy";
inline constexpr WCHAR kPrinterSetupValueNameW[] = u"Setup";
inline constexpr WCHAR kPrinterSetupCopyValueNameW[] = u"Setup_Copy";
inline constexpr DWORD kPrinterSetupSize = 6936;
inline constexpr DWORD kPrinterSetupVersion = 308;

// Bit 22 of sAdminFlags.dwFlags (+16): set once a GUI-lock password was set
// (or the record was checked for one on upgrade); it stays set.
inline constexpr DWORD kAdminFlagIdtChecked = 1u << 22;
// The security lock pair: the security settings are locked when both bits
// are set, bit 18 of sAdminFlags.dwFlags (+16) and bit 6 of the lock word
// sAdminFlags3.dwFlags (+1920). The upgrade of a record sets the pair when a
// GUI-lock password ("IDTPassword") exists.
inline constexpr DWORD kAdminFlagSecurityLock = 1u << 18;
inline constexpr DWORD kLockWordSecurityLock = 1u << 6;
// Further bits of sAdminFlags.dwFlags (+16): the first bit of the duplex and
// pages-per-sheet lock pairs (their second bits are bits 2 and 3 of the lock
// word +1920), the GUI locks protected by the "IDTPassword" value, and a
// watermark kept on while a poster is chosen.
inline constexpr DWORD kAdminFlagDuplexLock = 1u << 14;
inline constexpr DWORD kAdminFlagNupLock = 1u << 15;
inline constexpr DWORD kAdminFlagIdtPassword = 1u << 20;
inline constexpr DWORD kAdminFlagWatermarkWithoutPoster = 1u << 23;
inline constexpr DWORD kLockWordDuplexLock = 1u << 2;
inline constexpr DWORD kLockWordNupLock = 1u << 3;
// The lock bits of sAdminFlags.dwFlags (+16) that unlocking the security
// tab with the ID-tracking password clears (bit 7 too when the page state
// is non-zero), and the bit of the lock word (+1920) it clears.
inline constexpr DWORD kAdminFlagColorLock = 1u << 7;
inline constexpr DWORD kAdminFlagLockA = 1u << 14;
inline constexpr DWORD kAdminFlagLockB = 1u << 15;
inline constexpr DWORD kAdminFlagSecurityEditLock = 1u << 16;
inline constexpr DWORD kAdminFlagLockC = 1u << 17;
inline constexpr DWORD kAdminFlagSecurityForced = 1u << 19;
inline constexpr DWORD kSecurityUnlockClearedFlags = 0x100000u | 0x80000u | 0x4000u | 0x8000u | 0x10000u |
                                                      0x20000u | 0x40000u | 0x800000u;
inline constexpr DWORD kLockWordSecurityUnlock = 1u << 1;
// Bits of wTpdlOptions (+232): the TPDL option (bit 2) and more than one page
// per sheet chosen (bit 15).
inline constexpr WORD kTpdlOptionBit = 1u << 2;
inline constexpr WORD kTpdlMultiplePagesPerSheet = 1u << 15;

// Widths with which the password fields below are kept in stored form.
inline constexpr int kSetupPdfPasswordWidth = 32;      // +422, +454
inline constexpr int kSetupLoginPasswordWidth = 17;    // sAdminFlags2.szPassword
// sAdminFlags3.szPasswordExt3 takes passwords of at most 64 characters in
// stored form of width 65 inside its 129 bytes. Read it with this width too:
// that also reads a field stored with width 129 whose text fits in 64
// characters (the first 65 bytes of such a field are the width-65 form).
inline constexpr int kSetupLoginPasswordExtWidth = 65;
inline constexpr int kSetupGuiLockPasswordWidth = 32;  // +1324
inline constexpr int kSetupVqpmPasswordWidth = 130;    // +3478

#pragma pack(push, 1)

// Administrator flags and the job-accounting code (+16).
struct ADMIN_FLAGS {
  DWORD dwFlags;          // +16 second flag word (job accounting, first bit of each lock pair)
  BYTE bFixedCode;        // +20 job-accounting switch: fixed code
  BYTE bCodeList;         // +21 job-accounting switch: code list
  CHAR szManageCode[10];  // +22 management code, at most 9 characters
};

// User login, short form (+1020).
struct ADMIN_FLAGS2 {
  BYTE bUserLogin;      // +1020 user login on
  BYTE bUserIDList;     // +1021 login checked against / chosen from the user-login list
  BYTE bPrompt;         // +1022 ask for the login at print time
  CHAR szUserID[17];    // +1023 login user id, at most 16 characters
  BYTE szPassword[17];  // +1040 login password, stored form of width 17
};

// Lock word and user login, extended and long forms (+1920).
struct ADMIN_FLAGS3 {
  DWORD dwFlags;            // +1920 lock word: second bit of each lock pair (bits 0 to 6)
  CHAR szUserIDExt3[129];   // +1924 login user id, extended form
  BYTE szPasswordExt3[129]; // +2053 login password, extended form (stored form)
  CHAR szUserIDExt4[322];   // +2182 login user id, long form (UTF-8)
};

struct PRINTER_SETUP {
  DWORD dwSize;                   // +0 kPrinterSetupSize
  DWORD dwVersion;                // +4 kPrinterSetupVersion
  DWORD dwOptionFlags;            // +8 device option and output flag word
  WORD wFinisherType;             // +12 finisher-type word
  BYTE abReserved14[2];           // +14
  ADMIN_FLAGS sAdminFlags;        // +16
  WORD wPanelMessageSource;       // +32
  BYTE abReserved34[2];           // +34
  DWORD dwInstalledOptions;       // +36 bit i: device-option record i installed
  DWORD dwInstalledMemory;        // +40 installed memory in MB
  DWORD dwRamDiskSize;            // +44 RAM-disk size in MB
  DWORD dwRasterFlags;            // +48 bit 0 raster (GDI) mode; first word of the PDL settings
  BYTE abPdlSettings52[40];       // +52 rest of the PDL settings begun at +48
  DWORD dwPdlOptionFlags;         // +92
  CHAR szUserNameOld[32];         // +96 user name of older layouts
  CHAR szDepartmentOld[32];       // +128 department of older layouts
  // +160 the administrator password's entry field: a password dialog once
  // handed the typed text over here; never read as a password, only wiped.
  CHAR szAdminPasswordEntry[32];
  BYTE bPdlModuleNo;              // +192 number n of the "PDL%d" module record in use (0 none)
  BYTE bPdlId;                    // +193 PDL id of that language
  BYTE abPdlReserved194[2];       // +194 rest of the PDL choice unit
  DWORD dwPdlTextOptions;         // +196 bit 1 print text as black (the PCL5 modules' dialogs)
  BYTE bRenderModuleNo;           // +200 number of the "Render%d" record to use
  BYTE abReserved201[3];          // +201
  DWORD dwPdlFeatures;            // +204
  WORD wPclXlOptions;             // +208 bit 4 PCL XL print area
  BYTE abReserved210[2];          // +210
  DWORD dwPclXlOptionsEx;         // +212 bit 2 PCL XL option
  WORD wPdlOptions216;            // +216 bit 3 print text as black, the PCL5c module's copy
  BYTE abReserved218[6];          // +218
  WORD wPdlOptions224;            // +224 bit 3 print text as black, the PCL5e module's copy
  BYTE abReserved226[6];          // +226
  WORD wTpdlOptions;              // +232 bit 2 TPDL option
  SHORT sUnits;                   // +234 units
  WORD wOptions236;               // +236
  WORD wOptions238;               // +238
  WORD wOptions240;               // +240
  BYTE bOption242;                // +242
  BYTE abReserved243[9];          // +243
  BYTE bUserSetChange;            // +252 the user's own language choice applies
  BYTE abReserved253[3];          // +253
  DWORD dwUserLangID;             // +256 language used when +252 is on (low 16 bits)
  WORD wSetupLangID;              // +260 user-interface language at creation
  BYTE abReserved262[106];        // +262
  WORD wJobStorageFlags;          // +368
  BYTE abReserved370[6];          // +370
  BYTE abOptions376[32];          // +376
  DWORD dwOptions408;             // +408
  WORD wPdfFlags;                 // +412
  WORD wPdfMarker;                // +414
  WORD wPdfSaveToFile;            // +416 bit 0 save to file
  WORD wPdfEncryption;            // +418
  WORD wPdfPasswordFlags;         // +420
  BYTE szPdfPermissionsPassword[32];  // +422 stored form of width 32
  BYTE szPdfOpenPassword[32];     // +454 stored form of width 32
  BYTE abReserved486[2];          // +486
  INT nPdfPermissions;            // +488 permissions of the PDF output
  DWORD dwPdfSaveOptions;         // +492
  BYTE abReserved496[2];          // +496
  WCHAR wszPdfFolder[260];        // +498 output folder
  BYTE abReserved1018[2];         // +1018
  ADMIN_FLAGS2 sAdminFlags2;      // +1020
  BYTE abReserved1057[129];       // +1057
  CHAR szLoginText1186[65];       // +1186 further login text
  CHAR szLoginText1251[65];       // +1251 further login text
  DWORD dwOptions1316;            // +1316
  BYTE abReserved1320[4];         // +1320
  BYTE abGuiLockPassword[32];     // +1324 GUI-lock password block, stored form of width 32
  union {
    BYTE abReserved1356[564];     // +1356
    // +1356 the ID-tracking password a lock prompt once left here (older
    // pages): never read as a password, only wiped.
    CHAR szIDTPasswordEntry[32];
    struct {
      BYTE abReserved1356To1396[40];  // +1356
      WCHAR wszPdfFilePath[260];      // +1396 the PDF file the user chose at print time (job copy)
      WORD wPdfFileState;             // +1916 bit 0 from the user's "ZvPDFFileState" (job copy)
      BYTE abReserved1918[2];         // +1918
    };
  };
  ADMIN_FLAGS3 sAdminFlags3;      // +1920
  BYTE abReserved2504[328];       // +2504
  BYTE bInstallVqpm;              // +2832 the print-policy manager is installed
  BYTE bVqpm;                     // +2833 print management is switched on
  WCHAR wszVqpmUserName[322];     // +2834 print-policy manager user name
  BYTE abVqpmPassword[130];       // +3478 print-policy manager password, stored form of width 130
  WCHAR wServername[261];         // +3608 print-policy manager server
  WCHAR wPort[17];                // +4130 print-policy manager port ("9094" by default)
  BYTE bPolicyRestrictPrint;      // +4164 printing restricted by directory policy
  BYTE bPolicyNotifyFixed;        // +4165
  BYTE abReserved4166[2];         // +4166
  DWORD dwPolicyNotifyRefuse;     // +4168
  DWORD dwPolicyManagerAuthentication;  // +4172
  DWORD dwSaveDate;               // +4176 save stamp, first word
  DWORD dwSaveTime;               // +4180 save stamp, second word
  BYTE bJobEmail;                 // +4184 e-mail notification on
  BYTE bJobEmailOption;           // +4185 e-mail notification switch
  BYTE bJobEmailPrompt;           // +4186 ask for the address
  BYTE abReserved4187[1];         // +4187
  WCHAR wszJobEmail[129];         // +4188 e-mail address
  BYTE abReserved4446[2];         // +4446
  DWORD dwProfileFlags;           // +4448 bit 0 hide the factory-default profile
  BYTE bDisplayAccountInfoAfterPrint;  // +4452
  BYTE bCustomMediaNames;         // +4453 custom media names in use
  BYTE abReserved4454[2];         // +4454
  WORD wXpsSaveFlags;             // +4456 bit 0 save to file, bit 1 into the folder without asking
  BYTE abReserved4458[2];         // +4458
  DWORD dwXpsSaveOptions;         // +4460
  WCHAR wszXpsFolder[260];        // +4464 output folder
  BYTE bAutoDetectSiteServer;     // +4984
  BYTE bJobHold;                  // +4985 hold jobs after printing (with the e-mail notice)
  CHAR szUserName[260];           // +4986 user name
  CHAR szDepartment[260];         // +5246 department
  WCHAR wszJobEmailExt[257];      // +5506 long e-mail address
  DWORD dwLargeSizeTurn;          // +6020 bit 0: on A3 models large landscape sizes turn the other way
  // +6024 the print-management override, which the administrator dialog
  // takes from the print-policy module (job accounting and user login are
  // then switched off there). When a job starts it asks for the user's
  // print-management name (the user-login list prompt); that name goes to
  // wszPrintOptionJobRelay and the job's user-name line, and the status
  // monitor is not offered.
  BYTE bPolicyOverride;
  BYTE abReserved6025[1];         // +6025
  WCHAR wszPrintOptionJobRelay[322];  // +6026 print-management user name of the port
  CHAR szPdfJobNameStamp[32];     // +6670 replaces the job name's stamp for PDF output (+416 bit 0)
  BYTE abReserved6702[230];       // +6702
  DWORD dwColorSyncFlags;         // +6932
};

#pragma pack(pop)

static_assert(sizeof(ADMIN_FLAGS) == 16);
static_assert(sizeof(ADMIN_FLAGS2) == 37);
static_assert(sizeof(ADMIN_FLAGS3) == 584);
static_assert(sizeof(PRINTER_SETUP) == kPrinterSetupSize);

static_assert(offsetof(PRINTER_SETUP, dwSize) == 0);
static_assert(offsetof(PRINTER_SETUP, dwVersion) == 4);
static_assert(offsetof(PRINTER_SETUP, dwOptionFlags) == 8);
static_assert(offsetof(PRINTER_SETUP, wFinisherType) == 12);
static_assert(offsetof(PRINTER_SETUP, sAdminFlags) == 16);
static_assert(offsetof(PRINTER_SETUP, sAdminFlags.dwFlags) == 16);
static_assert(offsetof(PRINTER_SETUP, sAdminFlags.bFixedCode) == 20);
static_assert(offsetof(PRINTER_SETUP, sAdminFlags.bCodeList) == 21);
static_assert(offsetof(PRINTER_SETUP, sAdminFlags.szManageCode) == 22);
static_assert(offsetof(PRINTER_SETUP, wPanelMessageSource) == 32);
static_assert(offsetof(PRINTER_SETUP, dwInstalledOptions) == 36);
static_assert(offsetof(PRINTER_SETUP, dwInstalledMemory) == 40);
static_assert(offsetof(PRINTER_SETUP, dwRamDiskSize) == 44);
static_assert(offsetof(PRINTER_SETUP, dwRasterFlags) == 48);
static_assert(offsetof(PRINTER_SETUP, dwPdlOptionFlags) == 92);
static_assert(offsetof(PRINTER_SETUP, szUserNameOld) == 96);
static_assert(offsetof(PRINTER_SETUP, szDepartmentOld) == 128);
static_assert(offsetof(PRINTER_SETUP, bPdlModuleNo) == 192);
static_assert(offsetof(PRINTER_SETUP, bPdlId) == 193);
static_assert(offsetof(PRINTER_SETUP, dwPdlTextOptions) == 196);
static_assert(offsetof(PRINTER_SETUP, bRenderModuleNo) == 200);
static_assert(offsetof(PRINTER_SETUP, dwPdlFeatures) == 204);
static_assert(offsetof(PRINTER_SETUP, wPclXlOptions) == 208);
static_assert(offsetof(PRINTER_SETUP, dwPclXlOptionsEx) == 212);
static_assert(offsetof(PRINTER_SETUP, wPdlOptions216) == 216);
static_assert(offsetof(PRINTER_SETUP, wPdlOptions224) == 224);
static_assert(offsetof(PRINTER_SETUP, wTpdlOptions) == 232);
static_assert(offsetof(PRINTER_SETUP, sUnits) == 234);
static_assert(offsetof(PRINTER_SETUP, wOptions236) == 236);
static_assert(offsetof(PRINTER_SETUP, wOptions238) == 238);
static_assert(offsetof(PRINTER_SETUP, wOptions240) == 240);
static_assert(offsetof(PRINTER_SETUP, bOption242) == 242);
static_assert(offsetof(PRINTER_SETUP, bUserSetChange) == 252);
static_assert(offsetof(PRINTER_SETUP, dwUserLangID) == 256);
static_assert(offsetof(PRINTER_SETUP, wSetupLangID) == 260);
static_assert(offsetof(PRINTER_SETUP, wJobStorageFlags) == 368);
static_assert(offsetof(PRINTER_SETUP, abOptions376) == 376);
static_assert(offsetof(PRINTER_SETUP, dwOptions408) == 408);
static_assert(offsetof(PRINTER_SETUP, wPdfFlags) == 412);
static_assert(offsetof(PRINTER_SETUP, wPdfMarker) == 414);
static_assert(offsetof(PRINTER_SETUP, wPdfSaveToFile) == 416);
static_assert(offsetof(PRINTER_SETUP, wPdfEncryption) == 418);
static_assert(offsetof(PRINTER_SETUP, wPdfPasswordFlags) == 420);
static_assert(offsetof(PRINTER_SETUP, szPdfPermissionsPassword) == 422);
static_assert(offsetof(PRINTER_SETUP, szPdfOpenPassword) == 454);
static_assert(offsetof(PRINTER_SETUP, nPdfPermissions) == 488);
static_assert(offsetof(PRINTER_SETUP, dwPdfSaveOptions) == 492);
static_assert(offsetof(PRINTER_SETUP, wszPdfFolder) == 498);
static_assert(offsetof(PRINTER_SETUP, sAdminFlags2) == 1020);
static_assert(offsetof(PRINTER_SETUP, sAdminFlags2.bUserLogin) == 1020);
static_assert(offsetof(PRINTER_SETUP, sAdminFlags2.bUserIDList) == 1021);
static_assert(offsetof(PRINTER_SETUP, sAdminFlags2.bPrompt) == 1022);
static_assert(offsetof(PRINTER_SETUP, sAdminFlags2.szUserID) == 1023);
static_assert(offsetof(PRINTER_SETUP, sAdminFlags2.szPassword) == 1040);
static_assert(offsetof(PRINTER_SETUP, szLoginText1186) == 1186);
static_assert(offsetof(PRINTER_SETUP, szLoginText1251) == 1251);
static_assert(offsetof(PRINTER_SETUP, dwOptions1316) == 1316);
static_assert(offsetof(PRINTER_SETUP, abGuiLockPassword) == 1324);
static_assert(offsetof(PRINTER_SETUP, szIDTPasswordEntry) == 1356);
static_assert(offsetof(PRINTER_SETUP, wszPdfFilePath) == 1396);
static_assert(offsetof(PRINTER_SETUP, wPdfFileState) == 1916);
static_assert(offsetof(PRINTER_SETUP, szAdminPasswordEntry) == 160);
static_assert(offsetof(PRINTER_SETUP, sAdminFlags3) == 1920);
static_assert(offsetof(PRINTER_SETUP, sAdminFlags3.dwFlags) == 1920);
static_assert(offsetof(PRINTER_SETUP, sAdminFlags3.szUserIDExt3) == 1924);
static_assert(offsetof(PRINTER_SETUP, sAdminFlags3.szPasswordExt3) == 2053);
static_assert(offsetof(PRINTER_SETUP, sAdminFlags3.szUserIDExt4) == 2182);
static_assert(offsetof(PRINTER_SETUP, bInstallVqpm) == 2832);
static_assert(offsetof(PRINTER_SETUP, bVqpm) == 2833);
static_assert(offsetof(PRINTER_SETUP, wszVqpmUserName) == 2834);
static_assert(offsetof(PRINTER_SETUP, abVqpmPassword) == 3478);
static_assert(offsetof(PRINTER_SETUP, wServername) == 3608);
static_assert(offsetof(PRINTER_SETUP, wPort) == 4130);
static_assert(offsetof(PRINTER_SETUP, bPolicyRestrictPrint) == 4164);
static_assert(offsetof(PRINTER_SETUP, bPolicyNotifyFixed) == 4165);
static_assert(offsetof(PRINTER_SETUP, dwPolicyNotifyRefuse) == 4168);
static_assert(offsetof(PRINTER_SETUP, dwPolicyManagerAuthentication) == 4172);
static_assert(offsetof(PRINTER_SETUP, dwSaveDate) == 4176);
static_assert(offsetof(PRINTER_SETUP, dwSaveTime) == 4180);
static_assert(offsetof(PRINTER_SETUP, bJobEmail) == 4184);
static_assert(offsetof(PRINTER_SETUP, bJobEmailOption) == 4185);
static_assert(offsetof(PRINTER_SETUP, bJobEmailPrompt) == 4186);
static_assert(offsetof(PRINTER_SETUP, wszJobEmail) == 4188);
static_assert(offsetof(PRINTER_SETUP, dwProfileFlags) == 4448);
static_assert(offsetof(PRINTER_SETUP, bDisplayAccountInfoAfterPrint) == 4452);
static_assert(offsetof(PRINTER_SETUP, bCustomMediaNames) == 4453);
static_assert(offsetof(PRINTER_SETUP, wXpsSaveFlags) == 4456);
static_assert(offsetof(PRINTER_SETUP, dwXpsSaveOptions) == 4460);
static_assert(offsetof(PRINTER_SETUP, wszXpsFolder) == 4464);
static_assert(offsetof(PRINTER_SETUP, bAutoDetectSiteServer) == 4984);
static_assert(offsetof(PRINTER_SETUP, szUserName) == 4986);
static_assert(offsetof(PRINTER_SETUP, szDepartment) == 5246);
static_assert(offsetof(PRINTER_SETUP, wszJobEmailExt) == 5506);
static_assert(offsetof(PRINTER_SETUP, dwLargeSizeTurn) == 6020);
static_assert(offsetof(PRINTER_SETUP, bPolicyOverride) == 6024);
static_assert(offsetof(PRINTER_SETUP, wszPrintOptionJobRelay) == 6026);
static_assert(offsetof(PRINTER_SETUP, bJobHold) == 4985);
static_assert(offsetof(PRINTER_SETUP, szPdfJobNameStamp) == 6670);
static_assert(offsetof(PRINTER_SETUP, dwColorSyncFlags) == 6932);
