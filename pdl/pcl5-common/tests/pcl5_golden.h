// Golden listings of PCL5 jobs: a stream is read by the strict PCL 5 reader
// and its listing (a command a line) compared with a file kept beside the
// tests. ZV_UPDATE_GOLDENS=1 writes the listing as the golden instead.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "pcl5_writer_rig.h"
#include "pdl/pcl5_decode/pcl5_decoder.h"

namespace pcl5golden {

inline bool Renewing() {
  const char* v = std::getenv("ZV_UPDATE_GOLDENS");
  return v && *v && std::strcmp(v, "0") != 0;
}

// The stream passes the strict checks and lists as the golden file
// <dir>/<name>.txt says.
inline void ExpectListing(const std::string& dir, const std::string& name, const std::string& stream) {
  const pcl5dec::Result r = pcl5dec::Decode(stream);
  ASSERT_TRUE(r.ok) << "ERROR at " << r.error.offset << ": " << r.error.rule << "\n" << pcl5test::Show(stream);
  const std::string listing = pcl5dec::Listing(r);
  const std::string path = dir + "/" + name + ".txt";
  if (Renewing()) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << listing;
    out.close();
    ASSERT_TRUE(out.good()) << "cannot write " << path;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.good()) << "no golden " << path << " (ZV_UPDATE_GOLDENS=1 writes it); the listing:\n" << listing;
  std::ostringstream golden;
  golden << in.rdbuf();
  EXPECT_EQ(listing, golden.str()) << "the listing of " << name << " differs from " << path;
}

}  // namespace pcl5golden
