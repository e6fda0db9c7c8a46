// What survives applying a profile: the current values the administrator
// locked and a fixed set of other fields are saved from the current
// DEVMODE before the profile's DEVMODE replaces it, and written into the
// applied one group by group afterwards.
#pragma once

#include "framework/pdmain.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "platform/devmode.h"
#include "platform/types.h"

struct ModelDataRecord;

// Lock bits of the setup record's flag word (+16).
inline constexpr DWORD kProfileLockMonochrome = 1u << 7;
inline constexpr DWORD kProfileLockDuplex = 1u << 14;
inline constexpr DWORD kProfileLockPagesPerSheet = 1u << 15;
inline constexpr DWORD kProfileLockJob = 1u << 16;
inline constexpr DWORD kProfileLockSecurity = 1u << 18;
inline constexpr DWORD kProfileLockLeanPrint = 1u << 19;
inline constexpr DWORD kProfileLockWatermark = 1u << 23;

// What the write-back needs to know of the printer and the profile.
struct ProfileApplyContext {
  const PRINTER_SETUP* pSetup = nullptr;        // the printer's setup record
  const ModelDataRecord* pModelHeader = nullptr;
  bool bFactoryDefault = false;                 // the profile is missing or has number 0
  DWORD dwDuplexDefault = 0;                    // "ZVDuplexDefault" (0 when missing)
  // For any other profile: whether its stored pdMain has duplex bits 0
  // and 1 of +64 clear (then duplex goes off unless it is already off).
  bool bStoredDuplexOff = false;
};

class CProfileApplyKeeper {
 public:
  // Saves the current values: pdMain, the security package block and,
  // with the watermark lock, the watermark block. False without a whole
  // pdMain.
  bool Save(DEVMODEW* pCurrent, DWORD cbCurrent, const PRINTER_SETUP* pSetup);
  // Whether the profile's printer values may be written back: not with the
  // security lock, nor with the job lock while the storage mode was 10.
  bool MayRestorePrinterValues(const PRINTER_SETUP* pSetup) const;
  // Writes the kept groups into the applied DEVMODE. The security package
  // block's fields are the current ones, as the watermark and layout
  // fields are.
  void WriteBack(DEVMODEW* pApplied, DWORD cbApplied, const ProfileApplyContext& context) const;

 private:
  PDMAIN m_main{};
  bool m_bMain = false;
  WatermarkBlock m_watermark{};
  bool m_bWatermark = false;
  SecurityPackageBlock m_security{};
  bool m_bSecurity = false;
};
