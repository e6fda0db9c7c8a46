// One store transaction held by a thread across several registry and
// printer-data calls, for changes that must read, decide and write without
// another process writing in between (a settings save that reads the stored
// values again and applies its own changes to them).
#pragma once

#include "platform/types.h"

namespace zv::state {

// While a StoreTransaction lives, the registry and printer-data calls of the
// thread that made it read one consistent state of the store and their
// writes become visible to others together, at Commit(). Writes of other
// processes wait until it ends (as long as the store's busy wait allows) and
// other threads of this process wait for the store; readers elsewhere keep
// seeing the last committed state. Keep it short, end it on the thread that
// made it, and do not wait inside it for another thread of this process
// that uses the registry or the spooler.
//
// Transactions nest: an inner one joins the outer one; its Commit() keeps its
// changes within the outer one and ending it without Commit() undoes only
// its own changes. Each single write inside stays all or nothing: a failed
// write leaves nothing of itself behind and the transaction stays usable,
// unless the store had to give the whole transaction up (a full disk, an I/O
// error): then every later write and Commit() fail with that code.
//
// The platform reaches the test point kStoreTransactionBegun (testpoint.h)
// right after a transaction has begun.
class StoreTransaction {
 public:
  StoreTransaction();
  ~StoreTransaction();  // undoes every change since the start unless Commit() succeeded
  StoreTransaction(const StoreTransaction&) = delete;
  StoreTransaction& operator=(const StoreTransaction&) = delete;

  // ERROR_SUCCESS when the transaction began; else the Windows code (for
  // instance ERROR_BUSY when another process held the store too long). A
  // transaction that did not begin holds nothing; calls made under it run
  // on their own.
  LONG Status() const { return status_; }

  // Stores every change made since the start. On failure nothing of them is
  // stored and the code tells why (ERROR_DISK_FULL, ERROR_ACCESS_DENIED, ...).
  // The transaction is over either way.
  LONG Commit();

 private:
  LONG status_;
  bool open_;
};

}  // namespace zv::state
