// The universal driver's run-time files: the folder that receives the model
// files made while the driver runs, and the producer that makes one model's
// file out of the model bundles shipped with the driver.
//
// The printer-data object, the settings API and the PDEV all take the work
// folder from here, so that every part of the driver reads and writes
// universal model files in the same place.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/types.h"

class CApiPrinterData;

// The printer-data set-up that every print job takes, and every tool that
// writes what a job writes: the universal-driver flag, set when the name of
// the printer data's driver holds "Universal" and cleared otherwise. Such
// printer data reads the printer's information afresh instead of from its
// cache, and its command-language lines go only to its own devices.
void TakeUniversalDriverFlagFromName(CApiPrinterData* pData);

// Whether this process works for the system rather than for one user: its
// temporary folder lies inside the Windows folder (the spooler, the print
// isolation host and other services), or it runs under one of the service
// accounts ("SYSTEM", "LOCAL SERVICE", "NETWORK SERVICE").
bool IsServiceProcess();

// The folder for model files that the universal driver makes at run time,
// as a Windows path with a trailing backslash:
//  - a user's process: its temporary folder, as GetTempPathW gives it;
//  - a service process: "<system folder>\spool\ZvUniversal\", a folder only
//    the system and administrators may write. Never a public folder, where
//    any user could plant a model file for the spooler to load.
// The folder is created when missing; one that is a link to somewhere else
// is refused. Universal model files are read only from this folder or from
// the driver folder. False (and an empty folder) when no folder can be had.
bool GetUniversalWorkFolder(std::u16string* pFolder);

// Whether a text can only name a file inside a folder: not empty, shorter
// than MAX_PATH, no folder part, no drive, no wildcard, not "." or "..".
bool IsPlainFileName(std::u16string_view name);

// Makes the model file of one model for the universal driver.
//  convert:        from the bundle pair (the section-table file and the
//                  model bundle) the compiled model file (MDX) of the model
//                  whose bundle key is given;
//  writeModelList: from the XML model list the XML model file of the model
//                  of that name.
// Both answer 0 when the target file was written, a failure code otherwise;
// a member that is not set fails with kUniversalProducerMissing.
struct UniversalModelProducer {
  std::function<DWORD(const std::u16string& sectionTablePath, const std::u16string& bundlePath,
                      const std::string& bundleKey, const std::u16string& targetPath)>
      convert;
  std::function<DWORD(const std::u16string& modelListPath, const std::string& modelName,
                      const std::u16string& targetPath)>
      writeModelList;
};

inline constexpr DWORD kUniversalProducerMissing = 0xFFFF;

// The producer of this process: by default the bundle converter
// (framework/modeldata/udmj_converter.h). Setting returns the previous
// producer.
UniversalModelProducer SetUniversalModelProducer(UniversalModelProducer producer);
DWORD ProduceUniversalMdxFile(const std::u16string& sectionTablePath, const std::u16string& bundlePath,
                              const std::string& bundleKey, const std::u16string& targetPath);
DWORD ProduceUniversalXmlFile(const std::u16string& modelListPath, const std::string& modelName,
                              const std::u16string& targetPath);
