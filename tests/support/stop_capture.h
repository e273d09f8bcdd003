#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "support/memory_device.h"
#include "support/temp_dir.h"
#include "textio/program_stop.h"
#include "textio/text_layer.h"

// For death tests of the stop: inside the dying statement, standard output
// goes to a file that the test reads afterwards.
struct StopTest : testing::Test, ClearPendingError {
  TempDir Dir;
  void SendOutputToFile() const {
    const int file = ::open(Dir.File("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(file, 1);
    textio::StartTextLayer();
  }
};
