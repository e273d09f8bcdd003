#include "textio/text_layer.h"

#include "platform/files.h"
#include "platform/io_error.h"
#include "platform/signals.h"
#include "textio/file_device.h"
#include "textio/text_stream.h"

namespace textio {

void StartTextLayer() noexcept {
  platform::EnsureStandardHandles();
  StoreIoError(platform::IoError::None);
  BindFile(StandardInput, "");
  OpenRead(StandardInput);
  BindFile(StandardOutput, "");
  OpenWrite(StandardOutput);
  platform::TakeOverSignals();
}

}  // namespace textio
