// The client of the print server's file service (TCP port 9444): file
// lists and downloads, one request a connection.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"
#include "platform/winsock_streams.h"

inline constexpr char kFileServicePort[] = "9444";
// The largest list text accepted.
inline constexpr uint32_t kMaxFileListBytes = 16u * 1024 * 1024;
inline constexpr size_t kDownloadChunk = 4096;

// Request types: lists and downloads of the print-service set (1, 2) and
// of the status-monitor set (3, 4).
inline constexpr uint32_t kListXnrFiles = 1;
inline constexpr uint32_t kDownloadXnrFile = 2;
inline constexpr uint32_t kListStatusMonitorFiles = 3;
inline constexpr uint32_t kDownloadStatusMonitorFile = 4;

struct FileItem {
  std::string fileName;  // UTF-8 as received
  int64_t modificationTime = 0;
  int64_t creationTime = 0;
  int64_t accessTime = 0;
};

// A connected socket to the host's port 9444, or kInvalidSocket. Connect,
// send and receive are bounded by the setting "XnrInstTimeout"
// (milliseconds; 30000 without it).
SOCKET CreateConnection(const std::u16string& host);
void CloseConnection(SOCKET s);

// The request frame: type, the text's length, cJSON's formatted text.
std::string BuildRequest(uint32_t type, const std::string& fileName);

// The list of a list reply (a text of N bytes after its 4-byte length).
// False for a reply that can't be read: N above kMaxFileListBytes, a short
// read, a text that is not a JSON array. Entries without a string
// "FileName" or numeric times are skipped.
bool ReceiveFileList(SOCKET s, std::vector<FileItem>* items);
// The list text's reading alone.
bool ParseFileList(const char* text, size_t size, std::vector<FileItem>* items);

// Whether the target must be fetched: missing, or older by more than 100
// units than the listed modification time.
bool IsFileChanged(const std::u16string& targetPath, const FileItem& item);

// Writes the download reply into the target: through a temporary file in
// the target's folder that replaces the target only when the server closed
// the connection normally and, for ".exe" and ".dll", the file passes the
// trust check. True when the target was replaced.
bool DownloadFileFromPipe(const FileItem& item, const std::u16string& targetPath, SOCKET s);

// Whether the file's signature verifies against a trusted publisher.
bool IsFileTrusted(const std::u16string& path);

// One file set into `targetFolder`.
void DownloadBinaries(const std::u16string& host, uint32_t listType, uint32_t downloadType,
                      const std::u16string& targetFolder);
