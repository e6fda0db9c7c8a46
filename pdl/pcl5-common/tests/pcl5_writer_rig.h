// What the PCL5 writer tests share: a writer on a test job whose printer
// may have a model header, the bytes it hands over, and a reader of the
// polyline-encoded numbers of a PE command.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "test_print_job.h"

namespace pcl5test {

// "\x1B" written as "<ESC>" and other control bytes as <hh>, so that a
// failing comparison reads.
inline std::string Show(const std::string& bytes) {
  std::string out;
  char sz[8];
  for (unsigned char c : bytes) {
    if (c == 0x1B) out += "<ESC>";
    else if (c < 0x20 || c >= 0x7F) {
      std::snprintf(sz, sizeof sz, "<%02X>", c);
      out += sz;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// A writer after its printer reset, nothing written yet.
template <typename Writer>
struct WriterRig {
  CTestPrintJob job;
  Writer w{&job};
  mdtest::ModelImage image;
  size_t header = 0;

  WriterRig() {
    w.ResetPrinter();
    Take();
  }
  // A model header whose word at 214 holds the value.
  void UseModelWord214(DWORD value) {
    header = image.AddHeader();
    image.Put<DWORD>(header + 214, value);
    job.printerData.UseImage(image);
  }
  // Everything written, the pending terminator and the buffer included.
  std::string Take() {
    w.FlushTerminator();
    w.FlushBuffer();
    job.nWrites = 0;
    return job.Take();
  }
  // What reached the job so far, nothing flushed.
  std::string Sent() { return job.output; }
};

// A case of the writer tests' tables: the calls on a fresh writer and the
// bytes they write.
template <typename Writer>
struct StreamCase {
  const char* name;
  std::function<void(Writer&)> run;
  std::string expected;
};

// Each case on a fresh writer after its reset; with bEndHpgl an HP-GL/2
// command the calls leave open is ended before the bytes are compared.
template <typename Writer>
void ExpectCaseStreams(const std::vector<StreamCase<Writer>>& cases, bool bEndHpgl) {
  for (const StreamCase<Writer>& c : cases) {
    SCOPED_TRACE(c.name);
    WriterRig<Writer> rig;
    c.run(rig.w);
    if (bEndHpgl) rig.w.EndHpglCommand();
    EXPECT_EQ(Show(rig.Take()), Show(c.expected));
  }
}

// The numbers of a polyline-encoded run (the bytes after "PE"), the flag
// bytes "<" and "=" left out; false on a byte that is no number digit.
inline bool ReadPeNumbers(const std::string& bytes, std::vector<long long>* pOut) {
  unsigned long long value = 0;
  int shift = 0;
  for (unsigned char c : bytes) {
    if (c == '<' || c == '=') continue;
    if (c >= 63 && c <= 126) {
      value |= static_cast<unsigned long long>(c - 63) << shift;
      shift += 6;
    } else if (c >= 191 && c <= 254) {
      value |= static_cast<unsigned long long>(c - 191) << shift;
      pOut->push_back((value & 1) ? -static_cast<long long>(value >> 1) : static_cast<long long>(value >> 1));
      value = 0;
      shift = 0;
    } else {
      return false;
    }
    if (shift > 60) return false;
  }
  return shift == 0;
}

}  // namespace pcl5test
