// What the finishing, job-storage and paper command writers read of a job:
// one view over the printer data of the job, taken afresh by every writer.
// Missing records read as all-zero blocks, so a writer never meets a null
// pointer and never reads outside a record.
#pragma once

#include <cstring>
#include <string>

#include "framework/model_header_words.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/print_job_api.h"
#include "framework/printer_data_api.h"
#include "framework/printer_setup.h"
#include "job_settings.h"
#include "platform/devmode.h"
#include "platform/types.h"

namespace quillcode {

// Paper codes of the driver's own custom size and of the system's user size.
inline constexpr WORD kPaperCustom = 541;
inline constexpr WORD kPaperUser = 256;

struct JobView {
  CApiPrintJob* pJob = nullptr;
  pdl_detail::JobSettings settings;
  CApiPrinterData* pData = nullptr;
  const PDMAIN* pMain = nullptr;          // never null
  const PRINTER_SETUP* pSetup = nullptr;  // never null
  const DEVMODEW* pDevMode = nullptr;     // never null
  const ModelDataRecord* pHeader = nullptr;  // may be null; read through ReadMDField
  const ModelHeaderWords& words;

  explicit JobView(CApiPrintJob* job);

  bool SetupBit(int bit) const { return (pSetup->dwOptionFlags >> bit) & 1u; }
  // The storage options of the setup's option word (+8): the hard disk
  // (bit 1), the RAM disk (bit 2) and the extended storage (bit 21).
  static constexpr int kHardDiskBit = 1, kRamDiskBit = 2, kExtendedStorageBit = 21;
  // More bits of that word: the duplex unit is installed (0), paper
  // sources are reassigned (8), the driver's collation replaces the
  // application's (12).
  static constexpr int kDuplexInstalledBit = 0, kSourceReassignBit = 8, kDriverCollationBit = 12;
  // The device option of kind 20 installed, which tandem printing needs.
  static constexpr int kTandemOptionBit = 7;
  bool HardDisk() const { return SetupBit(kHardDiskBit); }
  bool RamDisk() const { return SetupBit(kRamDiskBit); }
  bool ExtendedStorage() const { return SetupBit(kExtendedStorageBit); }
  bool MainFlag(int bit) const { return (pMain->dwFlags >> bit) & 1u; }

  // The model number (+194 bits 9-12, or +250 on extended-group models).
  DWORD ModelNumber() const { return words.Family(); }
  bool FullFinishing() const { return settings.HasFullFinishingVocabulary(); }

  // Collation as the device-sorting rules see it: pdMain +16 bit 7 when the
  // setup takes it from there, else the DEVMODE's.
  bool Collated() const;
  // The DEVMODE asks for collated copies.
  bool DevModeCollate() const { return pDevMode->dmCollate != 0 && (pDevMode->dmFields & DM_COLLATE); }
  // Job retention on (pdMain +252 bit 30) and its mode (bits 0-29).
  bool RetentionOn() const { return (pMain->JobStorage.dwAltMode >> 30) & 1u; }
  DWORD RetentionMode() const { return pMain->JobStorage.dwAltMode & 0x3FFFFFFFu; }
  // Booklet on with a booklet kind other than 1.
  bool BookletOn() const { return (pMain->Booklet.wFlags & 1u) && (pMain->Booklet.wFlags >> 14) != 1; }

  bool StapleReady() const { return (pMain->Staple.wStaple & 0x300u) == 0x300u; }
  bool PunchReady() const { return (pMain->Punch.wPunch & 0xC000u) == 0xC000u; }
  DWORD StaplePosition() const { return pMain->Staple.wStaple & 0xFFu; }
  bool MailboxOn() const { return (pMain->wMailbox >> 12) & 1u; }
  DWORD MailboxNumber() const { return (pMain->wMailbox & 0xFFFu) + 1; }

  // The output-bin record and its device bin number (0: none).
  const ModelDataRecord* OutputBin() const { return pData ? pData->GetCurrentOutputBinRecord() : nullptr; }
  DWORD BinNumber() const { return ReadMDField<WORD>(OutputBin(), 14); }

  // The media-size record of the output paper (pdMain +376), or null.
  const ModelDataRecord* OutputPaperRecord() const;
  // The print size takes the application's paper: +380 bit 31, or both
  // fit percentages 100.
  bool ApplicationPaper() const;
  // The job paper code: the DEVMODE's, the output paper record's, or 541.
  WORD JobPaperCode() const;

  // Orientation of the current page after the job's rotation rules.
  bool Landscape() const;
  // Sheets of the current booklet set (page state +4).
  DWORD BookletSheets() const;
};

// One write of a command, through the writers' common output.
inline BOOL WriteCommand(CApiPrintJob* pJob, const char* pszText, size_t cch) {
  return pdl_detail::WriteBytes(pJob, pszText, cch);
}
inline BOOL WriteCommand(CApiPrintJob* pJob, const std::string& text) {
  return WriteCommand(pJob, text.data(), text.size());
}
inline BOOL WriteCommand(CApiPrintJob* pJob, const char* pszText) {
  return WriteCommand(pJob, pszText, std::strlen(pszText));
}
using pdl_detail::WriteFormatted;

}  // namespace quillcode
