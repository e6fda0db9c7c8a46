// Included once by each fuzz target whose inputs realise fonts.
//
// Fontconfig keeps its font tables through offsets rather than pointers,
// which the leak checker cannot follow: what it holds is not a leak. The font
// service sets fontconfig up on the first font an input realises.
#pragma once

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
