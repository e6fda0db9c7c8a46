// Windows Firewall, the profile-based objects: the firewall manager, its
// local policy, the current profile and that profile's globally open ports,
// and the open-port object. The current profile's open ports are kept in
// the registry, under HKLM "SYSTEM\CurrentControlSet\Services\SharedAccess
// \Parameters\FirewallPolicy\StandardProfile\GloballyOpenPorts\List", one
// value a port: name "PORT:TCP" (or UDP), text "PORT:TCP:*:Enabled:NAME"
// ("Disabled" for an entry that is off).
//
// The platform setting "FirewallUnavailable" = 1 plays a stopped firewall
// service: the manager can't be made (its creation answers E_FAIL).
#pragma once

#include "platform/com.h"
#include "platform/oleauto.h"

enum NET_FW_IP_PROTOCOL { NET_FW_IP_PROTOCOL_TCP = 6, NET_FW_IP_PROTOCOL_UDP = 17, NET_FW_IP_PROTOCOL_ANY = 256 };

// {304CE942-6E39-40D8-943A-B913C40C9CD4}
inline constexpr CLSID CLSID_NetFwMgr = {0x304CE942, 0x6E39, 0x40D8, {0x94, 0x3A, 0xB9, 0x13, 0xC4, 0x0C, 0x9C, 0xD4}};
// {0CA545C6-37AD-4A6C-BF92-9F7610067EF5}
inline constexpr CLSID CLSID_NetFwOpenPort = {
    0x0CA545C6, 0x37AD, 0x4A6C, {0xBF, 0x92, 0x9F, 0x76, 0x10, 0x06, 0x7E, 0xF5}};

// The interfaces' ids are the platform's own.
inline constexpr IID IID_INetFwOpenPort = {0x7A3F0E10, 0x5C21, 0x4B8D, {0x9E, 0x01, 0x5A, 0x46, 0x57, 0x31, 0x30, 0x01}};
inline constexpr IID IID_INetFwOpenPorts = {0x7A3F0E10, 0x5C21, 0x4B8D, {0x9E, 0x01, 0x5A, 0x46, 0x57, 0x31, 0x30, 0x02}};
inline constexpr IID IID_INetFwProfile = {0x7A3F0E10, 0x5C21, 0x4B8D, {0x9E, 0x01, 0x5A, 0x46, 0x57, 0x31, 0x30, 0x03}};
inline constexpr IID IID_INetFwPolicy = {0x7A3F0E10, 0x5C21, 0x4B8D, {0x9E, 0x01, 0x5A, 0x46, 0x57, 0x31, 0x30, 0x04}};
inline constexpr IID IID_INetFwMgr = {0x7A3F0E10, 0x5C21, 0x4B8D, {0x9E, 0x01, 0x5A, 0x46, 0x57, 0x31, 0x30, 0x05}};

struct INetFwOpenPort : IDispatch {
  virtual HRESULT get_Name(BSTR* name) = 0;
  virtual HRESULT put_Name(BSTR name) = 0;
  virtual HRESULT get_Protocol(NET_FW_IP_PROTOCOL* protocol) = 0;
  virtual HRESULT put_Protocol(NET_FW_IP_PROTOCOL protocol) = 0;
  virtual HRESULT get_Port(LONG* port) = 0;
  virtual HRESULT put_Port(LONG port) = 0;
  virtual HRESULT get_Enabled(VARIANT_BOOL* enabled) = 0;
  virtual HRESULT put_Enabled(VARIANT_BOOL enabled) = 0;

 protected:
  ~INetFwOpenPort() = default;
};

struct INetFwOpenPorts : IDispatch {
  virtual HRESULT get_Count(LONG* count) = 0;
  // Adds (or replaces) the entry of the port's number and protocol.
  virtual HRESULT Add(INetFwOpenPort* port) = 0;
  virtual HRESULT Remove(LONG portNumber, NET_FW_IP_PROTOCOL protocol) = 0;
  // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) when there is no such entry.
  virtual HRESULT Item(LONG portNumber, NET_FW_IP_PROTOCOL protocol, INetFwOpenPort** port) = 0;

 protected:
  ~INetFwOpenPorts() = default;
};

struct INetFwProfile : IDispatch {
  virtual HRESULT get_GloballyOpenPorts(INetFwOpenPorts** ports) = 0;

 protected:
  ~INetFwProfile() = default;
};

struct INetFwPolicy : IDispatch {
  virtual HRESULT get_CurrentProfile(INetFwProfile** profile) = 0;

 protected:
  ~INetFwPolicy() = default;
};

struct INetFwMgr : IDispatch {
  virtual HRESULT get_LocalPolicy(INetFwPolicy** policy) = 0;

 protected:
  ~INetFwMgr() = default;
};
