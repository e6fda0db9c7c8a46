// The profile module VQPF84RE: its class names and the values of its
// module record.
#pragma once

#include "platform/types.h"

// Class names of GetClass (compared without regard to case). The generic
// interface names are not accepted.
inline constexpr char kProfileFeatureSetClass[] = "CProfil";
inline constexpr char kProfileCollectionClass[] = "CControlSetProfil";
inline constexpr char kProfileStoreClass[] = "CProfilLinkFromToReg";
inline constexpr char kProfileFileClass[] = "JTPROFZVP";

// The name heading the module's debug lines.
inline constexpr char kProfileModuleName[] = "ZuVovadu";

// The render-time feature set's kind.
inline constexpr DWORD kProfileFeatureSetKind = 4;
