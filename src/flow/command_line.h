#pragma once

#include <optional>
#include <span>

// The only options the program knows, --help and --version, answered on
// standard output before anything else happens. Any other argument is
// ignored: a run with none is the program's whole job.
namespace flow {

// The exit code when an option was answered (1 when its text could not be
// written); nothing when the run goes on.
std::optional<int> AnswerCommandLine(std::span<char* const> arguments) noexcept;

}  // namespace flow
