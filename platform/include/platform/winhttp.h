// An HTTP(S) client in the shape of WinHTTP, over libcurl.
//
// Sessions opened with WINHTTP_FLAG_ASYNC work asynchronously: a request's
// transfer runs on a worker thread of its own, and every notification of the
// request reaches the status callback on that thread, one at a time and in
// order:
//   WinHttpSendRequest     -> SENDREQUEST_COMPLETE (the request went out and
//                             the server's answer began) or, on failure,
//                             SECURE_FAILURE (certificate refused) and
//                             REQUEST_ERROR (WINHTTP_ASYNC_RESULT)
//   WinHttpReceiveResponse -> HEADERS_AVAILABLE or REQUEST_ERROR
//   WinHttpCloseHandle     -> HANDLE_CLOSING, always the last notification of
//                             the handle: after it the callback is never
//                             called again for that request, so a caller may
//                             free the request's context then.
// WinHttpCloseHandle never waits: a transfer in progress is abandoned and its
// HANDLE_CLOSING follows when the worker has let go of it.
//
// Sessions opened without WINHTTP_FLAG_ASYNC work synchronously: no
// callback is called; WinHttpSendRequest returns once the whole answer is in
// (at most 16 MiB of body, else ERROR_WINHTTP_INVALID_SERVER_RESPONSE),
// WinHttpReceiveResponse then succeeds, and WinHttpQueryDataAvailable and
// WinHttpReadData hand out the answer's body (a read of 0 bytes: its end).
// A request opened with the version "HTTP/1.0" is sent as HTTP/1.0.
//
// Only "https" requests (WINHTTP_FLAG_SECURE) are made secure. The server's
// certificate must chain to the authority in the platform setting "TlsCaFile"
// (a PEM file) or, without it, to the system's authorities; its name must
// match the host. No proxy is ever used.
#pragma once

#include "platform/types.h"

using HINTERNET = void*;
using INTERNET_PORT = WORD;

struct WINHTTP_ASYNC_RESULT {
  DWORD_PTR dwResult;  // the call that failed (API_SEND_REQUEST, API_RECEIVE_RESPONSE)
  DWORD dwError;       // the error code
};

using WINHTTP_STATUS_CALLBACK = void (*)(HINTERNET hInternet, DWORD_PTR dwContext, DWORD dwInternetStatus,
                                         LPVOID lpvStatusInformation, DWORD dwStatusInformationLength);
#define WINHTTP_INVALID_STATUS_CALLBACK (reinterpret_cast<WINHTTP_STATUS_CALLBACK>(static_cast<intptr_t>(-1)))

// WinHttpOpen
#define WINHTTP_ACCESS_TYPE_DEFAULT_PROXY 0u
#define WINHTTP_ACCESS_TYPE_NO_PROXY 1u
#define WINHTTP_NO_PROXY_NAME nullptr
#define WINHTTP_NO_PROXY_BYPASS nullptr
#define WINHTTP_FLAG_ASYNC 0x10000000u

// WinHttpOpenRequest
#define WINHTTP_NO_REFERER nullptr
#define WINHTTP_DEFAULT_ACCEPT_TYPES nullptr
#define WINHTTP_FLAG_SECURE 0x00800000u
#define WINHTTP_FLAG_BYPASS_PROXY_CACHE 0x00000100u
#define INTERNET_DEFAULT_HTTPS_PORT 443

// WinHttpAddRequestHeaders
#define WINHTTP_ADDREQ_FLAG_ADD 0x20000000u
#define WINHTTP_ADDREQ_FLAG_REPLACE 0x80000000u

// WinHttpSendRequest
#define WINHTTP_NO_ADDITIONAL_HEADERS nullptr
#define WINHTTP_NO_REQUEST_DATA nullptr

// WinHttpQueryHeaders
#define WINHTTP_QUERY_STATUS_CODE 19u
#define WINHTTP_QUERY_FLAG_NUMBER 0x20000000u
#define WINHTTP_HEADER_NAME_BY_INDEX nullptr
#define WINHTTP_NO_HEADER_INDEX nullptr

// Notifications and their flags (the same bits).
#define WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING 0x00000800u
#define WINHTTP_CALLBACK_STATUS_SECURE_FAILURE 0x00010000u
#define WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE 0x00020000u
#define WINHTTP_CALLBACK_STATUS_REQUEST_ERROR 0x00200000u
#define WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE 0x00400000u
#define WINHTTP_CALLBACK_FLAG_ALL_NOTIFICATIONS 0xFFFFFFFFu

// WINHTTP_ASYNC_RESULT::dwResult
#define API_RECEIVE_RESPONSE 1u
#define API_SEND_REQUEST 5u

// SECURE_FAILURE's information: a DWORD of these bits.
#define WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA 0x00000010u
#define WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID 0x00000020u

// Errors.
#define ERROR_WINHTTP_TIMEOUT 12002u
#define ERROR_WINHTTP_INTERNAL_ERROR 12004u
#define ERROR_WINHTTP_INVALID_URL 12005u
#define ERROR_WINHTTP_OPERATION_CANCELLED 12017u
#define ERROR_WINHTTP_INCORRECT_HANDLE_TYPE 12018u
#define ERROR_WINHTTP_INCORRECT_HANDLE_STATE 12019u
#define ERROR_WINHTTP_CANNOT_CONNECT 12029u
#define ERROR_WINHTTP_CONNECTION_ERROR 12030u
#define ERROR_WINHTTP_HEADER_NOT_FOUND 12150u
#define ERROR_WINHTTP_INVALID_SERVER_RESPONSE 12152u
#define ERROR_WINHTTP_SECURE_FAILURE 12175u

HINTERNET WinHttpOpen(LPCWSTR pszAgentW, DWORD dwAccessType, LPCWSTR pszProxyW, LPCWSTR pszProxyBypassW,
                      DWORD dwFlags);
// Installs the callback of a session, connection or request handle (the
// handles opened from it inherit it); returns the previous one.
WINHTTP_STATUS_CALLBACK WinHttpSetStatusCallback(HINTERNET hInternet, WINHTTP_STATUS_CALLBACK lpfnInternetCallback,
                                                 DWORD dwNotificationFlags, DWORD_PTR dwReserved);
// Time-outs in milliseconds (0 = none) for name resolution, connecting,
// sending and receiving: a request that waits longer for its answer fails
// with ERROR_WINHTTP_TIMEOUT. Defaults 0, 60000, 30000 and 30000.
BOOL WinHttpSetTimeouts(HINTERNET hInternet, int nResolveTimeout, int nConnectTimeout, int nSendTimeout,
                        int nReceiveTimeout);
HINTERNET WinHttpConnect(HINTERNET hSession, LPCWSTR pswzServerName, INTERNET_PORT nServerPort, DWORD dwReserved);
HINTERNET WinHttpOpenRequest(HINTERNET hConnect, LPCWSTR pwszVerb, LPCWSTR pwszObjectName, LPCWSTR pwszVersion,
                             LPCWSTR pwszReferrer, LPCWSTR* ppwszAcceptTypes, DWORD dwFlags);
// dwHeadersLength (DWORD)-1: the headers are zero-terminated. Lines are
// separated by CR LF; each is "name:value".
BOOL WinHttpAddRequestHeaders(HINTERNET hRequest, LPCWSTR lpszHeaders, DWORD dwHeadersLength, DWORD dwModifiers);
BOOL WinHttpSendRequest(HINTERNET hRequest, LPCWSTR lpszHeaders, DWORD dwHeadersLength, LPVOID lpOptional,
                        DWORD dwOptionalLength, DWORD dwTotalLength, DWORD_PTR dwContext);
BOOL WinHttpReceiveResponse(HINTERNET hRequest, LPVOID lpReserved);
// Only WINHTTP_QUERY_STATUS_CODE, as a number or as text, once the headers
// are available.
BOOL WinHttpQueryHeaders(HINTERNET hRequest, DWORD dwInfoLevel, LPCWSTR pwszName, LPVOID lpBuffer,
                         LPDWORD lpdwBufferLength, LPDWORD lpdwIndex);
BOOL WinHttpCloseHandle(HINTERNET hInternet);
// The synchronous form only, after WinHttpReceiveResponse.
BOOL WinHttpQueryDataAvailable(HINTERNET hRequest, LPDWORD lpdwNumberOfBytesAvailable);
BOOL WinHttpReadData(HINTERNET hRequest, LPVOID lpBuffer, DWORD dwNumberOfBytesToRead, LPDWORD lpdwNumberOfBytesRead);

// UrlEscapeA options.
#define URL_DONT_ESCAPE_EXTRA_INFO 0x02000000u
#define URL_ESCAPE_SPACES_ONLY 0x04000000u

// Escapes a URL: with URL_ESCAPE_SPACES_ONLY only spaces become "%20"; with
// URL_DONT_ESCAPE_EXTRA_INFO the text from the first '#' or '?' on is left
// as it is. Other options are not supported (E_INVALIDARG). *pcchEscaped is
// the room of pszEscaped in characters; the result's length without the
// terminator on success, or the room needed with it and E_POINTER when it
// does not fit. pszURL and pszEscaped may be the same buffer.
HRESULT UrlEscapeA(LPCSTR pszURL, LPSTR pszEscaped, LPDWORD pcchEscaped, DWORD dwFlags);
