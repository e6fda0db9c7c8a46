// The poster module VQPO84RE: its class names and record values.
#pragma once

inline constexpr char kPosterClass[] = "CPoster";
inline constexpr char kPosterCollectionClass[] = "CControlSetPoster";

// The module file's pattern, which the module manager resolves.
inline constexpr char kPosterModuleFilePattern[] = "VQPO60_%s.dll";
