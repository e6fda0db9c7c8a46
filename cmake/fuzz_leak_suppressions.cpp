// Linked into every fuzz target.
//
// Fontconfig keeps its font tables through offsets rather than pointers,
// which the leak checker cannot follow: what it holds is not a leak. Any
// input that paints text (a control, a dialog, a page of a job) can be the
// first to set fontconfig up, so every target carries the suppression.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

// AddressSanitizer records the stack of every allocation and free, 30
// frames unless told; the window and settings-page targets allocate on
// every repaint from deep stacks, and unwinding and storing those stacks
// took some 7% of their time. Five frames name the
// allocating function and its callers (in leak reports too; the fontconfig
// suppression above matches within them: fontconfig allocates for itself).
// To see a fault's allocation and free stacks whole, run its input again
// with the full context:
//   ASAN_OPTIONS=malloc_context_size=30 build/fuzz/fuzzers/<target> <input>
// (ASAN_OPTIONS given when a target is run wins over these defaults).
extern "C" const char* __asan_default_options() { return "malloc_context_size=5"; }
