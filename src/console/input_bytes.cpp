#include "console/input_bytes.h"

#include "platform/signals.h"
#include "platform/terminal.h"
#include "textio/program_stop.h"

namespace console {

Fill FillInput(InputBytes& input, int timeoutMs, void (*onResize)() noexcept) noexcept {
  while (input.Empty()) {
    if (input.Ended) return Fill::Ended;
    textio::ActOnBreak();
    if (platform::ResizePending()) {
      if (onResize != nullptr) {
        onResize();
      } else {
        platform::ClearResize();  // no screen to fit
      }
    }
    const platform::Wait wait = platform::WaitForInput(timeoutMs);
    if (wait == platform::Wait::Timeout) return Fill::Timeout;
    if (wait == platform::Wait::Interrupted) continue;
    const platform::Transfer read = platform::ReadInput(input.Bytes);
    // A break that came with the bytes or the end is acted on before them.
    textio::ActOnBreak();
    if (read.Broken) continue;
    if (read.Count == 0) {
      input.Ended = true;
      input.Error = read.Error;
      return Fill::Ended;
    }
    input.Position = 0;
    input.End = read.Count;
  }
  return Fill::Ready;
}

}  // namespace console
