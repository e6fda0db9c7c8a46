/*
 * Seals short texts with CryptProtectData, opens them again with CryptUnprotectData, and checks
 * which error each refusal reports. Two static helpers on the fixture own the buffers the API
 * hands out: one turns a text into a blob held in a vector, the other turns a blob back into text
 * or into a string with the error code, so a single EXPECT_EQ covers success and failure. The
 * tests also walk folder_, inherited from the base fixture, to check the key files that sealing
 * leaves behind.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "own_state_folder.h"
#include "platform/dpapi.h"
#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/settings.h"

namespace {

class DataProtection : public zvtest::OwnStateFolder {
 protected:
  static std::vector<BYTE> Protect(const std::string& text, const char* entropy = nullptr, DWORD flags = 0,
                                   LPCWSTR desc = u"code") {
    DATA_BLOB in{static_cast<DWORD>(text.size()), reinterpret_cast<BYTE*>(const_cast<char*>(text.data()))};
    DATA_BLOB ent{entropy ? static_cast<DWORD>(std::strlen(entropy)) : 0,
                  reinterpret_cast<BYTE*>(const_cast<char*>(entropy))};
    DATA_BLOB out{};
    EXPECT_TRUE(CryptProtectData(&in, desc, entropy ? &ent : nullptr, nullptr, nullptr, flags, &out))
        << GetLastError();
    // The bytes are copied into the vector because LocalFree releases the API's own buffer on the
    // next line.
    std::vector<BYTE> blob(out.pbData, out.pbData + out.cbData);
    LocalFree(out.pbData);
    return blob;
  }
  // The clear text, or "<error N>".
  static std::string Unprotect(std::vector<BYTE> blob, const char* entropy = nullptr, std::u16string* desc = nullptr) {
    DATA_BLOB in{static_cast<DWORD>(blob.size()), blob.data()};
    DATA_BLOB ent{entropy ? static_cast<DWORD>(std::strlen(entropy)) : 0,
                  reinterpret_cast<BYTE*>(const_cast<char*>(entropy))};
    // The output starts with a size of 1 and a non-null pointer, so the null check on failure
    // proves that the call cleared it rather than left it alone.
    DATA_BLOB out{1, reinterpret_cast<BYTE*>(&in)};
    LPWSTR d = nullptr;
    if (!CryptUnprotectData(&in, &d, entropy ? &ent : nullptr, nullptr, nullptr, 0, &out)) {
      EXPECT_EQ(out.pbData, nullptr);
      EXPECT_EQ(d, nullptr);
      return "<error " + std::to_string(GetLastError()) + ">";
    }
    std::string text(reinterpret_cast<char*>(out.pbData), out.cbData);
    if (desc) *desc = d;
    LocalFree(out.pbData);
    LocalFree(d);
    return text;
  }
};

TEST_F(DataProtection, RoundTripsWithoutTheClearTextInTheBlobOrTheFolder) {
  std::vector<BYTE> blob = Protect("5094817");
  std::string bytes(blob.begin(), blob.end());
  EXPECT_EQ(bytes.find("5094817"), std::string::npos);
  std::u16string desc;
  EXPECT_EQ(Unprotect(blob, nullptr, &desc), "5094817");
  EXPECT_EQ(desc, u"code");
  // Two seals of one text differ (a fresh nonce each time).
  EXPECT_NE(Protect("5094817"), blob);
  EXPECT_EQ(Unprotect(Protect("")), "");
  // The key is readable by its owner only.
  int keys = 0;
  // Three seals were made above for the same user, yet exactly one .key file may exist, so the key
  // has to be reused between calls.
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder_)) {
    if (e.path().extension() != ".key") continue;
    ++keys;
    struct stat st {};
    ASSERT_EQ(stat(e.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << e.path();
  }
  EXPECT_EQ(keys, 1);
}

TEST_F(DataProtection, RefusesChangedBlobsOtherEntropyAndOtherUsers) {
  std::vector<BYTE> blob = Protect("secret", "salt");
  EXPECT_EQ(Unprotect(blob, "salt"), "secret");
  EXPECT_EQ(Unprotect(blob), "<error 13>");
  EXPECT_EQ(Unprotect(blob, "SALT"), "<error 13>");
  // Flips the lowest bit of one byte at a time, so no position in the blob may go unchecked by the
  // decryption.
  for (size_t i = 0; i < blob.size(); ++i) {
    std::vector<BYTE> changed = blob;
    changed[i] ^= 0x01;
    EXPECT_EQ(Unprotect(changed, "salt"), "<error 13>") << "byte " << i;
  }
  // Cuts run from 0 to one byte short of the full size, so the empty blob is refused with the same
  // error as a truncated one.
  for (size_t cut = 0; cut < blob.size(); ++cut)
    EXPECT_EQ(Unprotect(std::vector<BYTE>(blob.begin(), blob.begin() + cut), "salt"), "<error 13>") << cut;
  {
    // The blob was sealed before this block under another user; once the block ends, the same blob
    // must open again.
    zv::settings::ScopedSetting other("User", "mallory");
    EXPECT_EQ(Unprotect(blob, "salt"), "<error 13>");
    // A machine blob opens for every user.
    std::vector<BYTE> machine = Protect("shared", nullptr, CRYPTPROTECT_LOCAL_MACHINE);
    // A user name made of path parts must still work, and the loop at the end checks that no file
    // landed outside folder_/protect because of it.
    zv::settings::ScopedSetting third("User", "../../etc");
    EXPECT_EQ(Unprotect(machine), "shared");
    EXPECT_EQ(Unprotect(Protect("mine")), "mine");
  }
  EXPECT_EQ(Unprotect(blob, "salt"), "secret");
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder_))
    if (e.is_regular_file()) {
      EXPECT_EQ(e.path().parent_path(), folder_ / "protect") << e.path();
    }
}

TEST_F(DataProtection, ArgumentErrors) {
  DATA_BLOB in{0, nullptr};
  DATA_BLOB out{};
  CRYPTPROTECT_PROMPTSTRUCT prompt{sizeof prompt, 0, nullptr, nullptr};
  EXPECT_FALSE(CryptProtectData(nullptr, nullptr, nullptr, nullptr, nullptr, 0, &out));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, 0, nullptr));
  EXPECT_FALSE(CryptProtectData(&in, nullptr, nullptr, nullptr, &prompt, 0, &out));
  // Claims four bytes but points at none, which must be refused as a bad parameter and not read.
  DATA_BLOB bad{4, nullptr};
  EXPECT_FALSE(CryptUnprotectData(&bad, nullptr, nullptr, nullptr, nullptr, 0, &out));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
