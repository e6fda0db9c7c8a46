// A stand-in OEM resource module: it carries "Strings" texts only.
extern "C" int ZvOemResModuleMarker() { return 1; }
