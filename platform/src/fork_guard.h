// The locks a fork must not copy while another thread holds them. Each part
// of the platform that guards process state with a mutex registers its
// handlers here once, under its rank; a single fork handler takes them in
// rank order (lowest first) and releases them in the reverse order. The
// ranks follow the order in which the locks nest in normal calls: the store's
// lock is held across calls into the others (a thread inside a transaction
// opens keys and printers), so it comes first.
#pragma once

namespace zv::fork_guard {

enum Rank { kStore, kSpoolerPrinters, kSpoolerPrinterData, kRegistry, kRankCount };

struct Handlers {
  void (*prepare)();  // take the lock
  void (*parent)();   // release it in the parent
  void (*child)();    // release it (and drop what the child may not keep)
};

// Registers the handlers of one rank; later calls for the same rank are
// ignored. Safe from any thread.
void Register(Rank rank, Handlers handlers);

}  // namespace zv::fork_guard
