// The settings record is a formula: loading evaluates it, then copies the registers A..W into
// ProgramState, each rounded to the nearest integer and only when it fits a 16-bit field.
#include <gtest/gtest.h>

#include "headless_app.h"
#include "scratch_dir.h"
#include "settings_text.h"
#include "workfile/working_file.h"

namespace formulon::workfile {
namespace {

using formulon::testing::DefaultSettings;
using formulon::testing::HeadlessApp;
using formulon::testing::ScratchDir;
using formulon::testing::settingsWith;

ProgramState loadSettings(const std::string& firstRecord) {
  ScratchDir scratch;
  scratch.write("TALLY.FML", firstRecord + "\r\nline\r\n");
  HeadlessApp test;
  std::optional<platform::ByteFile> file =
      platform::ByteFile::openForUpdate(scratch.path("TALLY.FML"));
  loadWorkingFile(test.app, std::move(file));
  EXPECT_EQ(test.app.sheet.line(0), "line") << firstRecord;
  return test.app.state;
}

TEST(SettingsRecord, DefaultsComeBackAsWritten) {
  const ProgramState state = loadSettings(DefaultSettings);
  // Turning the state back into a record compares the fields in one step; the checks below look at
  // single fields under their own names.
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
  // backColor follows T, the value of palette[13]: 4 here, 1 in the defaults.
  EXPECT_EQ(state.backColor, 4);
}

struct ValueCase {
  const char* name;
  std::string record;
  int currentLine, sheetWidth, viewSpan, palette1;
};

// Apart from the truncated record, each case changes one value of the default record. B=99999
// exceeds 32767, so currentLine stays 0, while F=30000 fits and is kept. viewSpan is not in the
// record but follows from the width: 12 for F=0 and F=22, 16 for F=58.
TEST(SettingsRecord, ValuesAreUsedAsTheyComeWhenTheyFit) {
  const ValueCase cases[] = {
      {"WidthZeroIsNarrow", settingsWith("F=0"), 0, 0, 12, 57},
      {"Width22IsCompact", settingsWith("F=22"), 0, 22, 12, 57},
      {"Width30000IsKept", settingsWith("F=30000"), 0, 30000, 16, 57},
      {"LineBeyond16BitsKeepsTheStartValue", settingsWith("B=99999"), 0, 58, 16, 57},
      {"LineOf30000IsKept", settingsWith("B=30000"), 30000, 58, 16, 57},
      {"HalfRoundsToEvenDown", settingsWith("B=2.5"), 2, 58, 16, 57},
      {"HalfRoundsToEvenUp", settingsWith("B=3.5"), 4, 58, 16, 57},
      {"PaletteBeyond63IsKept", settingsWith("H=200"), 0, 58, 16, 200},
      {"NegativePaletteIsKept", settingsWith("H=-300"), 0, 58, 16, -300},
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

// Another letter, lower case or a leading space is enough to refuse the record. B=5 and F=30
// differ from the defaults, so a record applied by mistake would show.
TEST(SettingsRecord, OnlyAFirstRecordBeginningWithZqaCounts) {
  for (const std::string first : {"ZQB=1 B=5 F=30", "zqa=1 B=5 F=30", " ZQA=1 B=5 F=30"}) {
    const ProgramState state = loadSettings(first);
    EXPECT_EQ(settingsRecord(state), DefaultSettings) << first;
  }
}

}  // namespace
}  // namespace formulon::workfile
