// Named points in the code where a test can stop, stall or end a process, so
// that races and crashes can be reproduced at an exact moment, also in child
// processes and host programs.
//
// A point does nothing unless a test asks for it, in this process through
// SetForTests or in any process through the platform setting "TestPoint"
// (settings.h; environment variable ZV_TESTPOINT):
//   "<name>=<action>[;<name>=<action>...]"
// with one of the actions
//   kill          the process ends at once (SIGKILL), as if killed from outside
//   exit:<code>   the process ends at once with that exit code (_exit)
//   stall:<ms>    the thread sleeps that many milliseconds
//   pause:<path>  writes the file "<path>.reached", then waits until a file
//                 "<path>.go" exists (at most 60 s) and removes it
//   fail          the code at the point takes its failure path (points
//                 reached through Fails only; elsewhere nothing happens)
#pragma once

#include <functional>

namespace zv::testpoint {

// Acts on the named point if a test asked for it.
void Reach(const char* name);

// True when a test asked the named point to fail: through
// SetFailingForTests in this process, or the action "fail" in the setting.
// The code at the point then behaves as if what it guards had failed. A
// point not failing is acted on as Reach does.
bool Fails(const char* name);

// Makes Fails answer true (or, with false, no longer) for the named point in
// this process.
void SetFailingForTests(const char* name, bool bFail);

// How often Fails answered true for the named point in this process
// because SetFailingForTests asked it to (the attempts a failure met).
int FailedCountForTests(const char* name);

// Makes the named point fail for as long as it lives.
class ScopedFailure {
 public:
  explicit ScopedFailure(const char* name) : name_(name) { SetFailingForTests(name_, true); }
  ~ScopedFailure() { SetFailingForTests(name_, false); }
  ScopedFailure(const ScopedFailure&) = delete;
  ScopedFailure& operator=(const ScopedFailure&) = delete;

 private:
  const char* name_;
};

// Runs `action` whenever this process reaches the point (replacing any
// earlier one; an empty function removes it). Points set here take
// precedence over the environment.
void SetForTests(const char* name, std::function<void()> action);

// Names of the points the platform itself marks.
inline constexpr char kStoreTransactionBegun[] = "store-transaction-begun";  // a store transaction holds the store
inline constexpr char kStoreOpening[] = "store-opening";  // a new store is being made, held
inline constexpr char kStoreCommitted[] = "store-committed";  // a write is committed, not yet announced
inline constexpr char kStoreFileSizeRead[] = "store-file-size-read";  // an opener has the database file's size, not yet its log's
inline constexpr char kStoreBusyWaiting[] = "store-busy-waiting";  // a store call waits for another process's write
// A job's record in the spool folder is written beside it, not yet renamed into place.
inline constexpr char kSpoolRecordWritten[] = "spool-record-written";

// Names of points the platform marks with Fails.
inline constexpr char kFileCopyWrite[] = "file-copy-write";  // a file copy writes (fails as a full disk)
inline constexpr char kFileCopySync[] = "file-copy-sync";    // a file copy is synced (fails as a full disk)
// An installed copy's folder is synced after the rename (fails as a full disk).
inline constexpr char kFileCopyFolderSync[] = "file-copy-folder-sync";
// A write to an open job's spool file (fails as a full disk; every write of
// the job's after a failed one is refused with its cause). An action set
// for it runs under the spooler's lock and may not call the spooler.
inline constexpr char kSpoolWrite[] = "spool-write";

// Names of points other libraries mark with Fails.
inline constexpr char kTreeListNodeCreate[] = "tree-list-node-create";  // a settings-tree node is allocated
// A part of the raster work the worker pool runs (a band's halftone, a
// block's packing) fails as a failed allocation, without running.
inline constexpr char kRasterPart[] = "raster-part";

}  // namespace zv::testpoint
