// Small queries of the printer-data object: private blocks of an area and
// their order, the model capability, the operating-system code and the
// clustered print spooler.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "model_flag_words_support.h"
#include "framework/cluster_api.h"
#include "framework/printer_data.h"
#include "platform/fs.h"
#include "platform/settings.h"
#include "platform/version.h"
#include "printer_data_model_test_support.h"

namespace {

using mdtest::CTestPrinterData;
using mdtest::ModelImage;

// The size in the header counts the header itself, and the rest is filled with the low byte of the
// id, so a test can tell whose content it sees after a move. The size must be at least
// sizeof(PrivateBlockHeader): the subtraction is unsigned and would wrap to a huge fill.
void PutBlock(BYTE* p, WORD id, DWORD size) {
  const PrivateBlockHeader header{kPrivateBlockSignature, id, 0, kPrivateBlockVersion, 0, size};
  std::memcpy(p, &header, sizeof(header));
  std::memset(p + sizeof(header), static_cast<int>(id & 0xFF), size - sizeof(header));
}

const PrivateBlockHeader* BlockAt(const BYTE* p) { return reinterpret_cast<const PrivateBlockHeader*>(p); }

TEST(PrivateBlockQueries, ABlockEndingWithTheAreaIsNotFound) {
  // The spare byte lets both area sizes be asked for over the same memory. With exactly
  // kMainBlockSize the block is refused; one byte more and it is found.
  std::vector<BYTE> area(kMainBlockSize + 1, 0);
  PutBlock(area.data(), kBlockIdMain, kMainBlockSize);
  CPrinterData pd;
  EXPECT_EQ(pd.FindPrivateBlockInArea(area.data(), kMainBlockSize, kBlockIdMain, 0), nullptr);
  EXPECT_EQ(pd.FindPrivateBlockInArea(area.data(), kMainBlockSize + 1, kBlockIdMain, 0), BlockAt(area.data()));
  EXPECT_EQ(pd.FindPrivateBlockInArea(area.data(), kMainBlockSize + 1, kBlockIdPoster, 0), nullptr);
}

TEST(PrivateBlockQueries, MainBlockOfASingleByteDevMode) {
  std::vector<BYTE> bytes(kDevModeASize, 0);
  auto* pDevMode = reinterpret_cast<DEVMODEA*>(bytes.data());
  pDevMode->dmSize = kDevModeAPublicSize;
  pDevMode->dmDriverExtra = kPrivateAreaSize;
  PutBlock(bytes.data() + kDevModeAPublicSize, kBlockIdMain, kMainBlockSize);
  CPrinterData pd;
  EXPECT_EQ(pd.FindMainPrivateBlockA(pDevMode), BlockAt(bytes.data() + kDevModeAPublicSize));
  // The block's bytes stay where they are. Only the public size changes, and that alone must make
  // the lookup fail.
  pDevMode->dmSize = 150;
  EXPECT_EQ(pd.FindMainPrivateBlockA(pDevMode), nullptr);
  EXPECT_EQ(pd.FindMainPrivateBlockA(nullptr), nullptr);
}

TEST(PrivateBlockQueries, MainBlockMovesToTheFront) {
  std::vector<BYTE> bytes = mdtest::MakeDevMode();
  BYTE* pArea = bytes.data() + kDevModeWPublicSize;
  // The order is watermark, main, security package. Moving the main block to the front shifts the
  // watermark back by kMainBlockSize, while the security package, which lay behind both, keeps its
  // offset.
  PutBlock(pArea, kBlockIdWatermark, kWatermarkBlockSize);
  PutBlock(pArea + kWatermarkBlockSize, kBlockIdMain, kMainBlockSize);
  PutBlock(pArea + kWatermarkBlockSize + kMainBlockSize, kBlockIdSecurityPackage, kSecurityPackageBlockSize);
  CTestPrinterData pd;
  pd.UseDevMode(bytes);
  DEVMODEW* pDevMode = pd.GetDevModeW();
  EXPECT_TRUE(pd.MoveMainBlockFirst(pDevMode));
  const BYTE* p = reinterpret_cast<const BYTE*>(pDevMode) + kDevModeWPublicSize;
  EXPECT_EQ(BlockAt(p)->wMainID, kBlockIdMain);
  // Byte 100 lies past the header, in the fill of PutBlock, so this fails if only the headers were
  // exchanged.
  EXPECT_EQ(p[100], kBlockIdMain & 0xFF) << "the block's content moved with it";
  EXPECT_EQ(BlockAt(p + kMainBlockSize)->wMainID, kBlockIdWatermark);
  EXPECT_EQ(BlockAt(p + kMainBlockSize + kWatermarkBlockSize)->wMainID, kBlockIdSecurityPackage);
  EXPECT_EQ(pd.GetMainPrivateData(), BlockAt(p));

  // Already first: nothing changes.
  std::vector<BYTE> before(p, p + kPrivateAreaSize);
  // The whole private area is compared, so a second call that rotated the blocks again would show
  // up.
  EXPECT_TRUE(pd.MoveMainBlockFirst(pDevMode));
  EXPECT_EQ(std::memcmp(before.data(), p, kPrivateAreaSize), 0);
  EXPECT_TRUE(pd.MoveMainBlockFirst(nullptr));
}

// With no DEVMODE there is no pdMain to ask, and the answer is false. With one, the byte at offset
// 4635 decides.
TEST(PrivateBlockQueries, SharedProfileStoreFollowsPdMain) {
  CTestPrinterData pd;
  EXPECT_FALSE(pd.UseSharedProfileStore());
  pd.UseDevMode(mdtest::MakeDevMode());
  EXPECT_FALSE(pd.UseSharedProfileStore());
  mdtest::PutMain<BYTE>(pd, 4635, 1);
  EXPECT_TRUE(pd.UseSharedProfileStore());
}

TEST(ModelQueries, ModelCapability) {
  struct Case {
    DWORD h190, h194, h198;
    bool capable;
  };
  // Bit 11 of word 190 or bit 23 of word 198 is enough by itself. In the third case bit 19 of word
  // 194 takes the capability away although bit 11 is set.
  const Case cases[] = {
      {1u << 11, 0, 0, true}, {0, 0, 1u << 23, true}, {1u << 11, 1u << 19, 0, false}, {0, 0, 0, false}};
  for (const Case& c : cases) {
    ModelImage m;
    const size_t h = m.AddHeader();
    mdtest::PutFlagWords(m, h, c);
    CTestPrinterData pd;
    pd.UseImage(m);
    EXPECT_EQ(pd.CheckModelCapability(), c.capable);
  }
  CPrinterData none;
  EXPECT_FALSE(none.CheckModelCapability());
}

TEST(ModelQueries, OperatingSystemCode) {
  struct Case {
    const char* version;
    DWORD code;
  };
  // The codes do not grow with the version: 10.0 and 4.0 both give 1, while 6.2 gives 18. They can
  // be compared for equality but not as older or newer.
  const Case cases[] = {{"5.1.2600", 2},  {"5.2.3790", 3},   {"6.0.6002", 7}, {"6.1.7601", 16},
                        {"6.2.9200", 18}, {"10.0.19045", 1}, {"4.0.1381", 1}};
  for (const Case& c : cases) {
    zv::settings::ScopedSetting version(zv::version::kSetting, c.version);
    CPrinterData pd;
    EXPECT_EQ(pd.GetOSVersionCode(), c.code) << c.version;
  }
}

// ---- A cluster without the cluster library ------------------------------------------------

struct FakeResource {
  const char16_t* name;
  // When false, FakeOpenResource returns null for this entry although the enumeration still lists
  // its name.
  bool openable;
  const char16_t* type;
  const char16_t* id;  // null: the id cannot be read
};

// The cluster functions are plain function pointers with no context argument, so their state has
// to be global. Each test assigns a fresh FakeCluster first, or the counts of the test before
// would carry over.
struct FakeCluster {
  bool open = true;
  DWORD openError = 0;
  std::vector<FakeResource> resources;
  int clusterOpens = 0;
  int clusterCloses = 0;
  int resourceOpens = 0;
  int resourceCloses = 0;
} g_cluster;

// The attempt is counted before it can fail, so a refused open leaves clusterOpens one ahead of
// clusterCloses. The handle is the address of g_cluster: it only has to be non-null, as no fake
// reads through it.
HCLUSTER FakeOpenCluster(LPCWSTR) {
  ++g_cluster.clusterOpens;
  if (!g_cluster.open) {
    SetLastError(g_cluster.openError);
    return nullptr;
  }
  return reinterpret_cast<HCLUSTER>(&g_cluster);
}
BOOL FakeCloseCluster(HCLUSTER) {
  ++g_cluster.clusterCloses;
  return TRUE;
}
// Only successful opens are counted, so opens and closes must balance. The handle points into the
// resources vector; replacing that list while a handle is open would leave the handle dangling.
HRESOURCE FakeOpenResource(HCLUSTER, LPCWSTR name) {
  for (FakeResource& r : g_cluster.resources)
    if (std::u16string_view(name) == r.name && r.openable) {
      ++g_cluster.resourceOpens;
      return reinterpret_cast<HRESOURCE>(&r);
    }
  return nullptr;
}
BOOL FakeCloseResource(HRESOURCE) {
  ++g_cluster.resourceCloses;
  return TRUE;
}
// A code other than the type query is answered with the id. Sizes are in bytes and include the
// terminating null: "Print Spooler" has 13 characters and needs (13 + 1) * 2 = 28 bytes, and a
// buffer of exactly 28 is accepted. On an error neither out nor pcb is written.
DWORD FakeControl(HRESOURCE h, HNODE, DWORD code, LPVOID, DWORD, LPVOID out, DWORD cbOut, LPDWORD pcb) {
  const FakeResource* r = reinterpret_cast<const FakeResource*>(h);
  const char16_t* text = code == CLUSCTL_RESOURCE_GET_RESOURCE_TYPE ? r->type : r->id;
  if (!text) return ERROR_INVALID_FUNCTION;
  const std::u16string value(text);
  if ((value.size() + 1) * 2 > cbOut) return ERROR_MORE_DATA;
  std::memcpy(out, value.c_str(), (value.size() + 1) * 2);
  *pcb = static_cast<DWORD>((value.size() + 1) * 2);
  return ERROR_SUCCESS;
}
HCLUSENUM FakeOpenEnum(HCLUSTER, DWORD type) {
  return type == CLUSTER_ENUM_RESOURCE ? reinterpret_cast<HCLUSENUM>(&g_cluster) : nullptr;
}
// Unlike FakeControl this counts in characters: pcch brings the room in the buffer and takes back
// the length without the terminating null. A caller that reuses the variable must set it to the
// full room again before the next name.
DWORD FakeEnum(HCLUSENUM, DWORD i, LPDWORD, LPWSTR name, LPDWORD pcch) {
  if (i >= g_cluster.resources.size()) return 259;  // no more items
  const std::u16string value(g_cluster.resources[i].name);
  zv::StrCopy(name, *pcch, value);
  *pcch = static_cast<DWORD>(value.size());
  return ERROR_SUCCESS;
}
DWORD FakeCloseEnum(HCLUSENUM) { return ERROR_SUCCESS; }

ClusterFunctions FakeFunctions() {
  ClusterFunctions f;
  f.pfnOpenCluster = FakeOpenCluster;
  f.pfnCloseCluster = FakeCloseCluster;
  f.pfnOpenClusterResource = FakeOpenResource;
  f.pfnCloseClusterResource = FakeCloseResource;
  f.pfnClusterResourceControl = FakeControl;
  f.pfnClusterOpenEnum = FakeOpenEnum;
  f.pfnClusterEnum = FakeEnum;
  f.pfnClusterCloseEnum = FakeCloseEnum;
  return f;
}

// The folder after "drivers" is the resource id, and it ties the driver to one spooler: here id-b.
constexpr char16_t kCorePath[] = u"C:\\Windows\\System32\\spool\\drivers\\id-b\\Drivers\\x64\\3\\ZVDRV.DLL";

TEST(ClusterQueries, ClusterServerByVersionAndAccess) {
  struct Case {
    const char* version;
    bool open;
    DWORD error;
    bool cluster;
  };
  const Case cases[] = {{"5.2.3790", true, 0, true},
                        {"10.0.19045", true, 0, true},
                        {"5.1.2600", true, 0, false},
                        {"5.2.3790", false, ERROR_ACCESS_DENIED, false}};
  for (const Case& c : cases) {
    zv::settings::ScopedSetting version(zv::version::kSetting, c.version);
    g_cluster = FakeCluster{};
    g_cluster.open = c.open;
    g_cluster.openError = c.error;
    CPrinterData pd;
    // This first answer must not be remembered, because the same object is asked again once it has
    // the functions.
    EXPECT_FALSE(pd.IsOsW2k3ClusterServer()) << "no cluster library";
    pd.SetClusterFunctionsForTest(FakeFunctions(), kCorePath);
    EXPECT_EQ(pd.IsOsW2k3ClusterServer(), c.cluster) << c.version;
    // A refused open has nothing to close, hence the one extra. In the 5.1 case the balance holds
    // whether or not the cluster was opened.
    EXPECT_EQ(g_cluster.clusterOpens, g_cluster.clusterCloses + (c.open ? 0 : 1));
  }
}

TEST(ClusterQueries, TheSpoolerResourceOfTheDriverPathGivesTheDriverFolder) {
  g_cluster = FakeCluster{};
  // Each entry before the last fails in one way: Disk has another type, Spooler A another id, and
  // Locked the right id but no way to open it. Spooler B matches only if the type is compared
  // without regard to case.
  g_cluster.resources = {{u"Disk", true, u"Physical Disk", u"id-d"},
                         {u"Spooler A", true, u"Print Spooler", u"id-a"},
                         {u"Locked", false, u"Print Spooler", u"id-b"},
                         {u"Spooler B", true, u"print spooler", u"id-b"}};
  CPrinterData pd;
  pd.SetClusterFunctionsForTest(FakeFunctions(), kCorePath);
  ASSERT_TRUE(pd.GetPrintSpoolerResourceID());
  EXPECT_EQ(std::u16string(pd.GetSpoolerResourceId()), u"id-b");
  EXPECT_EQ(g_cluster.resourceOpens, g_cluster.resourceCloses);
  EXPECT_EQ(g_cluster.clusterOpens, 1);
  EXPECT_EQ(g_cluster.clusterCloses, 1);
  EXPECT_TRUE(pd.GetPrintSpoolerResourceID());
  EXPECT_EQ(g_cluster.clusterOpens, 1) << "a known id is not looked for again";

  ASSERT_TRUE(pd.GetW2k3ClusterDriverPath());
  EXPECT_EQ(std::u16string(pd.GetW2k3ClusterDriverPathFromPrinterData()),
            zv::fs::SystemDirectory() + u"\\spool\\drivers\\id-b\\Drivers");

  // No spooler of this driver: no id, the node's driver folder.
  CPrinterData other;
  // This path has no id folder between "drivers" and the platform, so neither id-a nor id-b can
  // match it.
  other.SetClusterFunctionsForTest(FakeFunctions(), u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZVDRV.DLL");
  EXPECT_FALSE(other.GetPrintSpoolerResourceID());
  EXPECT_EQ(std::u16string(other.GetSpoolerResourceId()), u"");
  ASSERT_TRUE(other.GetW2k3ClusterDriverPath());
  EXPECT_EQ(std::u16string(other.GetW2k3ClusterDriverPathFromPrinterData()),
            zv::fs::SystemDirectory() + u"\\spool\\drivers");

  // A spooler whose id cannot be read ends the search.
  g_cluster.resources = {{u"Spooler", true, u"Print Spooler", nullptr},
                         {u"Spooler B", true, u"Print Spooler", u"id-b"}};
  // The second entry would match kCorePath. The false result therefore shows that the search
  // stopped at the first one instead of passing over it.
  CPrinterData broken;
  broken.SetClusterFunctionsForTest(FakeFunctions(), kCorePath);
  EXPECT_FALSE(broken.GetPrintSpoolerResourceID());
}

TEST(ClusterQueries, ALibraryWithoutAllFunctionsIsDropped) {
  g_cluster = FakeCluster{};
  ClusterFunctions f = FakeFunctions();
  f.pfnClusterEnum = nullptr;
  zv::settings::ScopedSetting version(zv::version::kSetting, "5.2.3790");
  CPrinterData pd;
  pd.SetClusterFunctionsForTest(f, kCorePath);
  // The order of these three calls matters. The first works without pfnClusterEnum, the second
  // needs it and gives up the library, and the third repeats the first question to see that
  // effect.
  EXPECT_TRUE(pd.IsOsW2k3ClusterServer()) << "the cluster test needs only two functions";
  EXPECT_FALSE(pd.GetPrintSpoolerResourceID());
  EXPECT_FALSE(pd.IsOsW2k3ClusterServer()) << "the library was given up";
}

}  // namespace
