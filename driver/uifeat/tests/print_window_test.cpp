// The print preview without a preview application: it binds the job, stops
// the job's keep-alive towards the application and lets the document print.
#include <gtest/gtest.h>

#include "fake_print_job.h"
#include "uifeat/print_window.h"

namespace {

TEST(PrintWindow, WithoutAPreviewApplicationTheDocumentPrintsAtOnce) {
  CPrintWindow window;
  EXPECT_FALSE(window.StartPreview(nullptr, nullptr, nullptr, nullptr));
  // Not started: nothing to stop, and still "print".
  EXPECT_TRUE(window.RunPreview(nullptr, nullptr));

  CFakePrintJob job;
  const SIZE paper{4960, 7016};
  const RECT printable{100, 100, 4860, 6916};
  CPrintWindow started;
  ASSERT_TRUE(started.StartPreview(nullptr, &job, &paper, &printable));
  EXPECT_EQ(job.nPreviewPingStops, 0);
  started.DrawPage(0, 0, 0, 0, nullptr);
  EXPECT_FALSE(started.IsLastPageOfSheet());
  EXPECT_TRUE(started.RunPreview(nullptr, nullptr));
  EXPECT_EQ(job.nPreviewPingStops, 1);
}

}  // namespace
