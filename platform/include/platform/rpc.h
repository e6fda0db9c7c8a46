// UUIDs.
#pragma once

#include "platform/types.h"

using UUID = GUID;
using RPC_STATUS = LONG;

#define RPC_S_OK 0
#define RPC_S_UUID_LOCAL_ONLY 1824

// A time-based (version 1) UUID: 100-ns ticks since 1582-10-15 and a clock
// sequence, strictly increasing within the process, and the node (the last
// six bytes of Data4) taken from the machine's first network adapter that
// has a hardware address. Without one the node is a random number of this
// process with the multicast bit set, and the answer is
// RPC_S_UUID_LOCAL_ONLY. Reaches the test point "uuid-created".
RPC_STATUS UuidCreateSequential(UUID* Uuid);
