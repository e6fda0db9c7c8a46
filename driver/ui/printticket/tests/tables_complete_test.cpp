// The PrintTicket tables as data: every row of the capabilities builder's
// writer table, of the DEVMODE to PrintTicket dispatch and of the
// PrintTicket to DEVMODE reader tables has the function that serves it.
#include <gtest/gtest.h>

#include <string>

#include "dm2pt.h"
#include "platform/strings.h"
#include "print_capabilities.h"
#include "pt2dm.h"

namespace {

// Every row of the capabilities' feature table has its writer; a row
// without one is listed by name.
TEST(PrintTicketTables, EveryCapabilityWriterRowHasItsWriter) {
  std::string waiting;
  for (size_t i = 0; i < IZvPrintCapabilities::kWriterCount; ++i)
    if (!IZvPrintCapabilities::kWriters[i].pfnWriter)
      waiting += std::string(waiting.empty() ? "" : ", ") + IZvPrintCapabilities::kWriters[i].pszWritten;
  EXPECT_EQ(waiting, "") << "rows still waiting for their writer";
}

TEST(PrintTicketTables, EveryTicketFeatureAndParameterNameHasItsWriter) {
  std::string missing;
  for (size_t i = 0; i < IZvDM2PT::kFeatureCount; ++i)
    if (!IZvDM2PT::kFeatures[i].pfnWriter) missing += " " + zv::Utf16ToUtf8(IZvDM2PT::kFeatures[i].pszName);
  for (size_t i = 0; i < IZvDM2PT::kParameterCount; ++i)
    if (!IZvDM2PT::kParameters[i].pfnWriter) missing += " " + zv::Utf16ToUtf8(IZvDM2PT::kParameters[i].pszName);
  EXPECT_EQ(missing, "");
}

TEST(PrintTicketTables, EveryReaderRowHasItsReader) {
  const IZvPT2DM::DispatchTable* tables[] = {&IZvPT2DM::kKeywordFeatures, &IZvPT2DM::kPrivateFeatures,
                                             &IZvPT2DM::kKeywordParameters, &IZvPT2DM::kPrivateParameters};
  std::string missing;
  size_t rows = 0;
  for (const IZvPT2DM::DispatchTable* t : tables)
    for (size_t i = 0; i < t->cRows; ++i, ++rows) {
      const auto& row = t->pRows[i];
      // The back-cover source is read by the front cover's row.
      if (!row.pfnReader && !row.pfnIndexed && row.rule != IZvPT2DM::Rule::CoverBackSource)
        missing += " " + zv::Utf16ToUtf8(row.pszName);
    }
  EXPECT_EQ(missing, "");
  EXPECT_EQ(rows, 37u + 22u + 22u + 57u);
}

}  // namespace
