/*
 * Lets the command line answer first; only without an answer does the run start.
 */
#include <optional>
#include <span>

#include "flow/command_line.h"
#include "flow/run_program.h"

int main(int argc, char** argv) {
  if (const std::optional<int> answered =
          flow::AnswerCommandLine({argv, static_cast<std::size_t>(argc)})) {
    return *answered;
  }
  flow::RunProgram();
}
