#pragma once

// The start of the text layer, first thing in the run.
namespace textio {

// Clears the pending error, opens StandardInput and StandardOutput on the
// process's standard handles, and takes over the system's break (which
// ends the run with exit code 255) and broken pipes (a write error instead
// of a signal).
void StartTextLayer() noexcept;

}  // namespace textio
