// The state folder: where this system keeps what must outlive a process (the
// registry database "registry.db", and whatever other modules store there).
#pragma once

#include <filesystem>
#include <string>

#include "platform/types.h"

namespace zv::state {

// The state folder, created on first use:
//   env ZV_STATE_DIR if set and not empty,
//   else $XDG_STATE_HOME/zvdriver,
//   else ~/.local/state/zvdriver.
// The environment is read on every call, so a change takes effect for the
// next database open (see ResetForTests).
std::filesystem::path Folder();

// Closes the open registry database; the next registry or spooler call opens
// it again from Folder(). Open key and printer handles stay valid.
void ResetForTests();

// Why the last call of this process into the store failed, when the store
// itself was the reason, in words for a user that name the files concerned
// ("the settings store is damaged: ...", "the settings store is busy: ...");
// empty when that call succeeded or failed for an ordinary reason (a missing
// value). The call returned the Windows code (ERROR_BADDB, ERROR_BUSY, ...).
//
// How long one call waits for other processes that hold the store is the
// platform setting "StoreBusyWait" in milliseconds (settings.h; environment
// variable ZV_STOREBUSYWAIT), 10000 when not set; then it fails with
// ERROR_BUSY.
std::string StoreProblem();

// Test switch: every write of the store fails as it would on a full disk
// (ERROR_DISK_FULL) or in a folder the user may not write
// (ERROR_ACCESS_DENIED); the failure comes from the store's file layer, so
// the store handles it as a real one. 0 turns the switch off. Reads keep
// working.
//
// The platform setting "StoreWriteFault" (settings.h; environment variable
// ZV_STOREWRITEFAULT) does the same for any process (child processes, host
// programs): "disk-full", "access-denied" or the code as a number. The switch
// set here takes precedence. "disk-full-at-open" is a full disk on which the
// log's shared index cannot grow either: a process that opens the store
// while no other has it open cannot read it then, as on a real full disk.
void SetStoreWriteFaultForTests(DWORD code);

}  // namespace zv::state
