// The plug-in control-set wrapper: the plug-in's private block kept at the
// size its descriptor declares, and carried from one DEVMODE into another.
// The descriptor comes from a plug-in library built by the tests and must be
// released through its own free routine.
#include "framework/plugin_wrap_cs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "framework/printer_data.h"
#include "framework/private_block.h"
#include "platform/fs.h"
#include "platform/loader.h"
#include "platform/spooler.h"

namespace {

namespace stdfs = std::filesystem;

using Configure = void (*)(DWORD, WORD, BOOL);
using Counter = int (*)();

constexpr WORD kSubId = 42;  // the test plug-in's private-data id
// A block of another kind, placed in front of the plug-in's block. Each case ends by checking that
// it came through unchanged.
constexpr WORD kNeighbourId = kBlockIdOverlay;
constexpr DWORD kNeighbourSize = 40;

std::vector<BYTE> Pattern(DWORD n) {
  std::vector<BYTE> bytes(n);
  // The values run 3, 10, 17 and so on, and the first zero would come at index 219. In up to 100
  // bytes, data can therefore be told from zero filling, and Pattern(40) equals the start of
  // Pattern(100).
  for (DWORD i = 0; i < n; ++i) bytes[i] = static_cast<BYTE>(i * 7 + 3);
  return bytes;
}

std::vector<BYTE> Zeros(DWORD n) { return std::vector<BYTE>(n, 0); }

std::vector<BYTE> Join(std::vector<BYTE> a, const std::vector<BYTE>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The version matters to the cases: one built with version 0 shows whether the wrapper rewrote the
// header or left the block alone.
struct Block {
  std::vector<BYTE> data;
  WORD version = kPrivateBlockVersion;
};

// A current-layout DEVMODE holding a neighbour block and, when given, the
// plug-in's block after it.
std::vector<BYTE> MakeDevMode(const std::optional<Block>& plugIn) {
  // Zeroed, so the private area holds nothing behind the last block written below.
  std::vector<BYTE> dm(kDevModeWSize, 0);
  auto* pDevMode = reinterpret_cast<DEVMODEW*>(dm.data());
  pDevMode->dmSize = kDevModeWPublicSize;
  pDevMode->dmDriverExtra = kPrivateAreaSize;
  BYTE* p = dm.data() + kDevModeWPublicSize;
  const PrivateBlockHeader neighbour{kPrivateBlockSignature, kNeighbourId, 0, kPrivateBlockVersion, 0,
                                     kPrivateBlockHeaderSize + kNeighbourSize};
  std::memcpy(p, &neighbour, sizeof(neighbour));
  std::memset(p + sizeof(neighbour), 0x5A, kNeighbourSize);
  // Blocks lie end to end: the next header starts as many bytes on as the size in this one says,
  // header included.
  p += neighbour.dwSize;
  if (plugIn) {
    const DWORD cb = kPrivateBlockHeaderSize + static_cast<DWORD>(plugIn->data.size());
    const PrivateBlockHeader header{kPrivateBlockSignature, kBlockIdPlugIn, kSubId, plugIn->version, 0, cb};
    std::memcpy(p, &header, sizeof(header));
    std::memcpy(p + sizeof(header), plugIn->data.data(), plugIn->data.size());
  }
  return dm;
}

// The data of the plug-in's block in a DEVMODE, with its version.
std::optional<Block> PlugInBlockOf(CPrinterData& pd, DEVMODEW* pDevMode) {
  const PrivateBlockHeader* p = pd.FindPrivateBlockIn(pDevMode, kBlockIdPlugIn, kSubId);
  if (!p) return std::nullopt;
  const BYTE* pData = reinterpret_cast<const BYTE*>(p) + kPrivateBlockHeaderSize;
  // The size in the header includes the header, so it is taken off to get the count of data bytes.
  // The result is a copy and stays valid when the DEVMODE changes.
  return Block{std::vector<BYTE>(pData, pData + p->dwSize - kPrivateBlockHeaderSize), p->wVersion};
}

bool NeighbourIntact(CPrinterData& pd, DEVMODEW* pDevMode) {
  const PrivateBlockHeader* p = pd.FindPrivateBlockIn(pDevMode, kNeighbourId, 0);
  // Resizing the plug-in's block can shift or overwrite what lies beside it, so both the declared
  // size and every data byte are compared.
  if (!p || p->dwSize != kPrivateBlockHeaderSize + kNeighbourSize) return false;
  const BYTE* pData = reinterpret_cast<const BYTE*>(p) + kPrivateBlockHeaderSize;
  for (DWORD i = 0; i < kNeighbourSize; ++i)
    if (pData[i] != 0x5A) return false;
  return true;
}

class PlugInWrapCSTest : public testing::Test {
 protected:
  void SetUp() override {
    const std::u16string path = zv::spooler::DriverDirectory() + u"\\ZvSdkPlugIn.DLL";
    // The library has to be in the driver directory before it is loaded from there; a copy left by
    // an earlier test is overwritten.
    stdfs::copy_file(ZV_FW_SDKPLUGIN_PATH, zv::fs::ToHostPath(path), stdfs::copy_options::overwrite_existing);
    module_ = LoadLibraryW(path.c_str());
    ASSERT_NE(module_, nullptr) << zv::loader::LastLoadError();
    getClass_ = reinterpret_cast<PFN_GETCLASS>(GetProcAddress(module_, kExportGetClass));
    configure_ = reinterpret_cast<Configure>(GetProcAddress(module_, "ZvSdkTestConfigure"));
    live_ = reinterpret_cast<Counter>(GetProcAddress(module_, "ZvSdkTestLiveObjects"));
    ASSERT_TRUE(getClass_ && configure_ && live_);
  }
  void TearDown() override {
    // TearDown runs even when SetUp stopped at a failed assertion, so the module may still be
    // null.
    if (module_) FreeLibrary(module_);
  }

  HMODULE module_ = nullptr;
  PFN_GETCLASS getClass_ = nullptr;
  Configure configure_ = nullptr;
  Counter live_ = nullptr;
};

// Checking brings the block to the declared size: it is added, cut or extended with zeros and then
// carries the current version, while a block already of that size keeps even an old version.
// Converting never resizes the target and copies no more than both blocks hold: from 100 bytes
// into 40 it copies 40.
TEST_F(PlugInWrapCSTest, KeepsAndConvertsThePlugInsBlock) {
  enum class Op { kCheck, kConvert };
  struct Case {
    const char* name;
    Op op;
    WORD declared;
    bool hasPrivateData;
    std::optional<Block> source;  // kConvert only
    std::optional<Block> target;  // the current DEVMODE's block for kCheck
    // Left empty when no block may remain in the DEVMODE.
    std::optional<Block> expected;
  };
  const Case cases[] = {
      {"missing block is added zero-filled", Op::kCheck, 100, true, {}, {}, Block{Zeros(100)}},
      {"larger block is cut to the declared size", Op::kCheck, 40, true, {}, Block{Pattern(100)},
       Block{Pattern(40)}},
      {"smaller block is extended with zeros", Op::kCheck, 100, true, {}, Block{Pattern(40), 0},
       Block{Join(Pattern(40), Zeros(60))}},
      {"block of the declared size stays as it is", Op::kCheck, 100, true, {}, Block{Pattern(100), 0},
       Block{Pattern(100), 0}},
      {"declared size 0 removes the block", Op::kCheck, 0, true, {}, Block{Pattern(100)}, {}},
      {"a plug-in without private data changes nothing", Op::kCheck, 0, false, {}, Block{Pattern(100)},
       Block{Pattern(100)}},
      {"convert with the block only in the target copies nothing", Op::kConvert, 100, true, {},
       Block{Zeros(100)}, Block{Zeros(100)}},
      {"convert copies what the smaller block holds", Op::kConvert, 100, true, Block{Pattern(100)},
       Block{Zeros(40)}, Block{Pattern(40)}},
      {"convert into a larger block leaves its tail", Op::kConvert, 100, true, Block{Pattern(40)},
       Block{Zeros(100)}, Block{Join(Pattern(40), Zeros(60))}},
      {"convert of a plug-in that declares 0 copies nothing", Op::kConvert, 0, true, Block{Pattern(100)},
       Block{Zeros(100)}, Block{Zeros(100)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The declared size and the private-data setting must be in place before the module is
    // created, because its descriptor is obtained from the library then.
    configure_(kPlugInSdkVersion, c.declared, c.hasPrivateData);
    CApiPlugInModule_110* pModule = CreatePlugInModule(getClass_);
    ASSERT_NE(pModule, nullptr);
    {
      // The inner scope ends the wrapper's life before the live objects are counted; releasing the
      // descriptor is left to the wrapper.
      CPlugInWrapCS wrap(pModule);
      CPrinterData pd;
      std::vector<BYTE> target = MakeDevMode(c.target);
      DEVMODEW* pTarget = nullptr;
      if (c.op == Op::kCheck) {
        ASSERT_TRUE(pd.SetCurrentDevModeWForTest(target.data(), target.size()));
        pd.SetVerifyingForTest(true);
        wrap.CheckPrivateData(&pd);
        // Fetched only after the check, from the printer data, which holds the DEVMODE the check
        // worked on.
        pTarget = pd.GetDevModeW();
      } else {
        std::vector<BYTE> source = MakeDevMode(c.source);
        pTarget = reinterpret_cast<DEVMODEW*>(target.data());
        // Here the two DEVMODEs are passed directly and the printer data has no current one, so
        // the conversion can't rely on it.
        wrap.ConvertPrivateData(&pd, reinterpret_cast<DEVMODEW*>(source.data()), pTarget);
      }
      const std::optional<Block> found = PlugInBlockOf(pd, pTarget);
      // Fatal on a mismatch, so that inside the branch below the expected block is known to exist
      // when the found one does.
      ASSERT_EQ(found.has_value(), c.expected.has_value());
      if (found) {
        EXPECT_EQ(found->data, c.expected->data);
        EXPECT_EQ(found->version, c.expected->version);
      }
      EXPECT_TRUE(NeighbourIntact(pd, pTarget));
    }
    // The count is taken after every case, so a descriptor that isn't released is reported under
    // the name of the case that caused it.
    EXPECT_EQ(live_(), 0) << "the descriptor is released through its free routine";
  }
}

}  // namespace
