// A shared library without a resource table.
extern "C" __attribute__((visibility("default"))) int ZvNoResAnswer() { return 42; }
