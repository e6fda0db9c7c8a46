#include "platform/error_text.h"

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/fs.h"

namespace {

TEST(ErrorText, CodesTheStoreAndFilesReturnHaveTexts) {
  struct Case {
    DWORD code;
    const char* text;
  };
  const Case cases[] = {
      {ERROR_SUCCESS, "Done."},
      {ERROR_ACCESS_DENIED, "Access denied."},
      {ERROR_DISK_FULL, "The disk is full."},
      {ERROR_BUSY, "Busy: the resource is in use."},
      {ERROR_BADDB, "The settings store is damaged."},
      {ERROR_CANTOPEN, "The settings key could not be opened."},
      {ERROR_CANTWRITE, "The settings key could not be written."},
      {ERROR_NOT_ENOUGH_MEMORY, "Out of memory."},
      {ERROR_INVALID_PRINTER_NAME, "Not a valid printer name."},
      {ERROR_TIMEOUT, "The time limit ran out."},
      {static_cast<DWORD>(E_ACCESSDENIED), "Access denied."},  // an HRESULT wrapping a Windows code
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ASSERT_NE(zv::ErrorText(c.code), nullptr);
    EXPECT_STREQ(zv::ErrorText(c.code), c.text);
  }
}

TEST(ErrorText, UnknownCodesHaveNoTextAndDescribeByNumber) {
  for (DWORD code : {7u, 99999u, 0x80004005u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(zv::ErrorText(code), nullptr);
    EXPECT_EQ(zv::DescribeError(code), "error " + std::to_string(code));
  }
  EXPECT_EQ(zv::DescribeError(ERROR_DISK_FULL), "The disk is full. (error 112)");
}

}  // namespace
