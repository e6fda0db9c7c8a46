// PrintTicket support of the print system: the provider interface that a
// driver's configuration module serves as a COM class, and the print
// system's side that applications call (open a printer's provider, turn a
// DEVMODE into a PrintTicket, get the PrintCapabilities document), with the
// documents carried in streams.
#pragma once

#include <cstddef>

#include "platform/com.h"
#include "platform/devmode.h"
#include "platform/oleauto.h"
#include "platform/types.h"
#include "platform/xml.h"

#ifndef E_VERSION_NOT_SUPPORTED
#define E_VERSION_NOT_SUPPORTED static_cast<HRESULT>(0x80040001)
#endif
#ifndef S_PT_CONFLICT_RESOLVED
#define S_PT_CONFLICT_RESOLVED static_cast<HRESULT>(0x00040002)
#endif

inline constexpr IID IID_IPrintTicketProvider = {
    0xBB5116DB, 0x0A23, 0x4C3A, {0xA6, 0xB6, 0x89, 0xE5, 0x55, 0x8D, 0xFB, 0x5D}};

// What the print system does for a provider besides calling it.
enum SHIMOPTS : INT {
  PTSHIM_DEFAULT = 0,
  PTSHIM_NOSNAPSHOT = 1,
};

// Which DEVMODE a PrintTicket is applied onto.
enum EDefaultDevmodeType : INT {
  kUserDefaultDevmode = 0,
  kPrinterDefaultDevmode = 1,
};

// The scope of a PrintTicket made from a DEVMODE.
enum EPrintTicketScope : INT {
  kPTPageScope = 0,
  kPTDocumentScope = 1,
  kPTJobScope = 2,
};

// The provider interface, version 1 (the Windows table layout: IUnknown's
// three operations, then these in this order; no virtual destructor).
struct IPrintTicketProvider : IUnknown {
  // The versions the provider supports, in an array the caller frees with
  // CoTaskMemFree.
  virtual HRESULT GetSupportedVersions(HANDLE hPrinter, INT** ppVersions, INT* pcVersions) = 0;
  // Binds the provider to a printer for one version; tells the print system
  // its shim options, the DEVMODE fields it turns into tickets and the
  // private namespaces it declares (an array of BSTRs the caller frees).
  virtual HRESULT BindPrinter(HANDLE hPrinter, INT version, SHIMOPTS* pOptions, DWORD* pDevModeFlags,
                              INT* pcNamespaces, BSTR** ppNamespaces) = 0;
  virtual HRESULT QueryDeviceNamespace(BSTR* pDefaultNamespace) = 0;
  // The DEVMODE handed out is allocated with GlobalAlloc.
  virtual HRESULT ConvertPrintTicketToDevMode(IXMLDOMDocument2* pPrintTicket, ULONG cbDevModeIn,
                                              DEVMODEW* pDevModeIn, ULONG* pcbDevModeOut,
                                              DEVMODEW** ppDevModeOut) = 0;
  // Fills the ticket (an empty psf:PrintTicket) from the DEVMODE.
  virtual HRESULT ConvertDevModeToPrintTicket(ULONG cbDevMode, DEVMODEW* pDevMode,
                                              IXMLDOMDocument2* pPrintTicket) = 0;
  virtual HRESULT GetPrintCapabilities(IXMLDOMDocument2* pPrintTicket, IXMLDOMDocument2** ppCapabilities) = 0;
  virtual HRESULT ValidatePrintTicket(IXMLDOMDocument2* pBaseTicket) = 0;

 protected:
  ~IPrintTicketProvider() = default;
};

// ---------------------------------------------------------------------------
// The print system's side.

ZV_DECLARE_HANDLE(HPTPROVIDER);

// The PrintTicket provider's class of a driver's configuration module.
using PFN_DLLGETCLASSOBJECT = HRESULT (*)(REFCLSID rclsid, REFIID riid, LPVOID* ppv);

// The largest ticket text the print system parses, and its deepest nesting.
inline constexpr size_t kPTMaxTicketBytes = 1u << 20;
inline constexpr int kPTMaxTicketDepth = 32;

// Opens the printer, loads its driver's configuration module ("Windows x64"),
// creates the provider of class {46AC151B-8490-4531-96CC-55BF2BF19E11} and
// binds it for the version. E_INVALIDARG for missing arguments; the
// printer's or the module's failure as an HRESULT.
HRESULT PTOpenProvider(LPCWSTR pszPrinterName, DWORD dwVersion, HPTPROVIDER* phProvider);
// Releases the provider, unloads the module and closes the printer.
HRESULT PTCloseProvider(HPTPROVIDER hProvider);
// The PrintTicket of a DEVMODE, written to the stream (UTF-8).
HRESULT PTConvertDevModeToPrintTicket(HPTPROVIDER hProvider, ULONG cbDevMode, DEVMODEW* pDevMode,
                                      EPrintTicketScope scope, IStream* pPrintTicket);
// The PrintCapabilities document, written to the stream; a ticket stream
// (or null) adjusts it. A ticket that does not parse, is larger than
// kPTMaxTicketBytes, holds a DTD or nests deeper than kPTMaxTicketDepth gives
// E_INVALIDARG and the reason in *pbstrErrorMessage (when given).
HRESULT PTGetPrintCapabilities(HPTPROVIDER hProvider, IStream* pPrintTicket, IStream* pCapabilities,
                               BSTR* pbstrErrorMessage);

// The DEVMODE a ticket makes: the ticket (parsed as PTGetPrintCapabilities
// parses tickets) applied onto the user's default DEVMODE (the printer's
// when the user has none) or the printer's default. The DEVMODE handed out
// in *ppDevmode (*pcbDevmode bytes) is the caller's; free it with
// PTReleaseMemory. The scope is checked for its range only: the whole
// ticket is applied.
HRESULT PTConvertPrintTicketToDevMode(HPTPROVIDER hProvider, IStream* pPrintTicket, EDefaultDevmodeType baseType,
                                      EPrintTicketScope scope, ULONG* pcbDevmode, DEVMODEW** ppDevmode,
                                      BSTR* pbstrErrorMessage);
// Merges the delta ticket (or null) into the base ticket and validates the
// result with the provider, which writes it to pResultTicket: every
// top-level element of the delta replaces the base's element of the same
// kind and name (appended when the base has none). The provider's result
// (S_PT_CONFLICT_RESOLVED after a validation) is passed on.
HRESULT PTMergeAndValidatePrintTicket(HPTPROVIDER hProvider, IStream* pBaseTicket, IStream* pDeltaTicket,
                                      EPrintTicketScope scope, IStream* pResultTicket, BSTR* pbstrErrorMessage);
// Frees a block the PrintTicket calls handed out (null: nothing).
HRESULT PTReleaseMemory(PVOID pBuffer);

// ---------------------------------------------------------------------------
// The page adjustments the XPS document converter asks a driver for before
// it renders a document for a printer: the driver's configuration module
// exports MxdcGetPDEVAdjustment, and the converter hands it a collection of
// named properties to fill.

// The kinds of value a named property carries.
inline constexpr DWORD kPropertyTypeInt32 = 2;
inline constexpr DWORD kPropertyTypeBuffer = 10;

// The properties the converter asks for: the printable area of the page (a
// RECT in micrometres, in a buffer of the converter's) and the resolution in
// dots per inch.
inline constexpr char16_t kMxdcImageableArea[] = u"MxdcImageableArea";
inline constexpr char16_t kMxdcDotsPerInch[] = u"MxdcDotsPerInch";

// A property's value: its type, then (8-byte aligned) a 32-bit integer or a
// buffer given by its byte size and its address.
struct PrintPropertyValue {
  DWORD dwType;
  union {
    LONG nInt32;
    struct {
      DWORD cbBuffer;
      void* pBuffer;
    } buffer;
  } value;
};

// One property: its name (zero-terminated) and its value.
struct PrintNamedProperty {
  WCHAR* pszName;
  PrintPropertyValue value;
};

// The converter's collection: the number of properties and their array.
struct PrintPropertiesCollection {
  DWORD cProperties;
  PrintNamedProperty* pProperties;
};

static_assert(sizeof(PrintPropertyValue) == 24);
static_assert(offsetof(PrintPropertyValue, value) == 8);
static_assert(offsetof(PrintPropertyValue, value.nInt32) == 8);
static_assert(offsetof(PrintPropertyValue, value.buffer.cbBuffer) == 8);
static_assert(offsetof(PrintPropertyValue, value.buffer.pBuffer) == 16);
static_assert(sizeof(PrintNamedProperty) == 32);
static_assert(offsetof(PrintNamedProperty, value) == 8);
static_assert(sizeof(PrintPropertiesCollection) == 16);
static_assert(offsetof(PrintPropertiesCollection, pProperties) == 8);

// MxdcGetPDEVAdjustment(printer, DEVMODE size, DEVMODE, two values the
// driver does not use, a value that must not be 0, the collection): S_OK
// when the properties were filled, E_FAIL otherwise.
using PFN_MXDCGETPDEVADJUSTMENT = HRESULT (*)(HANDLE hPrinter, DWORD cbDevMode, DEVMODEW* pDevMode, DWORD dwUnused,
                                              PVOID pUnused, DWORD dwNonZero, PrintPropertiesCollection* pProperties);

namespace zv::printticket {

// The ticket parsed as the print system parses tickets from applications
// (the limits above); E_INVALIDARG and the reason when refused.
HRESULT ParseTicket(IStream* pStream, IXMLDOMDocument2** ppDoc, BSTR* pbstrErrorMessage);
// The delta's top-level elements in place of the base's of the same kind
// (namespace and local name) and name (the "name" attribute as a QName),
// the others appended; the copies keep the delta's namespace declarations.
HRESULT MergeTickets(IXMLDOMDocument2* pBase, IXMLDOMDocument2* pDelta);

}  // namespace zv::printticket
