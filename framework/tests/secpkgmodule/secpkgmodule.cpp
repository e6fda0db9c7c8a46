// A stand-in security-package module: it carries "Strings" tables only.
extern "C" int ZvSecPkgModuleMarker() { return 1; }
