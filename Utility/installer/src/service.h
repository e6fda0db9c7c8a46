// The print service XNService through the service control manager: the
// clean-up of an earlier installation, the stop before new files arrive,
// the registration and the start.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

inline constexpr char16_t kXNServiceName[] = u"XNService";
inline constexpr int kStopPolls = 60;
// The four files of an installation, in the order they are moved.
extern const std::vector<std::u16string> kServiceFiles;

bool XNServCleanup();
void InstallXNService();
void StartXNServiceIfExists();
void StopXNServiceIfExists();
bool QueryServiceProgramPath(std::u16string* path);
bool UpdateServicePath(const std::u16string& path);
bool DeleteXNService();
bool CopyServiceFiles(const std::vector<std::u16string>& names);
void DeleteServiceFiles(const std::vector<std::u16string>& names);
void RemoveFolder(const std::u16string& path);
