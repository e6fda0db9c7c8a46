// CPrinterCommonData: ready-made tables of one printer's model data.
//
// The property-sheet tabs, the preview panel, the job-time dialogs and the
// printer-data object itself ask for the paper sources, media sizes, media
// types, output bins, device options, finishers and per-PDL media sizes of a
// printer many times; the object builds each table once from the records of
// the printer-data object it is bound to and hands out the cached array. It
// also derives the option word that tells the device picture which options
// to draw.
//
// Everything is read through CApiPrinterData (record counts and records,
// the setup record, pdMain, printer-data values). Record pointers in the
// tables point into the printer-data object's model data and stay valid
// while that model data is loaded. Tables are owned by this object; the
// bound printer-data object is not.
#pragma once

#include <cstddef>
#include <vector>

#include "framework/model_header.h"
#include "framework/modeldata/record.h"
#include "platform/types.h"

class CApiPrinterData;

#pragma pack(push, 1)
// A paper source, media size or output bin: the record and one flag (enabled
// for sources and bins, selectable for sizes).
struct CommonRecordEntry {
  ModelDataRecord* pRecord;
  BYTE bFlag;
  BYTE bSpare;
};
// A device option: the record, whether it is installed, and a state word
// that callers passing user-interface states fill.
struct CommonOptionEntry {
  ModelDataRecord* pRecord;
  BYTE bInstalled;
  BYTE bSpare;
  WORD wState;
};
// Copies of the leading bytes of a media-type and a finisher record.
struct CommonMediaTypeEntry {
  BYTE abRecord[MD_MEDIA_TYPE_SIZE];
};
struct CommonFinisherEntry {
  BYTE abRecord[MD_FINISHER_SIZE];
};
// One entry of the printer-data value "BinReassign" per paper source.
struct BinReassignEntry {
  WORD wSourceIndex;
  WORD wBinId;
};
#pragma pack(pop)
static_assert(sizeof(CommonRecordEntry) == sizeof(void*) + 2);
static_assert(sizeof(CommonOptionEntry) == sizeof(void*) + 4);
static_assert(offsetof(CommonOptionEntry, wState) == sizeof(void*) + 2);
static_assert(sizeof(CommonMediaTypeEntry) == 28);
static_assert(sizeof(CommonFinisherEntry) == 36);
static_assert(sizeof(BinReassignEntry) == 4);

class CPrinterCommonData {
 public:
  CPrinterCommonData() = default;
  explicit CPrinterCommonData(CApiPrinterData* pPrinterData) { Attach(pPrinterData); }
  ~CPrinterCommonData() = default;
  CPrinterCommonData(const CPrinterCommonData&) = delete;
  CPrinterCommonData& operator=(const CPrinterCommonData&) = delete;

  // Binds a printer-data object and takes its model header.
  void Attach(CApiPrinterData* pPrinterData);
  // Forgets the bound object, the model header and every table.
  void Init();

  // ---- Counts: the number of records of a section (0 without a bound
  // object), kept in the object.
  INT CountPaperSources();   // section 5
  INT CountMediaSizes();     // section 3
  INT CountOutputBins();     // section 6
  INT CountFinishers();      // section 16
  INT CountPdlMediaSizes();  // section 21
  INT CountDeviceOptions();  // section 2
  // Section 4, less the last eight when the setup record hides them.
  INT CountMediaTypes();

  // ---- Tables: the cached array and its count; built on the first call.
  // False when the section has no records, a record cannot be read or
  // memory runs out.
  bool GetPaperSourceTable(CommonRecordEntry** ppEntries, INT* pnCount);
  // Selectable: not for the paper codes 266 and 293 to 298, and not for A3
  // (8) and B4 (12) when the current DEVMODE's print policy forbids them
  // (followed when a DEVMODE of another policy comes) or the model cannot
  // take them.
  bool GetMediaSizeTable(CommonRecordEntry** ppEntries, INT* pnCount);
  bool GetOutputBinTable(CommonRecordEntry** ppEntries, INT* pnCount);
  // Rebuilt whenever the count changes; true with a count of 0 on a model
  // without media types.
  bool GetMediaTypeTable(CommonMediaTypeEntry** ppEntries, INT* pnCount);
  // The installed flags follow the setup record's option mask on every call.
  bool GetDeviceOptionTable(CommonOptionEntry** ppEntries, INT* pnCount);
  // A finisher whose type word (16) is set gives the setup record its
  // finisher type when the model asks for it.
  bool GetFinisherTable(CommonFinisherEntry** ppEntries, INT* pnCount);
  bool GetPdlMediaSizeTable(ModelDataRecord*** pppRecords, INT* pnCount);

  // The bin reassignment of the paper sources ("BinReassign"): null with
  // true while reassignment is off; false when the value does not hold one
  // entry per paper source.
  bool GetBinReassignList(BinReassignEntry** ppEntries, INT* pnCount);

  // ---- Records.
  // The section-19 record of a PDL (13 is looked up as 0); the first one
  // when no record has that PDL.
  ModelDataRecord* FindPdlQuality(WORD wPdlId);
  // The section-8 record of an installed-option combination; the first one
  // when none matches.
  ModelDataRecord* FindEntryCode(DWORD dwCombination);
  // FindEntryCode with the setup record's installed-option mask.
  ModelDataRecord* GetCurrentEntryCode();
  bool HasOutputBins();

  // ---- Availability: clear every flag of the entries, then set the flag
  // of entry i for each bit i of the source (bin) mask of the combination's
  // entry code. False without entries or on a caught exception.
  bool SetMediaSourceInstallFlag(CommonRecordEntry* pEntries, INT nCount, DWORD dwCombination);
  bool ApplyBinMask(CommonRecordEntry* pEntries, INT nCount, DWORD dwCombination);

  // ---- The device picture.
  // Device class (header word 194 bits 5 to 8) and model family (word 250
  // when header word 198 has bit 30, else word 194 bits 9 to 12).
  void GetModelClass(DWORD* pdwClass, DWORD* pdwFamily);
  // The option word of the counting device options: installed ones, or with
  // bUseStates those whose state word is 2 or 5.
  DWORD GetOptionFlags(const CommonOptionEntry* pEntries, INT nCount, bool bUseStates);
  // Adds the bits of the enabled paper sources and of the model to a word.
  DWORD GetOptionFlagsById(const CommonRecordEntry* pEntries, INT nCount, DWORD dwFlags);
  // 0 none, 1, 2 or 3: the finisher class of the installed options.
  INT GetFinisherClass(const CommonOptionEntry* pEntries, INT nCount);

 private:
  INT Count(WORD wSection);
  bool FillRecordTable(WORD wSection, std::vector<CommonRecordEntry>* pTable, bool bSizes);
  bool ApplyMask(CommonRecordEntry* pEntries, INT nCount, DWORD dwCombination, DWORD dwFieldOffset,
                 const char* pszName);
  // The model header's flags and fields by name.
  ModelHeader Header() const;

  CApiPrinterData* m_pPrinterData = nullptr;
  ModelDataRecord* m_pHeader = nullptr;

  INT m_nPaperSources = 0;
  INT m_nMediaSizes = 0;
  INT m_nMediaTypes = 0;
  INT m_nOutputBins = 0;
  INT m_nFinishers = 0;
  INT m_nPdlMediaSizes = 0;
  INT m_nDeviceOptions = 0;

  std::vector<CommonRecordEntry> m_paperSources;
  std::vector<BinReassignEntry> m_binReassign;
  bool m_bBinReassignRead = false;
  std::vector<CommonRecordEntry> m_mediaSizes;
  // Whether the sizes' choice flags were given for a DEVMODE whose policy
  // keeps the print size.
  bool m_bSizesPolicyKept = false;
  std::vector<CommonMediaTypeEntry> m_mediaTypes;
  std::vector<CommonOptionEntry> m_deviceOptions;
  std::vector<CommonRecordEntry> m_outputBins;
  std::vector<CommonFinisherEntry> m_finishers;
  std::vector<ModelDataRecord*> m_pdlMediaSizes;
};
