// The state folder: where this system keeps what must outlive a process (the
// registry database "registry.db", and whatever other modules store there).
#pragma once

#include <filesystem>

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

}  // namespace zv::state
