// Failover clusters. A cluster node keeps the cluster's configuration in the
// registry, and the system folder's "ClusApi.dll" answers from it:
//
//   HKLM "Cluster"                 "ClusterName"   the cluster's network name
//   HKLM "Cluster\Resources\<id>"  "Name", "Type"  one resource; its id is the
//                                                  key name
//
// Without a "ClusterName" the machine is no node: OpenCluster fails with
// RPC_S_SERVER_UNAVAILABLE (ERROR_ACCESS_DENIED for a user who may not read
// the key). On a node the spooler serves its printers under the cluster's
// network name too: PRINTER_INFO_2 pServerName of a local printer is
// "\\CLUSTERNAME", and "\\CLUSTERNAME" (as the computer's own "\\COMPUTER")
// names this machine's spooler for OpenPrinterW ("\\SERVER\PRINTER" opens
// the local printer unless a connection of that name was added, and
// "\\SERVER\,XcvMonitor NAME" its monitor), AddPrinterW and EnumPortsW.
// Any other server stays refused.
#pragma once

// The library's handles, the same types for the library and its callers (a
// call through a pointer of another type is undefined).
using HCLUSTER = struct ZvClusterHandle*;
using HRESOURCE = struct ZvClusterResourceHandle*;
using HCLUSENUM = struct ZvClusterEnumHandle*;
using HNODE = struct ZvClusterNodeHandle*;

namespace zv::cluster {

inline constexpr char16_t kClusterKey[] = u"Cluster";
inline constexpr char16_t kClusterNameValue[] = u"ClusterName";
inline constexpr char16_t kResourcesKey[] = u"Cluster\\Resources";
inline constexpr char16_t kResourceNameValue[] = u"Name";
inline constexpr char16_t kResourceTypeValue[] = u"Type";
// The type of a clustered print spooler resource.
inline constexpr char16_t kPrintSpoolerType[] = u"Print Spooler";

}  // namespace zv::cluster
