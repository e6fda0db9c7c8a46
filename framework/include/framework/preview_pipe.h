// The messages between the driver's print preview and the outside preview
// application. Both pipes (the application's instancing pipe, the driver's
// pipe and the application's own pipe) run in message mode and carry one
// PreviewPipeMessage per pipe message: a 16-byte header, then the payload.
#pragma once

#include <cstddef>

#include "platform/types.h"

inline constexpr DWORD kPreviewMagic = 0xFF010310u;

// Payload kinds (the header's parameter).
enum : DWORD {
  kPreviewPayloadNone = 0,
  kPreviewPayloadValue = 5,       // one DWORD, length 4
  kPreviewPayloadTextChars = 9,   // UTF-16 text with terminator; length in characters
  kPreviewPayloadTextBytes = 10,  // UTF-16 text with terminator; length in bytes
  kPreviewPayloadPageInfo = 201,  // PreviewPageInfo, length 20
  kPreviewPayloadChunk = 202,     // PreviewPageChunk header and its bytes, length 8 + n
};

// Commands.
enum : DWORD {
  kPreviewCmdAppPipe = 101,  // application -> driver: the name of the application's pipe
  kPreviewCmdFirst = 102,
  kPreviewCmdPrevious = 103,
  kPreviewCmdNext = 104,
  kPreviewCmdLast = 105,
  kPreviewCmdPrint = 106,
  kPreviewCmdCancel = 107,
  kPreviewCmdDriverPipe = 202,  // driver -> instancing pipe: the name of the driver's pipe
  kPreviewCmdPageShown = 203,
  kPreviewCmdValue = 204,      // the navigation mask after a page; 0 as an answer
  kPreviewCmdText = 205,       // progress text, then the caption
  kPreviewCmdEnd = 206,        // the preview ends
  kPreviewCmdPageBegin = 207,  // PreviewPageInfo
  kPreviewCmdPageData = 208,   // a chunk of the pixels
  kPreviewCmdPageDataEnd = 209,
  kPreviewCmdPageEnd = 211,
  kPreviewCmdPing = 301,
  kPreviewCmdPingAnswer = 302,
};

// The largest page-data chunk and the buffers of both ends.
inline constexpr DWORD kPreviewMaxChunk = 10239976u;
inline constexpr DWORD kPreviewBufferSize = 10240000u;

#pragma pack(push, 1)
struct PreviewPipeMessage {
  DWORD dwMagic;      // kPreviewMagic
  DWORD dwCommand;    // the commands above
  DWORD dwParameter;  // the payload kind
  DWORD dwLength;     // payload bytes (characters for kPreviewPayloadTextChars)
};
struct PreviewPageInfo {
  INT nWidth;
  INT nHeight;
  INT nBitsPerPixel;  // 8 (grey) or 24 (blue, green, red)
  INT nStride;        // image size / height; rows padded to 4 bytes
  DWORD dwImageSize;
};
struct PreviewPageChunk {
  DWORD dwOffset;  // within the image
  DWORD dwLength;  // 1 to kPreviewMaxChunk bytes follow
};
#pragma pack(pop)
static_assert(sizeof(PreviewPipeMessage) == 16);
static_assert(offsetof(PreviewPipeMessage, dwMagic) == 0);
static_assert(offsetof(PreviewPipeMessage, dwCommand) == 4);
static_assert(offsetof(PreviewPipeMessage, dwParameter) == 8);
static_assert(offsetof(PreviewPipeMessage, dwLength) == 12);
static_assert(sizeof(PreviewPageInfo) == 20);
static_assert(offsetof(PreviewPageInfo, nWidth) == 0);
static_assert(offsetof(PreviewPageInfo, nHeight) == 4);
static_assert(offsetof(PreviewPageInfo, nBitsPerPixel) == 8);
static_assert(offsetof(PreviewPageInfo, nStride) == 12);
static_assert(offsetof(PreviewPageInfo, dwImageSize) == 16);
static_assert(sizeof(PreviewPageChunk) == 8);
static_assert(offsetof(PreviewPageChunk, dwOffset) == 0);
static_assert(offsetof(PreviewPageChunk, dwLength) == 4);
