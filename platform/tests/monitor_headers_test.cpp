// Layouts of the monitor interface records.
#include <gtest/gtest.h>

#include "platform/hooks.h"
#include "platform/mailslot.h"
#include "platform/mapping.h"
#include "platform/memory.h"
#include "platform/message_text.h"
#include "platform/printmonitor.h"
#include "platform/security.h"
#include "platform/threads.h"

TEST(MonitorHeaders, RecordSizes) {
  EXPECT_EQ(sizeof(MONITOR2), 160u);
  EXPECT_EQ(sizeof(MONITORINIT), 48u);
  EXPECT_EQ(sizeof(PORT_INFO_3W), 24u);
  EXPECT_EQ(sizeof(COMMTIMEOUTS), 20u);
  EXPECT_EQ(sizeof(CWPSTRUCT), 32u);
}
