// The program's options, asked of the real binary with no display to open a window on.
#include "sandbox/command_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "ballpit/version.h"
#include "process.h"

namespace {

using namespace std::chrono_literals;

// One run of the program: the arguments after its name, and the exit status and the two outputs it
// must give. Both outputs are compared whole, so an empty string means that nothing may be printed
// there.
struct Case {
  std::vector<std::string> arguments;
  std::string status;
  std::string out;
  std::string err;
};

// GoogleTest prints a failing case through this, as the command line it stands for.
std::ostream& operator<<(std::ostream& out, const Case& c) {
  out << "ballpit";
  for (const std::string& argument : c.arguments) out << ' ' << argument;
  return out;
}

class ProgramOptions : public testing::TestWithParam<Case> {};

TEST_P(ProgramOptions, AnswerWithoutADisplay) {
  const Case& c = GetParam();
  std::vector<std::string> argv{BALLPIT_EXECUTABLE};
  argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
  testsupport::Process program(argv, testsupport::environmentWithDisplay(""));
  ASSERT_TRUE(program.started());
  // The exit is awaited before the outputs are read, so that they are compared once the run is
  // over.
  EXPECT_EQ(program.waitForExit(20s), c.status);
  EXPECT_EQ(program.standardOutput(), c.out);
  EXPECT_EQ(program.standardError(), c.err);
}

// Taken from the function itself, so a reworded usage text needs no change in the cases below.
const std::string USAGE(usageText());

// A refusal names the first offending argument: `-x --help` complains of `-x` and never answers
// the help. A known option after another is refused too, and an empty argument still counts as
// one.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramOptions,
    testing::Values(
        Case{{"--version"}, "exit status 0", "ballpit " BALLPIT_VERSION "\n", ""},
        Case{{"--help"}, "exit status 0", USAGE, ""},
        Case{{"-h"}, "exit status 0", USAGE, ""},
        Case{{"--bogus"}, "exit status 2", "", "ballpit: unknown option '--bogus'\n" + USAGE},
        Case{{"-x", "--help"}, "exit status 2", "", "ballpit: unknown option '-x'\n" + USAGE},
        Case{{"--help", "--version"}, "exit status 2", "",
             "ballpit: unexpected argument '--version'\n" + USAGE},
        Case{{"--version", "circles"}, "exit status 2", "",
             "ballpit: unexpected argument 'circles'\n" + USAGE},
        Case{{""}, "exit status 2", "", "ballpit: unexpected argument ''\n" + USAGE},
        Case{{"circles"}, "exit status 2", "", "ballpit: unexpected argument 'circles'\n" + USAGE}));

TEST(Usage, NamesEveryControlAndOption) {
  for (const char* words : {"-h", "--help", "--version", "mouse button", "arrow key",
                            "Backspace", "Escape"}) {
    EXPECT_NE(USAGE.find(words), std::string::npos) << words;
  }
}

// An empty optional holds no exit status, which tells the caller to carry on.
TEST(CommandLine, WithoutArgumentsTheSandboxRunsAndNothingIsPrinted) {
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(handleCommandLine({}, out, err), std::nullopt);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), "");
}

}  // namespace
