// Layout, quality and colour settings by name through `zvhost settings`, on
// a printer with the demo printer's driver and model: each is set, saved and
// read back by a later command; what the model or printer does not offer is
// refused with its code.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "host_run.h"

namespace {

using hosttest::Host;
using hosttest::Result;

TEST(ZvHostImagingSettings, SetSaveAndReadBackByName) {
  ASSERT_EQ(Host({"demo"}).code, 0);
  const std::string printer = "Imaging Names";
  ASSERT_EQ(Host({"add-printer", printer, "--port", "FILE:"}).code, 0);

  struct Case {
    const char* name;
    const char* value;
    const char* shown;  // after a save, as "name = shown"; null: refused
    const char* error;  // the code a refusal shows ("": none, the settings API recorded none)
  } cases[] = {
      {"scaling", "150", "150", nullptr},
      {"scaling", "19", nullptr, ""},
      {"booklet", "1", "1", nullptr},
      {"booklet", "5", nullptr, ""},
      {"quality", "1", "1,2,1,0", nullptr},  // the model's preset 1 is 600 dpi
      {"quality", "3,1,1,4", nullptr, "error 135,"},
      {"grayscale", "-20,30", "-20,30", nullptr},
      {"grayscale", "-101,0", nullptr, ""},
      {"true-type", "1", "1", nullptr},
      {"image-option", "3", "3", nullptr},
      {"thin-line", "2", "2", nullptr},  // the printer prints PostScript (PDL1)
      {"full-bleed", "1", nullptr, "error 13,"},  // scaling is 150 % (no poster block: no poster)
      {"color-mode", "3,2", "0,2", nullptr},
      {"color-mode", "1", nullptr, "error 4,"},
      {"color-correction", "2,1", "2,1", nullptr},
      {"color-adjustment", "2", "2", nullptr},
      {"text-as-black", "1", "1", nullptr},
      {"output-bin", "1", "1", nullptr},
      {"collate", "1,2,0", "1,2,0", nullptr},
      {"carbon-copies", "1,3,2,4,257,0,0,0,3,15,260", "1,3,2,4,257,0,0,0,3,15,260", nullptr},
      {"carbon-copies", "0,0", "0,3,2,4,257,0,0,0,3,15,260", nullptr},  // off keeps the sets
      {"carbon-copies", "1,1,5,1,1", "1,3,5,1,1,0,0,0,3,15,260", nullptr},
      {"covers", "1,1,2", "3,1,2", nullptr},  // the booklet (on above) has front and back covers
      {"covers", "7,1,2", "7,1,2", nullptr},
      {"inserts", "1,3,7,1,2", "1,3,7,1,2", nullptr},
      {"inserts", "0", "0", nullptr},
      {"chapters", "4,7", "4,7", nullptr},
      {"chapters", "0", "0", nullptr},
      {"separation", "0", "0", nullptr},
      {"separation", "7", nullptr, "error 8,"},
      {"binding-edge", "3", "3", nullptr},
      {"binding-edge", "5", nullptr, "error 4,"},
      {"staple", "1,1", nullptr, "error 14,"},
      {"staple", "0,1", "0,0", nullptr},
      {"job-name", "2", "2", nullptr},
      {"job-name", "3", nullptr, "error 8,"},
      {"memory", "2500", "2048", nullptr},
      {"installed-options", "2", "2", nullptr},  // the document finisher
      {"staple", "1,1", "1,1", nullptr},          // now moves to the finisher tray
      {"output-bin", "2", "2", nullptr},
      {"duplex", "3", "3", nullptr},
      {"duplex", "2", "2", nullptr},
      {"duplex", "4", nullptr, ""},
      {"duplex", "0", nullptr, ""},
      {"duplex", "1", "1", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.value);
    Result r = Host({"settings", printer, "set", c.name, c.value, "save"});
    if (!c.shown) {
      EXPECT_EQ(r.code, 1);
      EXPECT_NE(r.err.find(std::string(c.name) + " refused"), std::string::npos) << r.err;
      if (*c.error) {
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
      } else {
        EXPECT_EQ(r.err.find("(error"), std::string::npos) << r.err;
      }
      continue;
    }
    ASSERT_EQ(r.code, 0) << r.err;
    r = Host({"settings", printer, "get", c.name});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, std::string(c.name) + " = " + c.shown + "\n");
  }

  // Inserts take their record's numbers in order; chapters their pages.
  for (const char* bad : {"1,3", "2", "1,0,1,2"}) {
    Result bad_r = Host({"settings", printer, "set", "inserts", bad});
    EXPECT_EQ(bad_r.code, 1) << bad;
    EXPECT_NE(bad_r.err.find("FLAGS,PAGE...,FORM,VALUE"), std::string::npos) << bad_r.err;
  }
  Result chapters = Host({"settings", printer, "set", "chapters", "3,x"});
  EXPECT_EQ(chapters.code, 1);
  EXPECT_NE(chapters.err.find("up to 100 pages"), std::string::npos) << chapters.err;

  // Values of several slots must be numbers separated by commas.
  Result r = Host({"settings", printer, "set", "grayscale", "1,x"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("not a list of numbers"), std::string::npos) << r.err;

  // The listing shows every readable setting.
  r = Host({"settings", printer});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("booklet = 1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("color-correction = 2,1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("full-bleed = 0\n"), std::string::npos) << r.out;
}

}  // namespace
