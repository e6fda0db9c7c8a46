/*
 * Checks Win32-style file, folder, search, device and INI calls whose Windows paths are mapped
 * into a state folder on the host. The usual pattern is to get an empty folder from TestFolder,
 * act through a Windows name, then check the result on the host side with ReadHost or
 * std::filesystem, so a mapping error cannot hide behind calls that share it. The tests share
 * process-wide state: the state folder, the current folder, the last error, the registry and the
 * settings. They therefore put back or clear what would leak into another test, and read the last
 * error before another call can replace it.
 */
#include "platform/fs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/strings.h"
#include "platform/testpoint.h"
#include "test_state_dir.h"

namespace {

namespace stdfs = std::filesystem;

// Host folder that stands for C:\. Expected host paths are built from it directly, without asking
// ToHostPath, so that they check the mapping independently.
stdfs::path State() { return stdfs::path(zvtest::StateDir()); }

// A fresh folder C:\fs\<name> for one test.
std::u16string TestFolder(const std::u16string& name) {
  std::u16string folder = u"C:\\fs\\" + name;
  // The host path is spelled out here instead of coming from ToHostPath, so the folder on disk has
  // exactly the case of name. Tests that look it up in another case rely on this.
  stdfs::path host = State() / "fs" / zv::Utf16ToUtf8(name);
  // Clears what an earlier run left behind. Otherwise CREATE_NEW would fail with ERROR_FILE_EXISTS
  // and the exact listings would show extra names. A folder that is not there is no error for
  // remove_all.
  stdfs::remove_all(host);
  stdfs::create_directories(host);
  return folder;
}

// Puts text on disk without the calls under test, creating parent folders and replacing any
// earlier content. The stream is a temporary, so it is flushed and closed by the end of the
// statement, and the file can be read as soon as this returns.
void WriteHost(const stdfs::path& p, const std::string& text) {
  stdfs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Reads the whole host file past the handle layer. A file that cannot be opened gives an empty
// string, just like an empty file, so a test that must tell the two apart also checks
// stdfs::exists.
std::string ReadHost(const stdfs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Reads from the handle's current position to the end and leaves the position there. The loop
// stops on a failed read as well as on 0 bytes, so a handle that cannot be read gives an empty
// string instead of an error.
std::string ReadAll(HANDLE h) {
  std::string out;
  char buf[256];
  DWORD n = 0;
  while (ReadFile(h, buf, sizeof(buf), &n, nullptr) && n > 0) out.append(buf, n);
  return out;
}

// True only if the call succeeded and took each byte, so a short write counts as a failure. It
// writes at the handle's own position, which matters where two handles share a file.
bool WriteAll(HANDLE h, const std::string& text) {
  DWORD n = 0;
  return WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &n, nullptr) && n == text.size();
}

// CreateFileW without security attributes or template. The flags argument carries both FILE_FLAG_
// values, such as delete on close, and FILE_ATTRIBUTE_ values for a new file.
HANDLE Open(const std::u16string& path, DWORD access, DWORD share, DWORD disposition, DWORD flags = 0) {
  return CreateFileW(path.c_str(), access, share, nullptr, disposition, flags, nullptr);
}

// Lists the names a pattern matches, in the order the search gives them. If nothing matches, the
// list is empty and error holds the reason the search could not start; after a completed search it
// holds the error that ended the walk.
std::vector<std::u16string> FindNames(const std::u16string& pattern, DWORD* error = nullptr) {
  std::vector<std::u16string> names;
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW(pattern.c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) {
    if (error) *error = GetLastError();
    return names;
  }
  // FindFirstFileW has already filled in the first match, so the name is taken before the next one
  // is asked for. A plain while loop on FindNextFileW would lose it.
  do {
    names.push_back(zv::U16(data.cFileName));
  } while (FindNextFileW(h, &data));
  // Taken before FindClose, which could replace the last error.
  if (error) *error = GetLastError();
  EXPECT_TRUE(FindClose(h));
  return names;
}

// ---------------------------------------------------------------------------
// Path mapping

TEST(FsPathTest, WindowsPathsMapUnderTheStateFolder) {
  // Gives the lookups real names in mixed case. Parts of a path that exist must come back in their
  // spelling on disk, while parts that do not exist keep the caller's spelling, as with
  // NewFile.Txt and Missing\Deeper.txt below.
  stdfs::create_directories(State() / "MixedCase" / "SubDir");
  WriteHost(State() / "MixedCase" / "SubDir" / "Data.TXT", "x");
  struct Case {
    std::u16string in;
    std::string expected;  // relative to the state folder
  } cases[] = {
      {u"C:\\Windows\\System32", "Windows/System32"},
      {u"c:/windows/system32\\", "Windows/System32"},
      {u"C:\\mixedcase\\SUBDIR\\data.txt", "MixedCase/SubDir/Data.TXT"},
      {u"C:\\MIXEDCASE\\SubDir\\NewFile.Txt", "MixedCase/SubDir/NewFile.Txt"},
      {u"C:\\mixedcase\\Missing\\Deeper.txt", "MixedCase/Missing/Deeper.txt"},
      {u"C:\\Windows\\.\\System32\\..\\Fonts", "Windows/Fonts"},
      {u"C:\\..\\..\\..\\etc\\passwd", "etc/passwd"},
      {u"\\\\?\\C:\\mixedcase", "MixedCase"},
      {u"C:\\MixedCase\\name. . ", "MixedCase/name"},
      {u"d:\\Data\\x.bin", ".drives/D/Data/x.bin"},
  };
  // Must run before the loop: c:/windows/system32 can take the spelling Windows/System32 only from
  // folders that exist.
  GetSystemDirectoryW(nullptr, 0);  // makes C:\Windows\System32
  for (const Case& c : cases) {
    EXPECT_EQ(zv::fs::ToHostPath(c.in), State() / c.expected) << zv::Utf16ToUtf8(c.in);
  }
}

TEST(FsPathTest, HostPathsPassUnchangedAndBadNamesGiveNothing) {
  // A path that begins with a slash is taken as a host path and is not even normalized: the ".."
  // stays in.
  EXPECT_EQ(zv::fs::ToHostPath(u"/tmp/Some/../Path"), stdfs::path("/tmp/Some/../Path"));
  // An empty path means "no such mapping". The last name is built with an explicit length of 6 so
  // that it keeps the NUL and the b after it; built from the pointer alone it would end at the NUL
  // and become the valid name C:\a.
  for (const std::u16string& bad :
       {std::u16string(), std::u16string(u"\\\\server\\share\\f.txt"), std::u16string(u"C:\\a<b"),
        std::u16string(u"\\\\.\\pipe\\x"), std::u16string(u"C:\\a\0b", 6)}) {
    EXPECT_TRUE(zv::fs::ToHostPath(bad).empty()) << zv::Utf16ToUtf8(bad);
  }
}

// The way back: the state folder is C:\, a folder under .drives is the root of its drive, and a
// path outside the state folder keeps its host form.
TEST(FsPathTest, HostPathsConvertBackToWindowsPaths) {
  EXPECT_EQ(zv::fs::ToWindowsPath(State() / "Windows" / "System32"), u"C:\\Windows\\System32");
  EXPECT_EQ(zv::fs::ToWindowsPath(State()), u"C:\\");
  EXPECT_EQ(zv::fs::ToWindowsPath(State() / ".drives" / "D" / "x.bin"), u"D:\\x.bin");
  EXPECT_EQ(zv::fs::ToWindowsPath("/usr/lib/x.so"), u"/usr/lib/x.so");
}

TEST(FsPathTest, RelativePathsAndFullPathNames) {
  std::u16string folder = TestFolder(u"Relative");
  ASSERT_TRUE(CreateDirectoryW((folder + u"\\Sub").c_str(), nullptr));
  // The current folder belongs to the whole process, so it is saved here and restored at the end;
  // relative names in later tests would otherwise resolve inside this test's folder.
  stdfs::path saved = stdfs::current_path();
  // Entered in another case on purpose: the current folder must then be reported in its spelling
  // on disk, which is that of folder.
  ASSERT_TRUE(SetCurrentDirectoryW(u"c:\\FS\\relative"));
  WCHAR cwd[MAX_PATH];
  // On success the count leaves out the terminating NUL.
  EXPECT_EQ(GetCurrentDirectoryW(MAX_PATH, cwd), folder.size());
  EXPECT_EQ(zv::U16(cwd), folder);
  EXPECT_EQ(zv::fs::ToHostPath(u"SUB\\f.txt"), State() / "fs" / "Relative" / "Sub" / "f.txt");

  // The current folder is C:\fs\Relative, so ..\..\y.txt climbs two levels to C:\y.txt, and a
  // leading backslash means the root of the current drive. A name that ends in a separator keeps
  // it and has no file part. Host paths come back unchanged, with the file part found after the
  // last slash.
  struct Case {
    std::u16string in;
    std::u16string full;
    std::u16string filePart;
  } cases[] = {
      {u"x.txt", folder + u"\\x.txt", u"x.txt"},
      {u"..\\..\\y.txt", u"C:\\y.txt", u"y.txt"},
      {u"\\Windows\\z.ini", u"C:\\Windows\\z.ini", u"z.ini"},
      {u"C:/a/./b/../c/", u"C:\\a\\c\\", u""},
      {u"/tmp/host.txt", u"/tmp/host.txt", u"host.txt"},
  };
  for (const Case& c : cases) {
    WCHAR buf[MAX_PATH];
    LPWSTR part = nullptr;
    DWORD n = GetFullPathNameW(c.in.c_str(), MAX_PATH, buf, &part);
    EXPECT_EQ(n, c.full.size()) << zv::Utf16ToUtf8(c.in);
    EXPECT_EQ(zv::U16(buf), c.full);
    EXPECT_EQ(zv::U16(part), c.filePart);
  }
  WCHAR tiny[4];
  // With a buffer that is too small the result is the size needed, including the NUL: the folder,
  // then \x.txt with 6 characters, then 1. Here that is 14 + 7 = 21, where a successful call would
  // return 20.
  EXPECT_EQ(GetFullPathNameW(u"x.txt", 4, tiny, nullptr), folder.size() + 7);
  stdfs::current_path(saved);
}

// ---------------------------------------------------------------------------
// CreateFile and handles

TEST(FsFileTest, CreateDispositions) {
  std::u16string folder = TestFolder(u"Dispositions");
  // One row for each disposition with the file missing and present. CREATE_ALWAYS and OPEN_ALWAYS
  // succeed on an existing file and still report ERROR_ALREADY_EXISTS, which is how a caller
  // learns that the file was there. Of the two, only CREATE_ALWAYS empties it.
  struct Case {
    DWORD disposition;
    bool exists;
    bool ok;
    DWORD error;           // last error after the call
    std::string content;   // file content afterwards ("-" = no file)
  } cases[] = {
      {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
      {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
      {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
      {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "-"},
      {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
      {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
      {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "-"},
      {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
  };
  int i = 0;
  for (const Case& c : cases) {
    // Each row gets its own file name, so no row sees what an earlier one left.
    std::u16string name = folder + u"\\File" + zv::Utf8ToUtf16(std::to_string(i++)) + u".txt";
    stdfs::path host = zv::fs::ToHostPath(name);
    if (c.exists) WriteHost(host, "old");
    // Starts from a known value, because the rows check the last error after successful opens too
    // and a leftover error would be mistaken for the result.
    SetLastError(ERROR_SUCCESS);
    HANDLE h = Open(name, GENERIC_READ | GENERIC_WRITE, 0, c.disposition);
    std::string label = "disposition " + std::to_string(c.disposition) + (c.exists ? " existing" : " missing");
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.ok) << label;
    EXPECT_EQ(GetLastError(), c.error) << label;
    if (h != INVALID_HANDLE_VALUE) {
      EXPECT_TRUE(CloseHandle(h));
    }
    // Read after the handle is closed. The "-" keeps a missing file apart from an empty one, since
    // ReadHost returns an empty string for both.
    EXPECT_EQ(stdfs::exists(host) ? ReadHost(host) : "-", c.content) << label;
  }
  // A missing parent folder gives ERROR_PATH_NOT_FOUND, whereas a missing file in an existing
  // folder gives ERROR_FILE_NOT_FOUND, as in the table above.
  HANDLE h = Open(folder + u"\\NoSuchFolder\\f.txt", GENERIC_READ, 0, OPEN_EXISTING);
  EXPECT_EQ(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  h = Open(folder, GENERIC_READ, 0, OPEN_EXISTING);
  EXPECT_EQ(h, INVALID_HANDLE_VALUE) << "a folder opens only with FILE_FLAG_BACKUP_SEMANTICS";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(FsFileTest, ReadWriteSeekAndSize) {
  std::u16string name = TestFolder(u"ReadWrite") + u"\\data.bin";
  HANDLE h = Open(name, GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(WriteAll(h, "hello world"));
  EXPECT_EQ(GetFileSize(h, nullptr), 11u);
  // Moves to the w of the 11 bytes "hello world", so the read that follows gives the last 5 and
  // leaves the position at the end.
  EXPECT_EQ(SetFilePointer(h, 6, nullptr, FILE_BEGIN), 6u);
  EXPECT_EQ(ReadAll(h), "world");
  // Starts at a value the call cannot leave by chance, so the 0 checked below shows that ReadFile
  // stored the count.
  DWORD n = 99;
  char c;
  EXPECT_TRUE(ReadFile(h, &c, 1, &n, nullptr)) << "reading at the end succeeds with 0 bytes";
  EXPECT_EQ(n, 0u);
  // 20 back from the end of 11 bytes would be position -9. The call refuses instead of stopping at
  // 0.
  EXPECT_EQ(SetFilePointer(h, -20, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  EXPECT_EQ(SetFilePointer(h, -5, nullptr, FILE_END), 6u);
  LARGE_INTEGER pos{};
  LARGE_INTEGER dist{};
  dist.QuadPart = 0;
  // A move by 0 from the current position changes nothing and is the way to read the position,
  // here 11 - 5 = 6.
  ASSERT_TRUE(SetFilePointerEx(h, dist, &pos, FILE_CURRENT));
  EXPECT_EQ(pos.QuadPart, 6);
  // Cuts the file at the current position, 6, which leaves "hello " with its trailing blank. The
  // reads and the append below depend on that content.
  ASSERT_TRUE(SetEndOfFile(h));
  LARGE_INTEGER size{};
  ASSERT_TRUE(GetFileSizeEx(h, &size));
  EXPECT_EQ(size.QuadPart, 6);

  // OVERLAPPED gives the offset of the transfer.
  OVERLAPPED ov{};
  // Four bytes from offset 1 of "hello " are "ello". The offset in the structure decides where to
  // read, not the position of the handle, and InternalHigh receives the byte count because no
  // count pointer is passed.
  ov.Offset = 1;
  char buf[4] = {};
  ASSERT_TRUE(ReadFile(h, buf, 4, nullptr, &ov));
  EXPECT_EQ(std::string(buf, 4), "ello");
  EXPECT_EQ(ov.InternalHigh, 4u);
  ov.Offset = 100;
  // Offset 100 lies past the 6 bytes. With OVERLAPPED the end of the file is a failure with
  // ERROR_HANDLE_EOF, unlike the plain read above, which succeeds with 0 bytes.
  EXPECT_FALSE(ReadFile(h, buf, 4, nullptr, &ov));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HANDLE_EOF));
  EXPECT_TRUE(FlushFileBuffers(h));
  EXPECT_TRUE(CloseHandle(h));

  h = Open(name, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // The access asked for at open time decides: a handle opened with GENERIC_READ alone cannot
  // write, even though nothing else has the file open.
  EXPECT_FALSE(WriteFile(h, "x", 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(ReadAll(h), "hello ");
  EXPECT_TRUE(CloseHandle(h));

  // With FILE_APPEND_DATA alone, writes go to the end without any seek. A write at position 0
  // would have given "again " instead of "hello again".
  h = Open(name, FILE_APPEND_DATA, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(WriteAll(h, "again"));
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_EQ(ReadHost(zv::fs::ToHostPath(name)), "hello again");
}

TEST(FsFileTest, HandlesCloseOnceAndWrongKindsAreRefused) {
  // Compared against a starting count, since handles from elsewhere in the process may be open.
  // The check at the end shows that files and searches both leave the table when closed.
  size_t before = zv::handles::OpenCount();
  std::u16string name = TestFolder(u"Handles") + u"\\h.txt";
  HANDLE h = Open(name, GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(zv::handles::OpenCount(), before + 1);
  EXPECT_TRUE(CloseHandle(h));
  // The second close must be refused rather than reach whatever the value might stand for by then.
  // Null and INVALID_HANDLE_VALUE are refused in the same way.
  EXPECT_FALSE(CloseHandle(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(CloseHandle(nullptr));
  EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
  DWORD n;
  EXPECT_FALSE(WriteFile(h, "x", 1, &n, nullptr)) << "a closed handle stays invalid";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  WIN32_FIND_DATAW data;
  // Searches and files share one handle table but not their operations, so ReadFile has to check
  // the kind of the object behind the handle.
  HANDLE find = FindFirstFileW(name.c_str(), &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(ReadFile(find, &n, 1, &n, nullptr)) << "a find handle is not a file";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_TRUE(FindClose(find));
  EXPECT_EQ(zv::handles::OpenCount(), before);
}

TEST(FsFileTest, SharingModesBetweenHandles) {
  std::u16string name = TestFolder(u"Sharing") + u"\\shared.txt";
  // Stays open through all the rows below: it reads, and it lets others read but not write.
  HANDLE first = Open(name, GENERIC_READ, FILE_SHARE_READ, CREATE_ALWAYS);
  ASSERT_NE(first, INVALID_HANDLE_VALUE);
  // Sharing is checked in both directions: what the second handle wants must be shared by the
  // first, and what the first already holds must be shared by the second. Row three fails the
  // first rule and row four the second. Access 0 takes part in neither, so it opens even with
  // share mode 0.
  struct Case {
    DWORD access;
    DWORD share;
    bool ok;
  } cases[] = {
      {GENERIC_READ, FILE_SHARE_READ, true},
      {GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
      {GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, false},  // first does not share writing
      {GENERIC_READ, FILE_SHARE_WRITE, false},                     // first reads, second does not share reading
      {0, 0, true},                                                // attributes only
  };
  for (const Case& c : cases) {
    HANDLE second = Open(name, c.access, c.share, OPEN_EXISTING);
    EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.ok) << c.access << " " << c.share;
    if (second != INVALID_HANDLE_VALUE) {
      // Closed at once, so that each row is tested against first alone.
      CloseHandle(second);
    } else {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    }
  }
  // Deleting needs every open handle to share it, and first shares reading only. The same call
  // works once first is closed.
  EXPECT_FALSE(DeleteFileW(name.c_str())) << "open without FILE_SHARE_DELETE";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_TRUE(CloseHandle(first));
  EXPECT_TRUE(DeleteFileW(name.c_str()));
  EXPECT_EQ(GetFileAttributesW(name.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(FsFileTest, DeleteOnCloseWaitsForTheLastHandle) {
  std::u16string name = TestFolder(u"DeleteOnClose") + u"\\temp.buf";
  // Sharing all three kinds means that a refused open below cannot be blamed on an ordinary
  // sharing conflict.
  const DWORD all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE owner = Open(name, GENERIC_READ | GENERIC_WRITE, all, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE);
  ASSERT_NE(owner, INVALID_HANDLE_VALUE);
  // A delete-on-close handle counts as one that holds delete access, so an opener that leaves out
  // FILE_SHARE_DELETE is refused although it shares reading and writing.
  EXPECT_EQ(Open(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING), INVALID_HANDLE_VALUE)
      << "others must share deleting";
  HANDLE reader = Open(name, GENERIC_READ, all, OPEN_EXISTING);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  // Written through owner but read back through reader after owner has gone. The reader's own
  // position is still 0, so it sees all 4 bytes.
  ASSERT_TRUE(WriteAll(owner, "data"));
  EXPECT_TRUE(CloseHandle(owner));
  // Closing the owner only marks the file for deletion. The name stays visible until the last
  // handle closes, but new opens are refused meanwhile, even with full sharing.
  EXPECT_NE(GetFileAttributesW(name.c_str()), INVALID_FILE_ATTRIBUTES) << "still open through reader";
  EXPECT_EQ(Open(name, GENERIC_READ, all, OPEN_EXISTING), INVALID_HANDLE_VALUE) << "delete pending";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(ReadAll(reader), "data");
  EXPECT_TRUE(CloseHandle(reader));
  EXPECT_EQ(GetFileAttributesW(name.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(FsFileTest, DeleteOnCloseSparesANewFileOfTheSameName) {
  std::u16string name = TestFolder(u"DeleteOnCloseReuse") + u"\\job.tmp";
  const DWORD all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE old = Open(name, GENERIC_WRITE, all, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE);
  ASSERT_NE(old, INVALID_HANDLE_VALUE);
  // Allowed because old shares deleting. The name is free again at once although old is still
  // open, so the CREATE_NEW below makes a second, separate file.
  ASSERT_TRUE(DeleteFileW(name.c_str()));
  HANDLE fresh = Open(name, GENERIC_WRITE, 0, CREATE_NEW);
  ASSERT_NE(fresh, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(WriteAll(fresh, "keep me"));
  EXPECT_TRUE(CloseHandle(fresh));
  // Closed last on purpose: its delete-on-close falls due when the path already names the new
  // file. The deletion must be tied to the file that was opened, not to its name, or "keep me"
  // would be lost.
  EXPECT_TRUE(CloseHandle(old));
  EXPECT_EQ(ReadHost(zv::fs::ToHostPath(name)), "keep me");
}

// The test fault point of one handle: its writes fail with the given cause
// and leave the file as it was, another handle of the same file still
// writes, and disarming lets the handle write again.
TEST(FsFileTest, AnArmedHandleFailsItsWritesAlone) {
  std::u16string name = TestFolder(u"WriteFault") + u"\\out.bin";
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  HANDLE armed = Open(name, GENERIC_READ | GENERIC_WRITE, share, CREATE_NEW);
  ASSERT_NE(armed, INVALID_HANDLE_VALUE);
  // A second handle with its own position, still 0 after armed has written 2 bytes.
  HANDLE other = Open(name, GENERIC_WRITE, share, OPEN_EXISTING);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(WriteAll(armed, "ab"));
  // Arms this one handle; the second argument is the error its writes will report. Passing 0
  // further down disarms it.
  ASSERT_TRUE(zv::fs::FailWritesForTests(armed, ERROR_DISK_FULL));
  // Set to 7 so that the 0 checked below must come from the failed write.
  DWORD n = 7;
  SetLastError(0);
  EXPECT_FALSE(WriteFile(armed, "cd", 2, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(ReadHost(zv::fs::ToHostPath(name)), "ab");
  // The other handle writes at its own position, the start of the file.
  EXPECT_TRUE(WriteAll(other, "X"));
  EXPECT_EQ(ReadHost(zv::fs::ToHostPath(name)), "Xb");
  ASSERT_TRUE(zv::fs::FailWritesForTests(armed, 0));
  EXPECT_TRUE(WriteAll(armed, "cd"));
  // The refused write did not move the position: armed was at 2 before it and goes on from 2, so
  // "cd" follows "Xb".
  EXPECT_EQ(ReadHost(zv::fs::ToHostPath(name)), "Xbcd");
  EXPECT_TRUE(CloseHandle(other));
  EXPECT_TRUE(CloseHandle(armed));
  // A handle that is no disk file cannot be armed.
  SetLastError(0);
  EXPECT_FALSE(zv::fs::FailWritesForTests(armed, ERROR_DISK_FULL));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(FsFileTest, FileTimesRoundTrip) {
  std::u16string name = TestFolder(u"Times") + u"\\t.txt";
  HANDLE h = Open(name, GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  FILETIME created{}, accessed{}, written{};
  // A file just created must carry the present time. The two 32-bit halves are joined into one
  // 64-bit number for the range check.
  ASSERT_TRUE(GetFileTime(h, &created, &accessed, &written));
  // Now, in 100 ns units since 1601: after 2020 and before 2200.
  uint64_t now = (static_cast<uint64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
  EXPECT_GT(now, 132223104000000000ull);
  EXPECT_LT(now, 200000000000000000ull);

  // 2020-01-02 03:04:05.1234567 UTC and one second later
  const uint64_t w = 132224078451234567ull, a = w + 10000000;
  // A FILETIME holds the number in two halves: the cast keeps the low 32 bits and the shift gives
  // the high 32.
  FILETIME setWrite{static_cast<DWORD>(w), static_cast<DWORD>(w >> 32)};
  FILETIME setAccess{static_cast<DWORD>(a), static_cast<DWORD>(a >> 32)};
  // Null leaves the creation time alone. The access time is one second, 10000000 units of 100 ns,
  // after the write time, so swapped arguments would show.
  ASSERT_TRUE(SetFileTime(h, nullptr, &setAccess, &setWrite));
  ASSERT_TRUE(GetFileTime(h, nullptr, &accessed, &written));
  EXPECT_EQ(written.dwLowDateTime, setWrite.dwLowDateTime);
  EXPECT_EQ(written.dwHighDateTime, setWrite.dwHighDateTime);
  EXPECT_EQ(accessed.dwLowDateTime, setAccess.dwLowDateTime);
  FILETIME zero{0, 0};
  ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &zero)) << "zero means unchanged";
  EXPECT_TRUE(CloseHandle(h));

  WIN32_FIND_DATAW data;
  // The search must report the same write time to the last 100 ns unit. It also shows that the
  // zero time passed above changed nothing.
  HANDLE find = FindFirstFileW(name.c_str(), &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime, setWrite.dwLowDateTime);
  EXPECT_EQ(data.ftLastWriteTime.dwHighDateTime, setWrite.dwHighDateTime);
  FindClose(find);

  h = Open(name, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  // Setting times is a change to the file, so a read-only handle is refused.
  EXPECT_FALSE(SetFileTime(h, nullptr, nullptr, &setAccess));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(h);
}

// ---------------------------------------------------------------------------
// Names: copy, move, delete, folders, attributes

TEST(FsNamesTest, CopyFile) {
  std::u16string folder = TestFolder(u"Copy");
  std::u16string src = folder + u"\\Source.txt", dst = folder + u"\\Copy.txt";
  WriteHost(zv::fs::ToHostPath(src), "content");
  // The last argument means "fail if the target exists": the first copy succeeds and the same call
  // repeated gives ERROR_FILE_EXISTS.
  ASSERT_TRUE(CopyFileW(src.c_str(), dst.c_str(), TRUE));
  EXPECT_EQ(ReadHost(zv::fs::ToHostPath(dst)), "content");
  EXPECT_FALSE(CopyFileW(src.c_str(), dst.c_str(), TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  // Onto itself (through another case): refused, and the content survives.
  EXPECT_FALSE(CopyFileW(src.c_str(), (folder + u"\\SOURCE.TXT").c_str(), FALSE));
  // Opening the target for writing before noticing that both names mean one file would have
  // emptied the source.
  EXPECT_EQ(ReadHost(zv::fs::ToHostPath(src)), "content");
  EXPECT_FALSE(CopyFileW((folder + u"\\missing").c_str(), dst.c_str(), FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// A copy the file system cannot store whole (a write or the sync fails as on
// a full disk) fails with the disk's error and leaves no half copy.
TEST(FsNamesTest, CopyFileThatCannotBeStoredFailsAndLeavesNoCopy) {
  std::u16string folder = TestFolder(u"CopyFull");
  std::u16string src = folder + u"\\Source.bin", dst = folder + u"\\Copy.bin";
  // 131077 bytes: two blocks of 64 KiB and 5 bytes over, so the content does not fit in one block
  // of that size.
  const std::string content(2 * 65536 + 5, 'c');
  WriteHost(zv::fs::ToHostPath(src), content);
  // The two points cover a disk that fills during the writes and one that reports it only when the
  // data is synced. Both must end in the same error with no target left.
  for (const char* point : {zv::testpoint::kFileCopyWrite, zv::testpoint::kFileCopySync}) {
    SCOPED_TRACE(point);
    {
      // Lives for this inner block only. Past its end the failure is off again, as the successful
      // copy after the loop needs.
      zv::testpoint::ScopedFailure full(point);
      SetLastError(0);
      EXPECT_FALSE(CopyFileW(src.c_str(), dst.c_str(), TRUE));
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    }
    // Also a condition for what follows: the later copies ask to fail if the target exists, so a
    // leftover would turn their result into ERROR_FILE_EXISTS.
    EXPECT_FALSE(stdfs::exists(zv::fs::ToHostPath(dst)));
    // Compared inside EXPECT_TRUE, so a mismatch does not print two strings of 131077 characters.
    EXPECT_TRUE(ReadHost(zv::fs::ToHostPath(src)) == content);
  }
  ASSERT_TRUE(CopyFileW(src.c_str(), dst.c_str(), TRUE));
  EXPECT_TRUE(ReadHost(zv::fs::ToHostPath(dst)) == content);
}

TEST(FsNamesTest, MoveFileEx) {
  std::u16string folder = TestFolder(u"Move");
  std::u16string a = folder + u"\\a.txt", b = folder + u"\\b.txt";
  WriteHost(zv::fs::ToHostPath(a), "A");
  WriteHost(zv::fs::ToHostPath(b), "B");
  // Without MOVEFILE_REPLACE_EXISTING an existing target stops the move, and both files stay.
  EXPECT_FALSE(MoveFileExW(a.c_str(), b.c_str(), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // A target open without FILE_SHARE_DELETE cannot be replaced.
  HANDLE open = Open(b, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  ASSERT_NE(open, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(MoveFileExW(a.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(ReadHost(zv::fs::ToHostPath(b)), "B");
  EXPECT_TRUE(CloseHandle(open));
  ASSERT_TRUE(MoveFileExW(a.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(ReadHost(zv::fs::ToHostPath(b)), "A");
  EXPECT_EQ(GetFileAttributesW(a.c_str()), INVALID_FILE_ATTRIBUTES);
  // Changing only the case of a name.
  ASSERT_TRUE(MoveFileExW(b.c_str(), (folder + u"\\B.TXT").c_str(), 0));
  // Source and target are one file here, so the target must not count as already existing. The
  // listing shows a single file with the new spelling.
  EXPECT_EQ(FindNames(folder + u"\\*.txt"), std::vector<std::u16string>{u"B.TXT"});
}

// A move or delete delayed until the next restart is kept as the system
// keeps it and changes nothing now; the list grows pair by pair.
TEST(FsNamesTest, MovesDelayedUntilRestartAreListed) {
  constexpr char16_t kKey[] = u"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
  constexpr char16_t kValue[] = u"PendingFileRenameOperations";
  auto pending = [&] {
    HKEY k = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &k) != ERROR_SUCCESS) return std::u16string(u"<none>");
    char16_t list[512] = {};
    DWORD type = 0, cb = sizeof list;
    const LONG rc = RegQueryValueExW(k, kValue, nullptr, &type, reinterpret_cast<BYTE*>(list), &cb);
    RegCloseKey(k);
    return rc == ERROR_SUCCESS && type == REG_MULTI_SZ ? std::u16string(list, cb / 2) : std::u16string(u"<none>");
  };
  std::u16string folder = TestFolder(u"Delayed");
  std::u16string a = folder + u"\\a.txt";
  WriteHost(zv::fs::ToHostPath(a), "A");
  // Opened without any sharing, so an immediate delete fails while the delayed requests are still
  // accepted.
  HANDLE open = Open(a, GENERIC_READ, 0, OPEN_EXISTING);
  ASSERT_NE(open, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(DeleteFileW(a.c_str())) << "in use";
  // A null target asks for deletion. It is stored as the source followed by an empty string.
  ASSERT_TRUE(MoveFileExW(a.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
  ASSERT_TRUE(MoveFileExW(a.c_str(), (folder + u"\\b.txt").c_str(), MOVEFILE_DELAY_UNTIL_REBOOT));
  EXPECT_TRUE(CloseHandle(open));
  EXPECT_EQ(ReadHost(zv::fs::ToHostPath(a)), "A") << "nothing moves before the restart";
  // A name relative to the current folder is kept in its full form.
  const stdfs::path saved = stdfs::current_path();
  ASSERT_TRUE(SetCurrentDirectoryW(folder.c_str()));
  // The full name has to be worked out at the time of the call, since the current folder is put
  // back right after.
  ASSERT_TRUE(MoveFileExW(u"c.txt", nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
  stdfs::current_path(saved);
  const std::u16string source = u"\\??\\" + a;
  // Three pairs of source and target, each string ended by a NUL, and one more NUL to end the
  // list. The first and third pairs are deletions, so their targets are just a NUL. The NULs are
  // added one by one, because a literal passed as a pointer would end at the first.
  std::u16string expected = source + u'\0' + u'\0' + source + u'\0' + folder + u"\\b.txt" + u'\0' + u"\\??\\" +
                            folder + u"\\c.txt" + u'\0' + u'\0' + u'\0';
  EXPECT_EQ(pending(), expected);
  EXPECT_FALSE(MoveFileExW(nullptr, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
  HKEY k = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_ALL_ACCESS, &k), ERROR_SUCCESS);
  // The list is added to, not replaced. If it were kept, the exact comparison above would fail the
  // next time this state is used.
  RegDeleteValueW(k, kValue);
  RegCloseKey(k);
}

// Byte-range locks: another handle's overlapping lock is refused until the
// range is unlocked; an unlock names the locked range exactly.
TEST(FsNamesTest, ByteRangeLocks) {
  std::u16string folder = TestFolder(u"Locks");
  std::u16string a = folder + u"\\a.bin";
  WriteHost(zv::fs::ToHostPath(a), "0123456789");
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  // Both handles share reading and writing, so any refusal below comes from the locks and not from
  // the open.
  HANDLE one = Open(a, GENERIC_READ | GENERIC_WRITE, share, OPEN_EXISTING);
  HANDLE two = Open(a, GENERIC_READ | GENERIC_WRITE, share, OPEN_EXISTING);
  ASSERT_NE(one, INVALID_HANDLE_VALUE);
  ASSERT_NE(two, INVALID_HANDLE_VALUE);
  // Offset and length are each passed as a low and a high half: 4 bytes from offset 4, that is
  // bytes 4 to 7.
  ASSERT_TRUE(LockFile(one, 4, 0, 4, 0));
  struct Case {
    HANDLE h;
    DWORD offset, length;
    bool ok;
    DWORD error;
  } cases[] = {
      {two, 6, 4, false, ERROR_LOCK_VIOLATION},  // overlaps 4-7
      {one, 7, 1, false, ERROR_LOCK_VIOLATION},  // the same handle too
      {two, 0, 4, true, 0},                      // next to it
      {two, 8, 2, true, 0},
      {two, 0, 0, false, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    SetLastError(0);
    EXPECT_EQ(LockFile(c.h, c.offset, 0, c.length, 0), c.ok ? TRUE : FALSE);
    if (!c.ok) {
      EXPECT_EQ(GetLastError(), c.error);
    }
  }
  // A lock is released whole or not at all: the first 2 of its 4 bytes cannot be given up alone.
  EXPECT_FALSE(UnlockFile(one, 4, 0, 2, 0)) << "not the locked range";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));
  EXPECT_FALSE(UnlockFile(two, 4, 0, 4, 0)) << "another handle's lock";
  EXPECT_TRUE(UnlockFile(one, 4, 0, 4, 0));
  EXPECT_TRUE(LockFile(two, 4, 0, 4, 0)) << "free after the unlock";
  // By now two holds 0 to 3, 4 to 7 and 8 to 9. Closing it has to drop all three, or the lock on
  // bytes 0 to 9 below would be refused.
  EXPECT_TRUE(CloseHandle(two));
  EXPECT_TRUE(LockFile(one, 0, 0, 10, 0)) << "a closed handle's locks go with it";
  EXPECT_TRUE(CloseHandle(one));
}

TEST(FsNamesTest, FoldersAndAttributes) {
  std::u16string folder = TestFolder(u"Folders");
  std::u16string sub = folder + u"\\Sub";
  ASSERT_TRUE(CreateDirectoryW(sub.c_str(), nullptr));
  // Names are compared without case, so SUB already exists as Sub.
  EXPECT_FALSE(CreateDirectoryW((folder + u"\\SUB").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // Only the last level is created; a missing parent is an error.
  EXPECT_FALSE(CreateDirectoryW((folder + u"\\no\\deeper").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(GetFileAttributesW(sub.c_str()), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_FALSE(DeleteFileW(sub.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

  std::u16string file = sub + u"\\f.txt";
  // The read-only attribute applies to the new file, not to the handle that creates it, so the
  // write below still works.
  HANDLE h = Open(file, GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_READONLY);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(WriteAll(h, "ro"));
  CloseHandle(h);
  EXPECT_EQ(GetFileAttributesA(zv::Utf16ToUtf8(file).c_str()), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(DeleteFileW(file.c_str())) << "read-only files are not deleted";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(RemoveDirectoryW(sub.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
  // Removing the read-only mark is what lets the file be deleted, and the folder can go only after
  // its last file.
  ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(DeleteFileA(zv::Utf16ToUtf8(file).c_str()));
  EXPECT_TRUE(RemoveDirectoryW(sub.c_str()));
  EXPECT_FALSE(RemoveDirectoryW(u"C:\\")) << "a drive root stays";
}

// ---------------------------------------------------------------------------
// Find

TEST(FsFindTest, WildcardsMatchWithoutCase) {
  std::u16string folder = TestFolder(u"Find");
  // Each file holds the single byte "x", which the size check at the end of this test relies on.
  for (const char* name : {"Alpha.txt", "beta.TXT", "gamma.log", "README", "a1.txt"})
    WriteHost(zv::fs::ToHostPath(folder) / name, "x");
  ASSERT_TRUE(CreateDirectoryW((folder + u"\\Dir.txt").c_str(), nullptr));
  using Names = std::vector<std::u16string>;
  // Results come sorted without regard to case, so a1.txt stands before Alpha.txt and Dir.txt
  // after beta.TXT. An extension of ".*" also matches names without a dot, which is why *.* equals
  // * and README.* finds README. A pattern ending in a bare dot matches only names without an
  // extension, and leaves out "." and "..".
  struct Case {
    std::u16string pattern;
    Names names;
  } cases[] = {
      {u"*.TXT", {u"a1.txt", u"Alpha.txt", u"beta.TXT", u"Dir.txt"}},
      {u"*", {u".", u"..", u"a1.txt", u"Alpha.txt", u"beta.TXT", u"Dir.txt", u"gamma.log", u"README"}},
      {u"*.*", {u".", u"..", u"a1.txt", u"Alpha.txt", u"beta.TXT", u"Dir.txt", u"gamma.log", u"README"}},
      {u"?1.*", {u"a1.txt"}},
      {u"*a.*", {u"Alpha.txt", u"beta.TXT", u"gamma.log"}},
      {u"readme", {u"README"}},
      {u"README.*", {u"README"}},
      {u"*.", {u"README"}},
  };
  for (const Case& c : cases) EXPECT_EQ(FindNames(folder + u"\\" + c.pattern), c.names) << zv::Utf16ToUtf8(c.pattern);

  WIN32_FIND_DATAW data;
  // A name without wildcards is a search too: it gives its one match, here in another case, and
  // then ERROR_NO_MORE_FILES.
  HANDLE h = FindFirstFileW((folder + u"\\dir.TXT").c_str(), &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_FALSE(FindNextFileW(h, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  FindClose(h);

  DWORD error = 0;
  // No match in an existing folder and a missing folder give different errors, so a caller can
  // tell them apart.
  EXPECT_TRUE(FindNames(folder + u"\\*.bin", &error).empty());
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(FindNames(folder + u"\\nowhere\\*", &error).empty());
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

  WIN32_FIND_DATAA narrow;
  h = FindFirstFileA(zv::Utf16ToUtf8(folder + u"\\g*").c_str(), &narrow);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_STREQ(narrow.cFileName, "gamma.log");
  EXPECT_EQ(narrow.nFileSizeLow, 1u);
  FindClose(h);
}

// ---------------------------------------------------------------------------
// Folders of the system

TEST(FsFoldersTest, SystemWindowsAndTempFolders) {
  // Fixes the user name for this scope, since it becomes part of the temp path checked below.
  zv::settings::ScopedSetting user("User", "tester");
  WCHAR buf[MAX_PATH];
  // The 19 characters of C:\Windows\System32 without the NUL. With a buffer of 5 the result below
  // is 20, the size with the NUL, so a result not smaller than the buffer means it did not fit.
  EXPECT_EQ(GetSystemDirectoryW(buf, MAX_PATH), 19u);
  EXPECT_EQ(zv::U16(buf), u"C:\\Windows\\System32");
  EXPECT_TRUE(stdfs::is_directory(State() / "Windows" / "System32"));
  char narrow[MAX_PATH];
  EXPECT_EQ(GetSystemDirectoryA(narrow, MAX_PATH), 19u);
  EXPECT_STREQ(narrow, "C:\\Windows\\System32");
  EXPECT_EQ(GetSystemDirectoryW(buf, 5), 20u) << "too small: the size needed with the NUL";
  EXPECT_EQ(GetWindowsDirectoryW(buf, MAX_PATH), 10u);

  const std::u16string temp = u"C:\\Users\\tester\\AppData\\Local\\Temp\\";
  // The path ends in a backslash, so a file name can be put straight after it. The folder itself
  // must exist after the call.
  ASSERT_EQ(GetTempPathW(MAX_PATH, buf), temp.size());
  EXPECT_EQ(zv::U16(buf), temp);
  EXPECT_TRUE(stdfs::is_directory(State() / "Users" / "tester" / "AppData" / "Local" / "Temp"));

  WCHAR first[MAX_PATH], second[MAX_PATH];
  // With 0 as the number the call picks a free one and creates the file. That file takes the name,
  // so the second call has to give another.
  UINT n1 = GetTempFileNameW(temp.c_str(), u"zvtemp", 0, first);
  UINT n2 = GetTempFileNameW(temp.c_str(), u"zvtemp", 0, second);
  ASSERT_NE(n1, 0u);
  ASSERT_NE(n2, 0u);
  EXPECT_NE(zv::U16(first), zv::U16(second));
  // Only the first three characters of the prefix are used: "zvtemp" becomes "zvt". Searching
  // backwards from position 0 tests whether the string starts with the text.
  EXPECT_EQ(zv::U16(first).rfind(temp + u"zvt", 0), 0u);
  EXPECT_TRUE(stdfs::exists(zv::fs::ToHostPath(first)));
  // A number other than 0 is used as it is, in hexadecimal, and returned: ab and 0x1234 give
  // ab1234.TMP.
  EXPECT_EQ(GetTempFileNameW(temp.c_str(), u"ab", 0x1234, first), 0x1234u);
  EXPECT_EQ(zv::U16(first), temp + u"ab1234.TMP");
  EXPECT_FALSE(stdfs::exists(zv::fs::ToHostPath(first))) << "a given number only makes the name";
  EXPECT_EQ(GetTempFileNameW(u"C:\\no\\such\\folder", u"x", 0, first), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
}

TEST(FsFoldersTest, ShellFolders) {
  zv::settings::ScopedSetting user("User", "tester");
  // The low bits name the folder and CSIDL_FLAG_CREATE is only an option added to them. A null
  // token means the current user, while INVALID_HANDLE_VALUE selects the Default user's folders.
  struct Case {
    int csidl;
    HANDLE token;
    std::u16string path;
  } cases[] = {
      {CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, u"C:\\Users\\tester\\AppData\\Local"},
      {CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, INVALID_HANDLE_VALUE, u"C:\\Users\\Default\\AppData\\Local"},
      {CSIDL_APPDATA, nullptr, u"C:\\Users\\tester\\AppData\\Roaming"},
      {CSIDL_COMMON_APPDATA, nullptr, u"C:\\ProgramData"},
      {CSIDL_PERSONAL, nullptr, u"C:\\Users\\tester\\Documents"},
      {CSIDL_WINDOWS, nullptr, u"C:\\Windows"},
      {CSIDL_SYSTEM, nullptr, u"C:\\Windows\\System32"},
  };
  for (const Case& c : cases) {
    WCHAR buf[MAX_PATH];
    EXPECT_EQ(SHGetFolderPathW(nullptr, c.csidl, c.token, SHGFP_TYPE_CURRENT, buf), S_OK);
    EXPECT_EQ(zv::U16(buf), c.path);
    // Holds for each row, including those that do not pass CSIDL_FLAG_CREATE.
    EXPECT_TRUE(stdfs::is_directory(zv::fs::ToHostPath(c.path))) << zv::Utf16ToUtf8(c.path);
  }
  WCHAR buf[MAX_PATH];
  // An id that names no known folder is refused with E_INVALIDARG.
  EXPECT_EQ(SHGetFolderPathW(nullptr, 0x7f, nullptr, 0, buf), E_INVALIDARG);
  char narrow[MAX_PATH];
  ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, narrow, CSIDL_LOCAL_APPDATA, TRUE));
  EXPECT_STREQ(narrow, "C:\\Users\\tester\\AppData\\Local");

  // A user name cannot lead out of the Users folder.
  zv::settings::ScopedSetting evil("User", "..\\..\\Windows");
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_PROFILE, nullptr, 0, buf), S_OK);
  // The parent must be Users itself: the whole setting has become a single name below it, with
  // neither its ".." nor its backslashes acting as path steps.
  EXPECT_EQ(zv::fs::ToHostPath(buf).parent_path(), State() / "Users");
}

// ---------------------------------------------------------------------------
// Devices

class MemoryStream : public zv::fs::StreamObject {
 public:
  // Borrows the string. The stream belongs to the handle table once registered, so sink must
  // outlive the handle.
  explicit MemoryStream(std::string* sink) : sink_(sink) {}
  // Success with 0 bytes is the answer for end of data, so a reader such as ReadAll stops at once.
  BOOL Read(void*, DWORD, DWORD* done, OVERLAPPED*) override {
    *done = 0;
    return TRUE;
  }
  // Takes all the bytes and adds them at the end; an offset in OVERLAPPED is ignored.
  BOOL Write(const void* buffer, DWORD size, DWORD* done, OVERLAPPED*) override {
    sink_->append(static_cast<const char*>(buffer), size);
    *done = size;
    return TRUE;
  }

 private:
  std::string* sink_;
};

TEST(FsDeviceTest, DeviceNamesGoToTheirOpener) {
  std::string sink;
  std::u16string seen;
  // Registers an opener for names that start with this prefix after \\.\, compared without case.
  // The lambda refers to local variables, so it must be unregistered before the test returns.
  zv::fs::RegisterDevice(u"zvtest\\", [&](const std::u16string& name, DWORD, DWORD, DWORD, DWORD) {
    seen = name;
    // Hands the object over to the handle table; the returned handle is what the caller of
    // CreateFileW receives.
    return zv::handles::Register(std::make_unique<MemoryStream>(&sink));
  });
  HANDLE h = Open(u"\\\\.\\ZVTEST\\slot", GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // The opener gets the full name as the caller wrote it, prefix and case included, and can pick
  // out the part after the device itself.
  EXPECT_EQ(seen, u"\\\\.\\ZVTEST\\slot");
  EXPECT_TRUE(WriteAll(h, "ping"));
  EXPECT_EQ(sink, "ping");
  EXPECT_EQ(GetFileSize(h, nullptr), INVALID_FILE_SIZE) << "not a file";
  EXPECT_TRUE(CloseHandle(h));
  // A null opener removes the registration, after which the name is unknown and opening it gives
  // ERROR_FILE_NOT_FOUND.
  zv::fs::RegisterDevice(u"zvtest\\", nullptr);
  EXPECT_EQ(Open(u"\\\\.\\zvtest\\slot", GENERIC_WRITE, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// ---------------------------------------------------------------------------
// INI files

TEST(FsProfileTest, WriteReadAndDelete) {
  std::u16string file = TestFolder(u"Profile") + u"\\settings.ini";
  const LPCWSTR f = file.c_str();
  ASSERT_TRUE(WritePrivateProfileStringW(u"Main", u"Name", u"Value One", f));
  ASSERT_TRUE(WritePrivateProfileStringW(u"Main", u"Count", u"42", f));
  ASSERT_TRUE(WritePrivateProfileStringW(u"Other", u"Key", u"  \"quoted value\"  ", f));
  // Section and key are found without case. The value changes in place, so the key keeps its
  // position and its first spelling, Name.
  ASSERT_TRUE(WritePrivateProfileStringW(u"MAIN", u"name", u"Changed", f));
  EXPECT_EQ(ReadHost(zv::fs::ToHostPath(file)),
            "[Main]\r\nName=Changed\r\nCount=42\r\n[Other]\r\nKey=  \"quoted value\"  \r\n");

  WCHAR buf[64];
  EXPECT_EQ(GetPrivateProfileStringW(u"main", u"NAME", u"dflt", buf, 64, f), 7u);
  EXPECT_EQ(zv::U16(buf), u"Changed");
  // The file keeps the value exactly as written. Reading strips the outer blanks and then the pair
  // of quotes, which leaves 12 characters.
  EXPECT_EQ(GetPrivateProfileStringW(u"Other", u"Key", nullptr, buf, 64, f), 12u);
  EXPECT_EQ(zv::U16(buf), u"quoted value");
  // The default loses its trailing blanks when it is used.
  EXPECT_EQ(GetPrivateProfileStringW(u"Main", u"Missing", u"dflt  ", buf, 64, f), 4u);
  EXPECT_EQ(zv::U16(buf), u"dflt");
  // A size of 4 leaves room for 3 characters and the NUL, and the count returned is 3.
  EXPECT_EQ(GetPrivateProfileStringW(u"Main", u"Name", nullptr, buf, 4, f), 3u) << "cut to the buffer";
  EXPECT_EQ(zv::U16(buf), u"Cha");
  EXPECT_EQ(GetPrivateProfileIntW(u"Main", u"Count", 5, f), 42u);
  EXPECT_EQ(GetPrivateProfileIntW(u" Main\t", u"Count ", 5, f), 42u) << "names without surrounding blanks";
  // The key exists but its value, Changed, does not begin with a number, so the result is 0. The
  // default of 5 is for a missing key, as in the next line.
  EXPECT_EQ(GetPrivateProfileIntW(u"Main", u"Name", 5, f), 0u);
  EXPECT_EQ(GetPrivateProfileIntW(u"Main", u"None", 5, f), 5u);

  // Lists: names separated by NULs, ended by a second NUL.
  EXPECT_EQ(GetPrivateProfileStringW(nullptr, nullptr, nullptr, buf, 64, f), 11u);
  EXPECT_EQ(std::u16string(buf, 12), std::u16string(u"Main\0Other\0\0", 12));
  EXPECT_EQ(GetPrivateProfileStringW(u"Main", nullptr, nullptr, buf, 64, f), 11u);
  EXPECT_EQ(std::u16string(buf, 12), std::u16string(u"Name\0Count\0\0", 12));
  // Of the 11 characters only 6 fit, because the last 2 places are kept for the NULs that end the
  // list, even when a name is cut in the middle.
  EXPECT_EQ(GetPrivateProfileStringW(u"Main", nullptr, nullptr, buf, 8, f), 6u) << "cut list: nSize - 2";
  EXPECT_EQ(buf[6], u'\0');
  EXPECT_EQ(buf[7], u'\0');

  // A null value deletes the key, and a null key deletes the whole section with its header.
  ASSERT_TRUE(WritePrivateProfileStringW(u"Main", u"Name", nullptr, f));
  ASSERT_TRUE(WritePrivateProfileStringW(u"Other", nullptr, nullptr, f));
  EXPECT_EQ(ReadHost(zv::fs::ToHostPath(file)), "[Main]\r\nCount=42\r\n");
}

TEST(FsProfileTest, LineBreaksCannotPlantKeys) {
  std::u16string file = TestFolder(u"ProfileInject") + u"\\x.ini";
  // Written as it is, this value would add a section and a key of its own when the file is next
  // read.
  EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"K", u"v\r\n[Admin]\r\nEnabled=1", file.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // An equals sign in a key would move the split: K=1 with value v would read back as key K with
  // value 1=v. A closing bracket would end the section name early in the same way.
  EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"K=1", u"v", file.c_str()));
  EXPECT_FALSE(WritePrivateProfileStringW(u"S]x", u"K", u"v", file.c_str()));
  // Names and values are checked before the file is touched, so the refused writes do not create
  // it.
  EXPECT_FALSE(stdfs::exists(zv::fs::ToHostPath(file)));
}

// Reads key by key see every change to the file, even one of the same size
// made within the same tick of its modification time, and the ANSI code page
// of the read in force when it is made.
TEST(FsProfileTest, EachReadSeesTheFileAsItIsNow) {
  const std::u16string file = TestFolder(u"ProfileReread") + u"\\r.ini";
  const stdfs::path host = zv::fs::ToHostPath(file);
  WriteHost(host, "[S]\r\nK=1\r\nName=\xC0\r\n");
  // Putting this time back after each change leaves size and time equal to those of the earlier
  // content, so only the bytes can show that the file has changed.
  const stdfs::file_time_type written = stdfs::last_write_time(host);
  EXPECT_EQ(GetPrivateProfileIntW(u"S", u"K", 0, file.c_str()), 1u);
  WriteHost(host, "[S]\r\nK=2\r\nName=\xC0\r\n");
  stdfs::last_write_time(host, written);
  EXPECT_EQ(GetPrivateProfileIntW(u"S", u"K", 0, file.c_str()), 2u);
  WCHAR keys[16];
  // The keys K and Name with a NUL after each: 1 + 1 + 4 + 1 = 7. The next change renames K to J,
  // which leaves both the file size and this count the same.
  EXPECT_EQ(GetPrivateProfileStringW(u"S", nullptr, nullptr, keys, 16, file.c_str()), 7u);
  WriteHost(host, "[S]\r\nJ=2\r\nName=\xC0\r\n");
  stdfs::last_write_time(host, written);
  EXPECT_EQ(GetPrivateProfileStringW(u"S", nullptr, nullptr, keys, 16, file.c_str()), 7u);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(keys), 7), std::u16string(u"J\0Name", 6) + u'\0');
  EXPECT_EQ(GetPrivateProfileIntW(u"S", u"K", 9, file.c_str()), 9u);
  // The same bytes under another ANSI code page.
  WCHAR name[8];
  {
    // The byte C0 is U+00C0 in code page 1252 and U+0410 in 1251. The file does not change between
    // the two reads, so text decoded for the first must not be reused for the second.
    zv::settings::ScopedSetting acp("AnsiCodePage", "1252");
    EXPECT_EQ(GetPrivateProfileStringW(u"S", u"Name", nullptr, name, 8, file.c_str()), 1u);
    EXPECT_EQ(zv::U16(name), u"\u00C0");
  }
  {
    zv::settings::ScopedSetting acp("AnsiCodePage", "1251");
    EXPECT_EQ(GetPrivateProfileStringW(u"S", u"Name", nullptr, name, 8, file.c_str()), 1u);
    EXPECT_EQ(zv::U16(name), u"\u0410");
  }
  // A write works on the file as it is now, not as last read.
  WriteHost(host, "[S]\r\nK=3\r\nName=\xC0\r\n");
  stdfs::last_write_time(host, written);
  // The last read saw the key J, but the file now holds K=3. A write based on the earlier content
  // would lose K, which the next line checks.
  ASSERT_TRUE(WritePrivateProfileStringW(u"T", u"L", u"4", file.c_str()));
  EXPECT_EQ(GetPrivateProfileIntW(u"S", u"K", 0, file.c_str()), 3u);
  EXPECT_EQ(GetPrivateProfileIntW(u"T", u"L", 0, file.c_str()), 4u);
  // A file that is gone reads as empty.
  stdfs::remove(host);
  EXPECT_EQ(GetPrivateProfileIntW(u"S", u"K", 8, file.c_str()), 8u);
}

// A file of many reads' length is read whole, in each encoding.
TEST(FsProfileTest, LongFilesAreReadWhole) {
  std::string ansi = "[Long]\r\n";
  // A line takes 12 characters plus the number twice, so 14, 16 or 18. With the header this makes
  // 8 + 140 + 1440 + 14400 = 15988 bytes.
  for (int i = 0; i < 900; ++i) ansi += "Key" + std::to_string(i) + "=Value " + std::to_string(i) + "\r\n";
  ASSERT_GT(ansi.size(), 12000u);  // a few reads
  std::string utf16 = "\xFF\xFE";
  // Each character is followed by a zero byte, which is UTF-16 in little-endian order, to match
  // the FF FE mark at the start.
  for (char c : ansi) utf16 += std::string{c, '\0'};
  const std::string files[] = {ansi, "\xEF\xBB\xBF" + ansi, utf16};
  for (size_t n = 0; n < std::size(files); ++n) {
    SCOPED_TRACE(n);
    const std::u16string file = TestFolder(u"ProfileLong") + u"\\long" + zv::Utf8ToUtf16(std::to_string(n)) + u".ini";
    WriteHost(zv::fs::ToHostPath(file), files[n]);
    WCHAR buf[32];
    // The last key of the file: finding it with its full value shows that no part at the end was
    // cut off. Key0 then checks the beginning, just after any byte order mark.
    EXPECT_EQ(GetPrivateProfileStringW(u"Long", u"Key899", nullptr, buf, 32, file.c_str()), 9u);
    EXPECT_EQ(zv::U16(buf), u"Value 899");
    EXPECT_EQ(GetPrivateProfileStringW(u"Long", u"Key0", nullptr, buf, 32, file.c_str()), 7u);
    EXPECT_EQ(zv::U16(buf), u"Value 0");
  }
}

// A file that cannot be read fails the reads and the writes (a folder in
// the file's place: it opens, but every read fails), rather than passing
// for an empty file that a write would then replace.
TEST(FsProfileTest, AFileThatCannotBeReadFailsReadsAndWrites) {
  const std::u16string file = TestFolder(u"ProfileUnreadable") + u"\\folder.ini";
  std::error_code ec;
  stdfs::create_directories(zv::fs::ToHostPath(file), ec);
  ASSERT_FALSE(ec) << ec.message();
  WCHAR buf[16];
  SetLastError(0);
  // A read still returns the default, 4 characters here, so only the last error tells this from a
  // missing key.
  EXPECT_EQ(GetPrivateProfileStringW(u"S", u"K", u"dflt", buf, 16, file.c_str()), 4u);
  EXPECT_EQ(zv::U16(buf), u"dflt");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANTREAD));
  SetLastError(0);
  // A write has to read the existing text first in order to keep it, so it fails along with the
  // reads.
  EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"K", u"v", file.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANTREAD));
}

TEST(FsProfileTest, EncodingsAndDefaultFolder) {
  // In code page 1252 the letter é is the single byte E9, which the check of the file's bytes
  // expects.
  zv::settings::ScopedSetting acp("AnsiCodePage", "1252");
  // A bare file name lives in the Windows folder.
  ASSERT_TRUE(WritePrivateProfileStringW(u"View", u"Caf\u00e9", u"\u00e9t\u00e9", u"zvtest.ini"));
  stdfs::path ini = State() / "Windows" / "zvtest.ini";
  EXPECT_EQ(ReadHost(ini), "[View]\r\nCaf\xe9=\xe9t\xe9\r\n") << "ANSI when the text fits";
  // Text outside the ANSI code page switches the file to UTF-16 instead of losing it.
  ASSERT_TRUE(WritePrivateProfileStringW(u"View", u"Title", u"\u65e5\u672c", u"C:\\WINDOWS\\ZVTEST.INI"));
  // The same file through its full path in another case. It must now begin with the UTF-16 mark FF
  // FE.
  std::string bytes = ReadHost(ini);
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  WCHAR buf[16];
  EXPECT_EQ(GetPrivateProfileStringW(u"View", u"Title", nullptr, buf, 16, u"zvtest.ini"), 2u);
  EXPECT_EQ(zv::U16(buf), u"\u65e5\u672c");
  // The older key has survived the change of encoding, and É matches é, so ignoring case is not
  // limited to ASCII letters.
  EXPECT_EQ(GetPrivateProfileStringW(u"view", u"caf\u00c9", nullptr, buf, 16, u"zvtest.ini"), 3u);
  EXPECT_EQ(zv::U16(buf), u"\u00e9t\u00e9");
}

}  // namespace
