// The functions of the cluster library ("ClusApi.dll") that the printer-data
// object uses to find a clustered print spooler. They are looked up by name
// in the library at run time; a machine without the library is no cluster.
#pragma once

#include "platform/cluster.h"
#include "platform/types.h"

// ClusterOpenEnum: enumerate the resources of the cluster.
inline constexpr DWORD CLUSTER_ENUM_RESOURCE = 4;
// ClusterResourceControl codes.
inline constexpr DWORD CLUSCTL_RESOURCE_GET_RESOURCE_TYPE = 0x0100002D;
inline constexpr DWORD CLUSCTL_RESOURCE_GET_ID = 0x01000039;

struct ClusterFunctions {
  HCLUSTER (*pfnOpenCluster)(LPCWSTR pszClusterName) = nullptr;
  BOOL (*pfnCloseCluster)(HCLUSTER hCluster) = nullptr;
  HRESOURCE (*pfnOpenClusterResource)(HCLUSTER hCluster, LPCWSTR pszResourceName) = nullptr;
  BOOL (*pfnCloseClusterResource)(HRESOURCE hResource) = nullptr;
  DWORD (*pfnClusterResourceControl)
  (HRESOURCE hResource, HNODE hHostNode, DWORD dwControlCode, LPVOID pInBuffer, DWORD cbInBuffer, LPVOID pOutBuffer,
   DWORD cbOutBuffer, LPDWORD pcbBytesReturned) = nullptr;
  HCLUSENUM (*pfnClusterOpenEnum)(HCLUSTER hCluster, DWORD dwType) = nullptr;
  DWORD (*pfnClusterEnum)(HCLUSENUM hEnum, DWORD dwIndex, LPDWORD pdwType, LPWSTR pszName, LPDWORD pcchName) = nullptr;
  DWORD (*pfnClusterCloseEnum)(HCLUSENUM hEnum) = nullptr;

  bool IsComplete() const {
    return pfnOpenCluster && pfnCloseCluster && pfnOpenClusterResource && pfnCloseClusterResource &&
           pfnClusterResourceControl && pfnClusterOpenEnum && pfnClusterEnum && pfnClusterCloseEnum;
  }
};
