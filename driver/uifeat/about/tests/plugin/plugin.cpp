// A plug-in file for the plug-in list's tests: no code of its own, only the
// version resource the list reads.
extern "C" __attribute__((visibility("default"))) int ZvAboutTestPlugIn() { return 1; }
