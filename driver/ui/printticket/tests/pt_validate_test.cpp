// Pruning of tickets against a capabilities document: what the capabilities
// cannot describe leaves the ticket with its subtree.
#include <gtest/gtest.h>

#include <string>

#include "pt_provider.h"
#include "pt_test_support.h"
#include "pt_xml_handler.h"

using namespace pttest;

namespace {

// Builds a ticket and a small capabilities document from text, prunes the ticket against the
// capabilities and compares what is left between the root's tags with the expected markup. Both
// documents declare the same namespaces in kNs, and the capabilities hold one Feature with one
// Option. Pruned starts from body text, while Prune takes parsed documents and so also serves a
// ticket built node by node. The fixture keeps COM started around each test.
const std::string kNs = "xmlns:psf='" + zv::Utf16ToUtf8(kPsf) + "' xmlns:psk='" + zv::Utf16ToUtf8(kPsk) +
                        "' xmlns:ns0000='" + zv::Utf16ToUtf8(kPriv) +
                        "' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                        "xmlns:xsd='http://www.w3.org/2001/XMLSchema'";
const std::string kCaps = "<psf:PrintCapabilities " + kNs +
                          " version='1'><psf:Feature name='psk:JobCollateAllDocuments'>"
                          "<psf:Option name='psk:Collated'/></psf:Feature></psf:PrintCapabilities>";

class PruneTest : public ::testing::Test {
 protected:
  // S_FALSE, COM already started on this thread, passes too, and like S_OK it needs its own
  // CoUninitialize.
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
  void TearDown() override { CoUninitialize(); }

  // The ticket body pruned against the capabilities, as text.
  std::string Pruned(const std::string& body) {
    ComPtr<IXMLDOMDocument2> ticket = Load("<psf:PrintTicket " + kNs + " version='1'>" + body + "</psf:PrintTicket>");
    ComPtr<IXMLDOMDocument2> caps = Load(kCaps);
    return Prune(ticket.Get(), caps.Get());
  }
  std::string Prune(IXMLDOMDocument2* ticket, IXMLDOMDocument2* caps) {
    // Both handlers work on raw document pointers. Attaching leaves a reference that is given back
    // below, after the root elements are released. The caller's ComPtrs keep the documents alive,
    // so the ticket can still be read after its Release.
    ZvPTXMLHandler t, c;
    EXPECT_EQ(t.SetDocument(ticket), S_OK);
    EXPECT_EQ(c.SetDocument(caps), S_OK);
    IZvPTProvider::PruneTicketNode(&t, &c, t.RootElement());
    t.ReleaseRootElement();
    c.ReleaseRootElement();
    ticket->Release();
    caps->Release();
    ComPtr<IXMLDOMElement> root;
    EXPECT_EQ(ticket->get_documentElement(&root), S_OK);
    std::string text = Xml(root.Get());
    // Only the body counts.
    const size_t open = text.find('>');
    // The first '>' ends the root's start tag, since the namespace names contain none, and the
    // last end tag closes the body. A root without content is written as one empty tag with no end
    // tag, which gives an empty body.
    const size_t close = text.rfind("</psf:PrintTicket>");
    if (open == std::string::npos) return text;
    if (close == std::string::npos || close < open) return "";
    return text.substr(open + 1, close - open - 1);
  }
};

TEST_F(PruneTest, WhatTheCapabilitiesCannotDescribeGoes) {
  const std::string kept =
      "<psf:Feature name='psk:JobCollateAllDocuments'><psf:Option name='psk:Collated'>"
      "<psf:ScoredProperty name='psk:X'><psf:Value xsi:type='xsd:integer'>1</psf:Value></psf:ScoredProperty>"
      "</psf:Option></psf:Feature>";
  // Neither this name nor psk:X above is listed in kCaps, yet both must stay. What counts is
  // whether the capabilities declare the namespace, not whether they list the name. The Option
  // without a name stays as well.
  const std::string foreignKept = "<psf:Feature name='ns0000:NotInTheCapabilities'><psf:Option/></psf:Feature>";
  const std::string param =
      "<psf:ParameterInit name='ns0000:P'><psf:Value xsi:type='xsd:string'>v</psf:Value></psf:ParameterInit>";
  struct Case {
    const char* name;
    std::string body, expected;
  };
  // Two offending siblings in a row check that removing one node does not make the walk skip the
  // next. An element that loses its last child is written as an empty tag, hence the expected
  // Feature psk:B without an end tag.
  const Case cases[] = {
      {"known elements stay", kept + param, kept + param},
      {"a Feature of a declared namespace the capabilities do not list stays", foreignKept, foreignKept},
      {"an element of an unknown namespace goes with its subtree",
       "<o:Thing xmlns:o='urn:other'><psf:Feature name='psk:A'/></o:Thing>" + kept, kept},
      {"a Value directly under the PrintTicket", "<psf:Value>3</psf:Value>" + param, param},
      {"two offending siblings in a row", "<psf:Value>1</psf:Value><psf:Option name='psk:A'/>" + kept, kept},
      {"a name in a namespace the capabilities do not use",
       "<psf:Feature xmlns:o='urn:other' name='o:Staple'><psf:Option name='psk:A'/></psf:Feature>" + param, param},
      {"an option named in an unknown namespace",
       "<psf:Feature name='psk:B'><psf:Option xmlns:o='urn:other' name='o:A'/></psf:Feature>",
       "<psf:Feature name=\"psk:B\"/>"},
      {"a ParameterDef anywhere", "<psf:ParameterDef name='ns0000:P'/>" + param, param},
      {"a Value under an Option",
       "<psf:Feature name='psk:B'><psf:Option name='psk:A'><psf:Value>1</psf:Value></psf:Option></psf:Feature>",
       "<psf:Feature name=\"psk:B\"><psf:Option name=\"psk:A\"/></psf:Feature>"},
  };
  // The cases are typed with single quotes but the document is serialised with double ones. Plain
  // replacement works because no case has an apostrophe in its text.
  auto canon = [](std::string s) {
    for (char& ch : s)
      if (ch == '\'') ch = '"';
    return s;
  };
  for (const Case& c : cases) EXPECT_EQ(Pruned(c.body), canon(c.expected)) << c.name;
}

TEST_F(PruneTest, ElementsDeeperThanTheLimitGoWithoutRecursion) {
  // A ticket built in memory may nest any depth: Features 40 deep.
  ComPtr<IXMLDOMDocument2> ticket = Load("<psf:PrintTicket " + kNs + "/>");
  ComPtr<IXMLDOMElement> root;
  ASSERT_EQ(ticket->get_documentElement(&root), S_OK);
  ComPtr<IXMLDOMNode> parent(root.Get());
  for (int i = 0; i < 40; ++i) {
    ComPtr<IXMLDOMNode> node, added;
    ASSERT_EQ(ticket->createNode(zv::com::Variant::Int(NODE_ELEMENT), Bstr(u"psf:Feature"), Bstr(kPsf), &node),
              S_OK);
    ASSERT_EQ(parent->appendChild(node.Get(), &added), S_OK);
    // Each new Feature becomes the parent of the next, so the 40 stand at levels 2 to 41.
    parent = added;
  }
  ComPtr<IXMLDOMDocument2> caps = Load(kCaps);
  const std::string body = Prune(ticket.Get(), caps.Get());
  // The root is level 1: Features at levels 2 to 32 stay.
  size_t features = 0;
  // End tags start with "</" and are not matched, so each Feature is counted once. Levels 33 to 41
  // must be gone, which leaves 40 - 9 = 31.
  for (size_t at = body.find("<psf:Feature"); at != std::string::npos; at = body.find("<psf:Feature", at + 1))
    ++features;
  EXPECT_EQ(features, 31u);
}

}  // namespace
