// A stand-in user-interface resource module: it carries "Strings" texts only.
extern "C" int ZvUiResModuleMarker() { return 1; }
