// The capabilities summary of `zvhost printticket --capabilities --summary`.
#include <gtest/gtest.h>

#include <string>

#include "printticket_command.h"

namespace {

// Feeds a handmade document straight to CapabilitiesSummary, so it needs no printer or state
// folder.
TEST(PrintTicketSummary, OneLinePerFeatureAndParameter) {
  // The options differ in their constrained attribute: psk:None must leave the name bare, while
  // psk:DeviceSettings must show as [DeviceSettings]. The two parameters cover both kinds of
  // limit, MinValue to MaxValue for the integer and MinLength to MaxLength for the string.
  const std::string caps =
      "<psf:PrintCapabilities xmlns:psf='http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework' "
      "xmlns:psk='http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords' "
      "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xmlns:xsd='http://www.w3.org/2001/XMLSchema' "
      "xmlns:ns0000='urn:driver'>"
      "<psf:Feature name='psk:PageInputBin'>"
      "<psf:Option name='psk:Manual' constrained='psk:None'/>"
      "<psf:Option name='ns0000:Cassette2' constrained='psk:DeviceSettings'/>"
      "<psf:Feature name='ns0000:Inner'><psf:Option name='psk:On'/></psf:Feature>"
      "</psf:Feature>"
      "<psf:ParameterDef name='psk:PageMediaSizeMediaSizeWidth'>"
      "<psf:Property name='psf:DataType'><psf:Value xsi:type='xsd:QName'>xsd:integer</psf:Value></psf:Property>"
      "<psf:Property name='psf:DefaultValue'><psf:Value xsi:type='xsd:integer'>210000</psf:Value></psf:Property>"
      "<psf:Property name='psf:MaxValue'><psf:Value xsi:type='xsd:integer'>297000</psf:Value></psf:Property>"
      "<psf:Property name='psf:MinValue'><psf:Value xsi:type='xsd:integer'>90000</psf:Value></psf:Property>"
      "<psf:Property name='psf:UnitType'><psf:Value xsi:type='xsd:string'>microns</psf:Value></psf:Property>"
      "</psf:ParameterDef>"
      "<psf:ParameterDef name='ns0000:Name'>"
      "<psf:Property name='psf:DataType'><psf:Value xsi:type='xsd:QName'>xsd:string</psf:Value></psf:Property>"
      "<psf:Property name='psf:DefaultValue'><psf:Value xsi:type='xsd:string'>x</psf:Value></psf:Property>"
      "<psf:Property name='psf:MaxLength'><psf:Value xsi:type='xsd:integer'>80</psf:Value></psf:Property>"
      "<psf:Property name='psf:MinLength'><psf:Value xsi:type='xsd:integer'>1</psf:Value></psf:Property>"
      "</psf:ParameterDef>"
      "</psf:PrintCapabilities>";
  // The nested feature gets its own line after its parent's, with the path joined by a slash, and
  // its psk:On stays out of the parent's options. The range reads 90000..297000 although the
  // maximum comes first in the XML.
  EXPECT_EQ(zvhost::CapabilitiesSummary(caps),
            "Feature psk:PageInputBin: psk:Manual, ns0000:Cassette2 [DeviceSettings]\n"
            "Feature psk:PageInputBin/ns0000:Inner: psk:On\n"
            "ParameterDef psk:PageMediaSizeMediaSizeWidth: integer 90000..297000 microns, default \"210000\"\n"
            "ParameterDef ns0000:Name: string length 1..80, default \"x\"\n");
  // A root without features or parameters gives an empty summary.
  EXPECT_EQ(zvhost::CapabilitiesSummary("<psf:PrintTicket xmlns:psf='x'/>"), "");
  // Text that does not parse gives the same empty string, so the result alone does not tell the
  // two apart.
  EXPECT_EQ(zvhost::CapabilitiesSummary("not xml"), "");
}

}  // namespace
