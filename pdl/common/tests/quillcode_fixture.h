// A job for the command-language writers' tests: a model image put together
// from the few records the writers read (header, paper sizes, media types,
// output bins, source commands), the DEVMODE, pdMain and setup record of a
// test printer, and every write of the writers kept apart.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../../../framework/tests/model_flag_words_support.h"
#include "framework/modeldata/record.h"
#include "framework/pdmain.h"
#include "framework/printer_setup.h"
#include "pdl/pdl_init.h"
#include "test_print_job.h"

namespace qctest {

// Each write of the job on its own.
class CWriteLogJob : public CTestPrintJob {
 public:
  std::vector<std::string> writes;
  DWORD pageState[2] = {1u << 4, 0};  // orientation 1, no booklet set

  BOOL WritePrinterData(const void* p, DWORD cb) override {
    writes.emplace_back(static_cast<const char*>(p), cb);
    return CTestPrintJob::WritePrinterData(p, cb);
  }
  DWORD* GetPageState() override { return pageState; }
};

struct Paper {
  WORD wCode;
  WORD wWidth = 2100;   // tenths of a millimetre
  WORD wLength = 2970;
  BYTE bStaple = 1;
  BYTE bStaple2 = 1;
};

struct Bin {
  WORD wNumber;
  WORD wKind = 0;
  BYTE bSorts = 0;
};

struct SourceCommand {
  WORD wPdl;
  WORD wKey;
  DWORD dwValue;  // MD_PDL_COMMAND_STRING: a text entry
};

// The model a case describes; Load() turns it into the job's printer data.
struct Model {
  DWORD h190 = 0, h194 = 0, h198 = 0, h202 = 0, h206 = 0, h210 = 0, h214 = 0;
  WORD wModelNumber = 0, wOwnStapleCount = 0;
  std::vector<Paper> papers = {{9}, {5}, {8, 2970, 4200, 0, 0}};
  std::vector<Bin> bins = {{1}};
  int nMediaTypes = 1;
  std::vector<SourceCommand> sourceCommands;
};

class Job {
 public:
  CWriteLogJob job;
  CPDLInit init;

  // Builds the printer data; pdMain, DEVMODE and setup are then set through
  // Main(), DevMode() and Setup().
  void Load(const Model& model) {
    mdtest::ModelImage image;
    const size_t h = image.AddHeader();
    mdtest::PutFlagWords(image, h, model);
    image.Put<WORD>(h + 250, model.wModelNumber);
    image.Put<WORD>(h + 302, model.wOwnStapleCount);
    WORD i = 0;
    for (const Paper& p : model.papers) {
      const size_t at = image.Add(MD_SECTION_MEDIA_SIZE, i++, MD_MEDIA_SIZE_SIZE);
      image.Put<WORD>(at + 16, p.wCode);
      image.Put<WORD>(at + 24, p.wWidth);
      image.Put<WORD>(at + 26, p.wLength);
      image.Put<BYTE>(at + 44, p.bStaple);
      image.Put<BYTE>(at + 56, p.bStaple2);
    }
    for (int t = 0; t < model.nMediaTypes; ++t) {
      const size_t at = image.Add(MD_SECTION_MEDIA_TYPE, static_cast<WORD>(t), MD_MEDIA_TYPE_SIZE);
      image.Put<WORD>(at + 14, static_cast<WORD>(t + 1));
    }
    i = 0;
    for (const Bin& b : model.bins) {
      const size_t at = image.Add(MD_SECTION_OUTPUT_BIN, i++, MD_OUTPUT_BIN_SIZE);
      image.Put<WORD>(at + 14, b.wNumber);
      image.Put<WORD>(at + 18, b.wKind);
      image.Put<BYTE>(at + 20, b.bSorts);
    }
    i = 0;
    for (const SourceCommand& c : model.sourceCommands) {
      const bool bText = c.dwValue & MD_PDL_COMMAND_STRING;
      const DWORD cb = MD_PDL_COMMAND_SIZE + 8 + (bText ? 4 : 0);
      const size_t at = image.Add(MD_SECTION_PDL_COMMAND, i++, cb);
      image.Put<WORD>(at + 12, c.wPdl);
      image.Put<WORD>(at + 14, 1);
      image.Put<WORD>(at + 16, 1);
      image.Put<DWORD>(at + 18, c.wKey);
      image.Put<DWORD>(at + 22, bText ? (MD_PDL_COMMAND_STRING | (MD_PDL_COMMAND_SIZE + 8)) : c.dwValue);
      if (bText) image.PutBytes(at + MD_PDL_COMMAND_SIZE + 8, "T1\0", 4);
    }
    job.printerData.UseImage(image);
    job.printerData.UseSetup();
    job.printerData.UseDevMode(mdtest::MakeDevMode(9));
  }

  PDMAIN& Main() { return *reinterpret_cast<PDMAIN*>(job.printerData.GetMainPrivateData()); }
  DEVMODEW& DevMode() { return *job.printerData.GetDevModeW(); }
  PRINTER_SETUP& Setup() { return job.printerData.setup; }
  void Landscape() { DevMode().dmOrientation = 2; }

  // The writes since the last call, joined by '|'.
  std::string Writes() {
    std::string s;
    for (size_t k = 0; k < job.writes.size(); ++k) s += (k ? "|" : "") + job.writes[k];
    job.writes.clear();
    job.output.clear();
    return s;
  }
};

}  // namespace qctest
