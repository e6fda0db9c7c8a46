// Whole jobs written by the emitter, compared as the stream reader lists
// them (tests/data/*.golden, checked by hand when first written). A mismatch
// prints the new listing.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/iphlpapi.h"
#include "xl_doc_fixture.h"

namespace {

using xldoc::Page;

std::string ReadGolden(const char* name) {
  std::ifstream in(std::string(ZV_PCLXL_TEST_DATA) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

zv::netif::Adapter TestNetAdapter() {
  zv::netif::Adapter a;
  a.name = a.description = "eth0";
  a.ipv4.push_back({{192, 0, 2, 2}, {255, 255, 255, 0}});
  return a;
}

class XlJobGolden : public xldoc::XlDoc {
 protected:
  // The job information names the client's address: one fixed adapter, so
  // the listings do not depend on the machine.
  zv::netif::ScopedAdapters adapters{{TestNetAdapter()}};

  void Check(const char* name) {
    const pxldec::Result r = Decoded();
    const std::string listing = pxldec::Listing(r) + pxldec::PageListing(r);
    // ZV_WRITE_GOLDENS=1 rewrites the files (to be checked by hand).
    if (std::getenv("ZV_WRITE_GOLDENS"))
      std::ofstream(std::string(ZV_PCLXL_TEST_DATA) + "/" + name, std::ios::binary) << listing;
    EXPECT_EQ(listing, ReadGolden(name)) << listing;
  }
};

// Two grey pages with colour counting: page comments, count comment.
TEST_F(XlJobGolden, TwoPagesWithPageCounting) {
  SetupBit(16, 6);
  Dm()->dmMediaType = 1;
  Bind();
  PrintDocument(2);
  Check("job_two_pages_counted.golden");
}

// Manual duplex in two jobs: the fronts, the end of the first session, the
// second PJL job with its own session, the backs.
TEST_F(XlJobGolden, ManualDuplexInTwoJobs) {
  Main<WORD>(64, 2);
  ModelBit(206, 17);
  job.pageList = {1, 0, 2, 0x20, 3, 0x100};
  Bind();
  xl.EmitStartDoc(1);
  PrintPage(Page(1));
  PrintPage(Page(2, 1u << 5));
  PrintPage(Page(3));
  xl.EmitEndDoc(1);
  Check("job_manual_duplex.golden");
}

// Print management on and no pages: a job around the comments only.
TEST_F(XlJobGolden, PrintManagementWithoutPages) {
  Setup<BYTE>(2832, 1);
  Setup<BYTE>(2833, 1);
  std::memcpy(job.printerData.setup.wServername, u"pm.example", sizeof u"pm.example");
  std::memcpy(job.printerData.setup.wPort, u"9094", sizeof u"9094");
  Bind();
  xl.EmitStartDoc(1);
  xl.EmitEndDoc(1);
  Check("job_management_no_pages.golden");
}

}  // namespace
