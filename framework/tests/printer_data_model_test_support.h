// Helpers for the model-data tests of the printer-data object: model images
// built record by record, a DEVMODE with its main private block, files in
// the driver folder and a printer-data object whose language and setup
// record a test chooses.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/modeldata/record.h"
#include "framework/modeldata/xml_parser.h"
#include "framework/printer_data.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "flat_test_printer.h"
#include "platform/fs.h"
#include "platform/spooler.h"
#include "platform/strings.h"

namespace mdtest {

// A model image put together record by record.
class ModelImage {
 public:
  // Appends a zeroed record and returns its offset in the image.
  size_t Add(WORD section, WORD index, DWORD length) {
    const size_t at = m_bytes.size();
    m_bytes.resize(at + length, 0);
    const ModelDataRecord header{section, index, length, MD_SIGNATURE};
    std::memcpy(&m_bytes[at], &header, sizeof(header));
    return at;
  }
  size_t AddHeader() { return Add(MD_SECTION_HEADER, 0, MD_MODEL_HEADER_SIZE); }
  template <typename T>
  void Put(size_t at, T value) {
    std::memcpy(&m_bytes[at], &value, sizeof(T));
  }
  void PutBytes(size_t at, const void* p, size_t cb) { std::memcpy(&m_bytes[at], p, cb); }
  std::vector<BYTE>& Bytes() { return m_bytes; }
  DWORD Size() const { return static_cast<DWORD>(m_bytes.size()); }

 private:
  std::vector<BYTE> m_bytes;
};

// A wide DEVMODE of the current size whose private area holds pdMain.
inline std::vector<BYTE> MakeDevMode(SHORT paperSize = 9) { return zvtest::MainDevMode(paperSize); }

template <typename T>
void PutMain(CPrinterData& pd, DWORD offset, T value) {
  PrivateBlockHeader* pMain = pd.GetMainPrivateData();
  ASSERT_NE(pMain, nullptr);
  std::memcpy(reinterpret_cast<BYTE*>(pMain) + offset, &value, sizeof(T));
}

template <typename T>
T GetMain(CPrinterData& pd, DWORD offset) {
  T value{};
  if (PrivateBlockHeader* pMain = pd.GetMainPrivateData())
    std::memcpy(&value, reinterpret_cast<const BYTE*>(pMain) + offset, sizeof(T));
  return value;
}

template <typename T>
T Field(const void* pRecord, DWORD offset) {
  T value{};
  std::memcpy(&value, static_cast<const BYTE*>(pRecord) + offset, sizeof(T));
  return value;
}

inline std::filesystem::path HostOf(const std::u16string& windowsPath) { return zv::fs::ToHostPath(windowsPath); }

// The driver folder, with a trailing backslash.
inline std::u16string DriverFolder() { return zv::spooler::DriverDirectory() + u"\\"; }

inline void WriteFile(const std::u16string& windowsPath, const std::string& bytes) {
  std::filesystem::path host = HostOf(windowsPath);
  if (host.empty()) {
    // A file that does not exist yet: resolve its folder.
    const size_t slash = windowsPath.find_last_of(u'\\');
    host = HostOf(windowsPath.substr(0, slash)) / zv::Utf16ToUtf8(windowsPath.substr(slash + 1));
  }
  std::ofstream out(host, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadHostFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The framework tests' data folder: the build names it; without that, the
// folder beside this file.
inline std::filesystem::path TestDataFolder() {
#ifdef ZV_FRAMEWORK_TEST_DATA
  return std::filesystem::path(ZV_FRAMEWORK_TEST_DATA);
#else
  return std::filesystem::path(__FILE__).parent_path() / "data";
#endif
}

inline std::filesystem::path FixtureModel() { return TestDataFolder() / "models" / "ZV-C4535.xml"; }

// The fixture model compiled to its image (run under ASSERT_NO_FATAL_FAILURE).
inline void CompileFixtureModel(std::vector<BYTE>& image) {
  CXMLParser parser;
  ASSERT_EQ(parser.LoadXML(zv::Utf8ToUtf16(FixtureModel().string()).c_str()), S_OK);
  ASSERT_TRUE(parser.BuildSections());
  BYTE* pImage = nullptr;
  DWORD cbImage = 0;
  ASSERT_TRUE(parser.GetModelData(&pImage, &cbImage, nullptr));
  image.assign(pImage, pImage + cbImage);
  std::free(pImage);
}

// A compiled model file: optional language line, 16 bytes, the records.
inline std::string CompiledModelFile(const std::vector<BYTE>& records, bool bLangLine = false) {
  std::string bytes;
  if (bLangLine) {
    std::string line = "*LanguageLevel: \"2\"\r\n";
    line.resize(32, '\0');
    bytes += line;
  }
  bytes.append(16, '\0');
  bytes.append(reinterpret_cast<const char*>(records.data()), records.size());
  return bytes;
}

// A printer-data object whose UI language and setup record the test sets.
class CTestPrinterData : public CPrinterData {
 public:
  WORD wLanguage = 9;
  bool bOwnSetup = false;
  alignas(8) PRINTER_SETUP setup{};

  WORD GetLanguageId() override { return wLanguage; }
  PRINTER_SETUP* GetPrinterSetup() override { return bOwnSetup ? &setup : CPrinterData::GetPrinterSetup(); }
  void UseSetup() {
    bOwnSetup = true;
    setup.dwSize = kPrinterSetupSize;
    setup.dwVersion = kPrinterSetupVersion;
  }
  void UseImage(ModelImage& image) { ASSERT_TRUE(SetModelDataForTest(image.Bytes().data(), image.Size())); }
  void UseDevMode(const std::vector<BYTE>& devmode) {
    ASSERT_TRUE(SetCurrentDevModeWForTest(devmode.data(), devmode.size()));
  }
};

}  // namespace mdtest
