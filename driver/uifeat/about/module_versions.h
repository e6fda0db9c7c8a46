// The version texts of module files, as the module version and plug-in
// list dialogs show them: one record per file, its texts from the file's
// version resource and its last-write date.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/types.h"

#pragma pack(push, 1)
struct ModuleVersionRecord {
  char szFileName[260];
  char szSpecialBuild[64];
  char szFileVersion[128];
  char szFileDescription[128];
  char szDate[32];
  char szCompanyName[64];
  char szComments[128];
};
#pragma pack(pop)
static_assert(sizeof(ModuleVersionRecord) == 804);
static_assert(offsetof(ModuleVersionRecord, szSpecialBuild) == 260 && offsetof(ModuleVersionRecord, szFileVersion) == 324);
static_assert(offsetof(ModuleVersionRecord, szFileDescription) == 452 && offsetof(ModuleVersionRecord, szDate) == 580);
static_assert(offsetof(ModuleVersionRecord, szCompanyName) == 612 && offsetof(ModuleVersionRecord, szComments) == 676);

namespace zv::uifeat::about {

// Copies text into a fixed field, cut to the field (always terminated).
void CopyField(char* pszField, size_t cbField, const std::string& text);
// A record named name (cut to its field), every other text empty.
ModuleVersionRecord MakeVersionRecord(const std::string& name);
// Reads date and version texts of every record: a name with a backslash is
// a path, else the file lies in driverDir. An empty driver folder leaves
// the records as they are; a file whose version resource cannot be read or
// has no translation ends the scan (the later records keep only names).
void ReadVersions(std::vector<ModuleVersionRecord>* pRecords, const std::string& driverDir);
// The texts of one version block (the whole GetFileVersionInfoA buffer):
// false when it has no translation entry.
bool ReadVersionTexts(const void* pBlock, ModuleVersionRecord* pRecord);

}  // namespace zv::uifeat::about
