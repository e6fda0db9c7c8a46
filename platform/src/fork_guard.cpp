/*
 * Keeps one handler slot per rank in a fixed array and hooks three functions into pthread_atfork,
 * which walk that array without taking the registration mutex.
 */
#include "fork_guard.h"

#include <pthread.h>

#include <atomic>
#include <mutex>

namespace zv::fork_guard {
namespace {

struct Slot {
  std::atomic<bool> set{false};
  Handlers handlers{};
};

Slot g_slots[kRankCount];
std::mutex g_registerMu;  // serialises registration; never held across a fork
std::once_flag g_once;

void PrepareAll() {
  for (int r = 0; r < kRankCount; ++r)
    if (g_slots[r].set.load(std::memory_order_acquire)) g_slots[r].handlers.prepare();
}
void ParentAll() {
  for (int r = kRankCount - 1; r >= 0; --r)
    if (g_slots[r].set.load(std::memory_order_acquire)) g_slots[r].handlers.parent();
}
void ChildAll() {
  for (int r = kRankCount - 1; r >= 0; --r)
    if (g_slots[r].set.load(std::memory_order_acquire)) g_slots[r].handlers.child();
}

}  // namespace

void Register(Rank rank, Handlers handlers) {
  std::call_once(g_once, [] { pthread_atfork(PrepareAll, ParentAll, ChildAll); });
  std::lock_guard lock(g_registerMu);
  Slot& slot = g_slots[rank];
  if (slot.set.load(std::memory_order_relaxed)) return;
  slot.handlers = handlers;
  // Stored last with release and paired with the acquire loads in the fork handlers: a handler
  // that sees true also sees the complete function pointers.
  slot.set.store(true, std::memory_order_release);
}

}  // namespace zv::fork_guard
