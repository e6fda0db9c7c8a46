// What the PCL XL writer's tests share: a job with printer data (model
// header, pdMain, setup record) whose bytes the writer collects, hex forms
// of byte strings, and the frame that makes a stream of a page's operators
// for the stream reader.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "pdl/pclxl/pclxl_printer.h"
#include "pdl/pclxl_decode/pclxl_decoder.h"
#include "test_print_job.h"

namespace xltest {

// "C8 C1 03 00" -> bytes.
inline std::string Bytes(const char* pszHex) {
  std::string out;
  unsigned v = 0;
  int n = 0;
  for (const char* p = pszHex; *p; ++p) {
    if (*p == ' ') continue;
    unsigned d = 0;
    if (*p >= '0' && *p <= '9') d = static_cast<unsigned>(*p - '0');
    else if (*p >= 'A' && *p <= 'F') d = static_cast<unsigned>(*p - 'A' + 10);
    else ADD_FAILURE() << "bad hex " << pszHex;
    v = v * 16 + d;
    if (++n == 2) {
      out.push_back(static_cast<char>(v));
      v = 0;
      n = 0;
    }
  }
  return out;
}

inline std::string Hex(const std::string& bytes) {
  std::string out;
  char sz[4];
  for (unsigned char c : bytes) {
    std::snprintf(sz, sizeof(sz), "%s%02X", out.empty() ? "" : " ", c);
    out += sz;
  }
  return out;
}

inline constexpr char kStreamHeader[] = ") HP-PCL XL;2;0;Comment test\r\n";

// A writer on a test job whose printer has a model header, pdMain and a
// setup record.
struct WriterRig {
  mdtest::ModelImage image;
  CTestPrintJob job;
  CPclXLPrinter writer{&job};

  WriterRig() {
    image.AddHeader();
    job.printerData.UseImage(image);
    job.printerData.UseDevMode(mdtest::MakeDevMode());
    job.printerData.UseSetup();
  }

  // Opens a stream up to an open page (A4 tray 1 simplex); the bytes stay
  // in the job's output.
  void OpenPage() {
    job.output += kStreamHeader;
    writer.BeginSession(0, 600, 600, 0);
    writer.OpenDataSource(0, 1);
    writer.BeginPage(0, 1, 2, nullptr, -1, false, false);
  }
  void ClosePage() {
    writer.EndPage(1);
    writer.CloseDataSource();
    writer.EndSession();
  }
};

// Decodes strictly; the listing on failure.
inline ::testing::AssertionResult DecodesStrictly(const std::string& stream, pxldec::Result* pOut = nullptr) {
  pxldec::Result r = pxldec::Decode(stream);
  const bool ok = r.ok;
  const std::string listing = pxldec::Listing(r);
  if (pOut) *pOut = std::move(r);
  if (ok) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << listing;
}

// The operator lines of a listing (text, exit and header lines left out).
inline std::string OperatorLines(const pxldec::Result& r) {
  std::string all = pxldec::Listing(r);
  std::string out;
  size_t pos = 0;
  while (pos < all.size()) {
    const size_t end = all.find('\n', pos);
    const std::string line = all.substr(pos, end - pos);
    if (line.rfind("TEXT ", 0) != 0 && line != "UEL" && line.rfind("HEADER ", 0) != 0) out += line + "\n";
    pos = end == std::string::npos ? all.size() : end + 1;
  }
  return out;
}

}  // namespace xltest
