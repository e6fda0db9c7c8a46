// The library's COM server: the class factory of the PrintTicket provider,
// the provider bound to one printer, and the counts that tell whether the
// library may be unloaded.
#pragma once

#include <atomic>

#include "platform/com.h"
#include "platform/printticket.h"

class CPrinterData;
class CApiPrinterData;
class IZvPrintCapabilities;
class ZvPTXMLHandler;

namespace pt {

inline constexpr CLSID kProviderClsid = {0x46AC151B, 0x8490, 0x4531, {0x96, 0xCC, 0x55, 0xBF, 0x2B, 0xF1, 0x9E, 0x11}};

// The export DllGetClassObject: a new class factory for the provider class.
HRESULT GetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv);
// The export DllCanUnloadNow: S_OK when no provider, no class factory and no
// server lock is alive, else S_FALSE.
HRESULT CanUnloadNow();

LONG ProviderCount();
LONG FactoryCount();
LONG LockCount();

// The DEVMODE fields the provider turns into tickets, for the model and the
// executable the call runs in (lower case); pForeground (null: none) names
// the foreground application's executable for the processes that print on
// behalf of another.
DWORD DevModeFieldMask(CApiPrinterData* pPrinterData, const char16_t* pszImage, const char16_t* pszForeground);

}  // namespace pt

class IZvPTCF final : public IClassFactory {
 public:
  IZvPTCF();
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT CreateInstance(IUnknown* pOuter, REFIID riid, void** ppv) override;
  HRESULT LockServer(BOOL fLock) override;

 private:
  ~IZvPTCF();
  std::atomic<LONG> m_cRef{1};
};

class IZvPTProvider : public IPrintTicketProvider {
 public:
  IZvPTProvider();
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetSupportedVersions(HANDLE hPrinter, INT** ppVersions, INT* pcVersions) override;
  HRESULT BindPrinter(HANDLE hPrinter, INT version, SHIMOPTS* pOptions, DWORD* pDevModeFlags, INT* pcNamespaces,
                      BSTR** ppNamespaces) override;
  HRESULT QueryDeviceNamespace(BSTR* pDefaultNamespace) override;
  HRESULT ConvertPrintTicketToDevMode(IXMLDOMDocument2* pPrintTicket, ULONG cbDevModeIn, DEVMODEW* pDevModeIn,
                                      ULONG* pcbDevModeOut, DEVMODEW** ppDevModeOut) override;
  HRESULT ConvertDevModeToPrintTicket(ULONG cbDevMode, DEVMODEW* pDevMode, IXMLDOMDocument2* pPrintTicket) override;
  HRESULT GetPrintCapabilities(IXMLDOMDocument2* pPrintTicket, IXMLDOMDocument2** ppCapabilities) override;
  HRESULT ValidatePrintTicket(IXMLDOMDocument2* pBaseTicket) override;
  virtual ~IZvPTProvider();

  // The bound printer's data (null before a successful bind).
  CPrinterData* PrinterData() const { return m_pPrinterData; }
  // The capabilities builder the requests share (null before the first
  // request that needs it).
  IZvPrintCapabilities* Capabilities() const { return m_pCapabilities; }
  HANDLE Printer() const { return m_hPrinter; }

  // Validation. Pruning walks the ticket depth first and takes out every
  // element the capabilities cannot describe (a foreign namespace, a kind
  // that may not stand under its parent, a name in a foreign namespace) with
  // its subtree; elements deeper than kPruneDepth go with their subtree
  // unexamined. CheckTicketElement answers 1 when it removed the node.
  static constexpr int kPruneDepth = 32;
  static void PruneTicketNode(ZvPTXMLHandler* pTicket, ZvPTXMLHandler* pCaps, IXMLDOMNode* pNode, int depth = 1);
  static int CheckTicketElement(ZvPTXMLHandler* pTicket, ZvPTXMLHandler* pCaps, IXMLDOMNode* pNode);
  // Applies the pruned ticket to the current DEVMODE, converts that DEVMODE
  // into a fresh ticket and merges the fresh ticket into the caller's; 1
  // when the printer data has no DEVMODE.
  HRESULT RebuildTicket(ZvPTXMLHandler* pTicket, ZvPTXMLHandler* pCaps);

 private:
  bool EnsurePrinterData();
  // Validation of the ticket against capabilities the caller has built and
  // passed through the per-request pass; the answer as ValidatePrintTicket's.
  HRESULT ValidateWithCapabilities(IXMLDOMDocument2* pTicket, ZvPTXMLHandler* pCaps);

  std::atomic<LONG> m_cRef{1};
  HANDLE m_hPrinter = nullptr;
  CPrinterData* m_pPrinterData = nullptr;
  IZvPrintCapabilities* m_pCapabilities = nullptr;
};
