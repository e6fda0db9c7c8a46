/*
 * Pins the exact wording of the texts for Windows error codes and the behaviour for codes that
 * have none. A lookup of an unknown code gives a null pointer, while a description always falls
 * back to the number, so it can go into a message unchecked.
 */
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
      {ERROR_SUCCESS, "The operation completed successfully."},
      {ERROR_ACCESS_DENIED, "Access is denied."},
      {ERROR_DISK_FULL, "There is not enough space on the disk."},
      {ERROR_BUSY, "The requested resource is in use."},
      {ERROR_BADDB, "The configuration registry database is corrupt."},
      {ERROR_CANTOPEN, "The configuration registry key could not be opened."},
      {ERROR_CANTWRITE, "The configuration registry key could not be written."},
      {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory resources are available to process this command."},
      {ERROR_INVALID_PRINTER_NAME, "The printer name is invalid."},
      {ERROR_TIMEOUT, "This operation returned because the timeout period expired."},
      {static_cast<DWORD>(E_ACCESSDENIED), "Access is denied."},  // an HRESULT wrapping a Windows code
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ASSERT_NE(zv::ErrorText(c.code), nullptr);
    EXPECT_STREQ(zv::ErrorText(c.code), c.text);
  }
}

TEST(ErrorText, UnknownCodesHaveNoTextAndDescribeByNumber) {
  // 0x80004005 is a failure HRESULT too, but it lacks the 0x8007 prefix of a wrapped Windows code,
  // so its low half must not be looked up.
  for (DWORD code : {7u, 99999u, 0x80004005u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(zv::ErrorText(code), nullptr);
    // The number is printed as unsigned decimal: 0xFFFFFFFF reads "error 4294967295", not -1.
    EXPECT_EQ(zv::DescribeError(code), "error " + std::to_string(code));
  }
  EXPECT_EQ(zv::DescribeError(ERROR_DISK_FULL), "There is not enough space on the disk. (error 112)");
}

}  // namespace
