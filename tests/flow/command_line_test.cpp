#include "flow/command_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

// What the command line answers: the exit code, or none when the run goes
// on, and what it wrote to standard output and standard error, which are
// files of the test's for the call.
struct Answer {
  std::optional<int> Code;
  std::string Out;
  std::string Err;
};

Answer AnswerTo(std::vector<std::string> arguments) {
  const TempDir dir;
  const int savedOut = ::dup(1);
  const int savedErr = ::dup(2);
  ::dup2(::open(dir.File("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
  ::dup2(::open(dir.File("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
  arguments.insert(arguments.begin(), "telefonszamla");
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  const std::optional<int> code = flow::AnswerCommandLine(argv);
  ::dup2(savedOut, 1);
  ::dup2(savedErr, 2);
  ::close(savedOut);
  ::close(savedErr);
  return {code, dir.Read("out"), dir.Read("err")};
}

constexpr const char* TryHelp = "Try 'telefonszamla --help' for more information.\n";

TEST(CommandLineTest, AnswersAndExitCodes) {
  ::setenv("LC_ALL", "C", 1);  // the English texts
  struct Case {
    std::vector<std::string> Arguments;
    std::optional<int> Code;
    std::string OutStart;  // what standard output begins with
    std::string Err;
  };
  const Case cases[] = {
      {{}, std::nullopt, "", ""},
      {{"hivasok.txt", "-"}, std::nullopt, "", ""},  // no options: the run goes on
      {{"--", "-x"}, std::nullopt, "", ""},          // after --, nothing is an option
      {{"--help"}, 0, "Usage: telefonszamla [OPTION]\n", ""},
      {{"-h"}, 0, "Usage: telefonszamla [OPTION]\n", ""},
      {{"--version"}, 0, "telefonszamla ", ""},
      {{"-V"}, 0, "telefonszamla ", ""},
      {{"-Vh"}, 0, "Usage: ", ""},  // help comes first, wherever it stands
      {{"--version", "x", "--help"}, 0, "Usage: ", ""},
      {{"-VV"}, 0, "telefonszamla ", ""},
      {{"--hlep"}, 2, "", std::string("telefonszamla: unrecognized option '--hlep'\n") + TryHelp},
      {{"-xyz"}, 2, "", std::string("telefonszamla: invalid option -- 'x'\n") + TryHelp},
      {{"-h", "-q"}, 2, "", std::string("telefonszamla: invalid option -- 'q'\n") + TryHelp},
      {{"--\x1b]0;t\x07"},
       2,
       "",
       std::string("telefonszamla: unrecognized option '--\\x1B]0;t\\x07'\n") + TryHelp},
  };
  for (const Case& c : cases) {
    const Answer answer = AnswerTo(c.Arguments);
    const std::string name = testing::PrintToString(c.Arguments);
    EXPECT_EQ(answer.Code, c.Code) << name;
    EXPECT_TRUE(answer.Out.starts_with(c.OutStart)) << name << ": " << answer.Out;
    if (c.OutStart.empty()) {
      EXPECT_EQ(answer.Out, "") << name;
    }
    EXPECT_EQ(answer.Err, c.Err) << name;
  }
}

TEST(CommandLineTest, AnAnswerThatCannotBeWrittenIsExitCode1) {
  ::setenv("LC_ALL", "C", 1);
  const int saved = ::dup(1);
  ::dup2(::open("/dev/full", O_WRONLY), 1);
  std::string program = "telefonszamla";
  std::string help = "--help";
  std::vector<char*> argv = {program.data(), help.data()};
  const std::optional<int> code = flow::AnswerCommandLine(argv);
  ::dup2(saved, 1);
  ::close(saved);
  EXPECT_EQ(code, 1);
}

}  // namespace
