// The settings record is a formula: loading evaluates it, then copies the registers A..W into
// ProgramState, each rounded to the nearest integer and only when it fits a 16-bit field.
#include <gtest/gtest.h>

#include "scratch_dir.h"
#include "test_app.h"
#include "workfile/working_file.h"

namespace formulon::workfile {
namespace {

using formulon::testing::ScratchDir;
using formulon::testing::TestApp;

const std::string DefaultSettings =
    "ZQA=0 B=0 C=0 D=0 E=0 F=58 G=0 H=57 I=2 J=59 K=4 L=5 M=6 N=63 O=-1 P=0 Q=-1 R=59 S=-1 T=1 "
    "U=62 V=55 W=0";

// The default record with one value changed, as "B=99999".
std::string withValue(const std::string& change) {
  std::string record = DefaultSettings;
  const std::size_t at = record.find(" " + change.substr(0, 2));
  const std::size_t start = at + 3;
  const std::size_t end = std::min(record.find(' ', start), record.size());
  return record.replace(start, end - start, change.substr(2));
}

ProgramState loadSettings(const std::string& firstRecord) {
  ScratchDir scratch;
  scratch.write("TALLY.FML", firstRecord + "\r\nline\r\n");
  TestApp test;
  std::optional<platform::ByteFile> file =
      platform::ByteFile::openForUpdate(scratch.path("TALLY.FML"));
  loadWorkingFile(test.app, file ? &*file : nullptr);
  EXPECT_EQ(test.app.sheet.lineText[0], "line") << firstRecord;
  return test.app.state;
}

TEST(SettingsRecord, DefaultsComeBackAsWritten) {
  const ProgramState state = loadSettings(DefaultSettings);
  EXPECT_EQ(settingsRecord(state), DefaultSettings);
  EXPECT_EQ(state.viewSpan, 16);
  EXPECT_EQ(state.backColor, 1);
  EXPECT_EQ(state.palette[8], -1);  // O=-1 gives back -1
}

TEST(SettingsRecord, EveryFieldTravels) {
  const std::string record =
      "ZQA=1 B=1234 C=1220 D=1 E=17 F=46 G=0 H=1 I=2 J=59 K=4 L=5 M=6 N=63 O=-1 P=0 Q=-1 R=59 "
      "S=-1 T=4 U=62 V=55 W=2";
  const ProgramState state = loadSettings(record);
  EXPECT_EQ(settingsRecord(state), record);
  EXPECT_EQ(state.backColor, 4);
}

struct ValueCase {
  const char* name;
  std::string record;
  int currentLine, sheetWidth, viewSpan, palette1;
};

TEST(SettingsRecord, ValuesAreUsedAsTheyComeWhenTheyFit) {
  const ValueCase cases[] = {
      {"WidthZeroIsNarrow", withValue("F=0"), 0, 0, 12, 57},
      {"Width22IsCompact", withValue("F=22"), 0, 22, 12, 57},
      {"Width30000IsKept", withValue("F=30000"), 0, 30000, 16, 57},
      {"LineBeyond16BitsKeepsTheStartValue", withValue("B=99999"), 0, 58, 16, 57},
      {"LineOf30000IsKept", withValue("B=30000"), 30000, 58, 16, 57},
      {"HalfRoundsToEvenDown", withValue("B=2.5"), 2, 58, 16, 57},
      {"HalfRoundsToEvenUp", withValue("B=3.5"), 4, 58, 16, 57},
      {"PaletteBeyond63IsKept", withValue("H=200"), 0, 58, 16, 200},
      {"NegativePaletteIsKept", withValue("H=-300"), 0, 58, 16, -300},
      // Letters the record does not name keep the registers' start value 0.
      {"TruncatedRecord", "ZQA=1 B=5", 5, 0, 12, 0},
  };
  for (const ValueCase& c : cases) {
    const ProgramState state = loadSettings(c.record);
    EXPECT_EQ(state.currentLine, c.currentLine) << c.name;
    EXPECT_EQ(state.sheetWidth, c.sheetWidth) << c.name;
    EXPECT_EQ(state.viewSpan, c.viewSpan) << c.name;
    EXPECT_EQ(state.palette[1], c.palette1) << c.name;
  }
}

TEST(SettingsRecord, OnlyAFirstRecordBeginningWithZqaCounts) {
  for (const std::string first : {"ZQB=1 B=5 F=30", "zqa=1 B=5 F=30", " ZQA=1 B=5 F=30"}) {
    const ProgramState state = loadSettings(first);
    EXPECT_EQ(settingsRecord(state), DefaultSettings) << first;
  }
}

}  // namespace
}  // namespace formulon::workfile
