// Bringing a copy of a document of the platform's DOM back to its source.
#pragma once

#include "platform/xml.h"

namespace zv::xml {

// Makes pCopy (a document made by cloning pSource, then changed) equal to
// pSource again, node for node, so that it reads and saves as a new clone
// would: the subtrees of the root's children that differ from the source's
// are replaced with copies of the source's, the others stay as they are;
// nodes taken out of the copy before are freed, and the copy takes the
// source's settings (selection namespaces and the other properties).
//
// S_OK when the copy equals the source. S_FALSE when it cannot be brought
// back in place: someone holds more than the caller's one reference to the
// copy (a node, a list or another reference to the document), the two
// differ outside the root's children (declaration, top-level nodes, the
// root's name, attributes or declarations), or a node differs in a way a
// copy in place cannot mend (deeper than 256 levels, an entity reference,
// a namespace the copy's scope does not bind). After S_FALSE the copy may
// be partly mended and is to be dropped. E_NOINTERFACE for documents of
// another library, E_INVALIDARG for null or equal arguments, E_OUTOFMEMORY.
HRESULT RestoreCopy(IXMLDOMDocument2* pCopy, IXMLDOMDocument2* pSource);

}  // namespace zv::xml
