// Linked into every fuzz target.
//
// Fontconfig keeps its font tables through offsets rather than pointers,
// which the leak checker cannot follow: what it holds is not a leak. Any
// input that paints text (a control, a dialog, a page of a job) can be the
// first to set fontconfig up, so every target carries the suppression.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
