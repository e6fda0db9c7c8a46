// Print Schema element helper: builds and finds the framework elements by
// their name attributes, reads and writes typed values, copies element trees
// between documents and knows which element may stand under which.
//
// Results as for ZvXMLHandler; a parent given as null means the root element
// where noted; "name" is the attribute "name", a QName.
#pragma once

#include "framework/xml_handler.h"
#include "pt_schema.h"

class ZvPTXMLHandler : public ZvXMLHandler {
 public:
  ZvPTXMLHandler() = default;
  ~ZvPTXMLHandler() override;

  // Building.
  HRESULT AddNamedElement(IXMLDOMNode* pParent, const WCHAR* pszElemNs, const WCHAR* pszElemLocal,
                          const WCHAR* pszNameNs, const WCHAR* pszNameLocal, const WCHAR* pszAttrNs,
                          const WCHAR* pszAttrName, IXMLDOMElement** ppOut);
  // The same made through the DOM, declaring on the root what the scope
  // lacks (what AddNamedElement falls back to).
  HRESULT AddNamedElementByDom(IXMLDOMNode* pParent, const WCHAR* pszElemNs, const WCHAR* pszElemLocal,
                               const WCHAR* pszNameNs, const WCHAR* pszNameLocal, const WCHAR* pszAttrNs,
                               const WCHAR* pszAttrName, IXMLDOMElement** ppOut);
  HRESULT AddFeature(IXMLDOMNode* pParent, const WCHAR* pszNs, const WCHAR* pszLocal, IXMLDOMElement** ppOut);
  HRESULT AddOption(IXMLDOMNode* pParent, const WCHAR* pszNs, const WCHAR* pszLocal, IXMLDOMElement** ppOut);
  HRESULT AppendScoredProperty(IXMLDOMNode* pParent, const WCHAR* pszNs, const WCHAR* pszLocal,
                               IXMLDOMElement** ppOut);
  HRESULT AppendProperty(IXMLDOMNode* pParent, const WCHAR* pszNs, const WCHAR* pszLocal, IXMLDOMElement** ppOut);
  HRESULT AddParameterRef(IXMLDOMNode* pParent, const WCHAR* pszNs, const WCHAR* pszLocal);
  HRESULT AppendParameterInit(IXMLDOMNode* pParent, const WCHAR* pszNs, const WCHAR* pszLocal,
                              IXMLDOMElement** ppOut);
  HRESULT AddValue(IXMLDOMNode* pParent, const WCHAR* pszTypeNs, const WCHAR* pszTypeLocal, const WCHAR* pszText);
  // The same made through the DOM (what AddValue falls back to).
  HRESULT AddValueByDom(IXMLDOMNode* pParent, const WCHAR* pszTypeNs, const WCHAR* pszTypeLocal,
                        const WCHAR* pszText);
  HRESULT ReplaceFeature(IXMLDOMNode* pParent, const WCHAR* pszNs, const WCHAR* pszLocal, const WCHAR* pszOptNs,
                         const WCHAR* pszOptLocal, IXMLDOMElement** ppOut);
  HRESULT AddScoredProperty(IXMLDOMNode* pParent, const WCHAR* pszNs, const WCHAR* pszLocal, const WCHAR* pszTypeNs,
                            const WCHAR* pszTypeLocal, const WCHAR* pszText);
  HRESULT AddScoredParameterRef(IXMLDOMNode* pParent, const WCHAR* pszNs, const WCHAR* pszPropLocal,
                                const WCHAR* pszParamLocal);
  HRESULT SetProperty(IXMLDOMNode* pParent, const WCHAR* pszNs, const WCHAR* pszLocal, const WCHAR* pszTypeNs,
                      const WCHAR* pszTypeLocal, const WCHAR* pszText, IXMLDOMElement** ppOut);
  HRESULT SetParameterInit(const WCHAR* pszNs, const WCHAR* pszLocal, const WCHAR* pszTypeNs,
                           const WCHAR* pszTypeLocal, const WCHAR* pszText);
  HRESULT AddParameterDef(IXMLDOMNode* pParent, const WCHAR* pszNs, const WCHAR* pszLocal, const WCHAR* pszDataType,
                          const WCHAR* pszDefault, const WCHAR* pszMax, const WCHAR* pszMin, const WCHAR* pszMultiple,
                          const WCHAR* pszMaxLength, const WCHAR* pszMinLength, const WCHAR* pszMandatory,
                          const WCHAR* pszUnitType);
  HRESULT RemoveProperties(IXMLDOMNode* pParent);
  HRESULT SetSelectionNamespaces(BSTR bstrFramework, BSTR bstrKeywords, BSTR bstrPrivate);
  // Copies the source node's element tree (at most kMaxDepth levels) under
  // the target parent.
  static HRESULT CopyTree(ZvPTXMLHandler* pSource, ZvPTXMLHandler* pTarget, IXMLDOMNode* pSourceNode,
                          IXMLDOMNode* pTargetParent, IXMLDOMElement** ppOut);
  // The same without the top element's Property children.
  static HRESULT CopyTreeWithoutProperties(ZvPTXMLHandler* pSource, ZvPTXMLHandler* pTarget, IXMLDOMNode* pSourceNode,
                                           IXMLDOMNode* pTargetParent, IXMLDOMElement** ppOut);
  // The same copy made element by element through the DOM (what CopyTree
  // falls back to when the documents' scopes don't already bind every name).
  static HRESULT CopyTreeByDom(ZvPTXMLHandler* pSource, ZvPTXMLHandler* pTarget, IXMLDOMElement* pElement,
                               IXMLDOMNode* pTargetParent, IXMLDOMElement** ppOut);

  // Reading and searching.
  HRESULT FindFeature(IXMLDOMNode* pParent, const WCHAR* pszNs, const WCHAR* pszLocal, IXMLDOMElement** ppOut);
  HRESULT FindScoredProperty(IXMLDOMNode* pParent, const WCHAR* pszNs, const WCHAR* pszLocal,
                             IXMLDOMElement** ppOut);
  HRESULT FindProperty(IXMLDOMNode* pParent, const WCHAR* pszNs, const WCHAR* pszLocal, IXMLDOMElement** ppOut);
  HRESULT FindParameterInit(IXMLDOMNode* pParent, const WCHAR* pszNs, const WCHAR* pszLocal,
                            IXMLDOMElement** ppOut);
  HRESULT FindParameterDef(IXMLDOMNode* pParent, const WCHAR* pszNs, const WCHAR* pszLocal, IXMLDOMElement** ppOut);
  HRESULT GetOption(IXMLDOMNode* pParent, IXMLDOMElement** ppOut, LONG index);
  HRESULT GetValueElement(IXMLDOMNode* pElement, IXMLDOMElement** ppOut);
  HRESULT GetParameterRef(IXMLDOMNode* pElement, IXMLDOMElement** ppOut);
  HRESULT GetValueText(IXMLDOMNode* pElement, WCHAR* pBuffer, size_t cchBuffer);
  HRESULT GetMaxValue(IXMLDOMNode* pElement, uint32_t* pValue);
  HRESULT GetMinValue(IXMLDOMNode* pElement, uint32_t* pValue);
  HRESULT ClampToParameterDef(const WCHAR* pszNs, const WCHAR* pszLocal, uint32_t* pValue);
  HRESULT FindOptionByScoredValue(IXMLDOMNode* pParent, const WCHAR* pszNs, const WCHAR* pszLocal, LONG number,
                                  IXMLDOMElement** ppOut);
  HRESULT FindOptionByNameAndScoredText(IXMLDOMNode* pParent, const WCHAR* pszNs, const WCHAR* pszLocal,
                                        const WCHAR* pszText, IXMLDOMElement** ppOption);

  static int GetElementKind(BSTR bstrLocal);
  // The kind of an element by its local name (get_baseName's answer), as
  // GetElementKind gives it; read in place where the DOM allows. A failure
  // to read the name is returned with *pKind left as kKindOther.
  static HRESULT GetElementKindOf(IXMLDOMNode* pElement, int* pKind);
  static int CheckChildKind(int parentKind, int childKind);

 private:
  HRESULT GetBound(IXMLDOMNode* pElement, const char16_t* pszProperty, uint32_t* pValue);
  // The document's prefix for the namespace, declared (preferring the
  // fallback) when it has none.
  HRESULT TextPrefix(pt::Ns role, BSTR* pPrefix);
  static HRESULT CopyElement(ZvPTXMLHandler* pSource, ZvPTXMLHandler* pTarget, IXMLDOMElement* pElement,
                             IXMLDOMNode* pTargetParent, IXMLDOMElement** ppOut, int depth);
  static HRESULT CopyTreeWith(ZvPTXMLHandler* pSource, ZvPTXMLHandler* pTarget, IXMLDOMNode* pSourceNode,
                              IXMLDOMNode* pTargetParent, IXMLDOMElement** ppOut, bool bDropProperties);
};
