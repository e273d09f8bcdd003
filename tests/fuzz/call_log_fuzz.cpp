// A whole call log of arbitrary bytes through the record loop: it must end
// with a record count and a minutes file of as many lines, or with one of
// the error numbers a log can cause, and never touch memory it does not own.
#include <fcntl.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "flow/call_log.h"
#include "flow/run_state.h"
#include "platform/io_error.h"
#include "textio/program_stop.h"

namespace {

sigjmp_buf Back;
int StopCode = 0;

void JumpBack(int code) {
  StopCode = code;
  siglongjmp(Back, 1);
}

// The runs' folder, in the temporary folder (TMPDIR), removed with what
// the runs left in it when the fuzzer ends. Each run works in it and
// comes back to the folder the fuzzer started in, where its corpus and
// artifacts may be named relative to it.
std::string Folder;
int StartFolder = -1;

void RemoveFolder() {
  for (const char* name : {"hivasok.txt", "percek.txt"}) {
    ::unlink((Folder + "/" + name).c_str());
  }
  ::rmdir(Folder.c_str());
}

void Prepare() {
  static bool done = false;
  if (done) return;
  done = true;
  const char* temporary = std::getenv("TMPDIR");
  std::string pattern =
      std::string(temporary != nullptr && *temporary != '\0' ? temporary : "/tmp") +
      "/telefonszamla-fuzz-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  Folder = pattern;
  StartFolder = ::open(".", O_RDONLY | O_DIRECTORY);
  if (StartFolder < 0) std::abort();
  std::atexit(RemoveFolder);
  const int null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, 1);  // the failure lines
  textio::SetProcessExit(JumpBack);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Prepare();
  if (::chdir(Folder.c_str()) != 0) std::abort();
  {
    std::FILE* log = std::fopen("hivasok.txt", "wb");
    std::fwrite(data, 1, size, log);
    std::fclose(log);
  }
  flow::RunState& run = flow::TheRunState();
  run.Figures = {};
  textio::StoreIoError(0);
  StopCode = 0;
  if (sigsetjmp(Back, 0) == 0) {
    flow::ProcessCallLog();
  } else {
    // The failure stop ended the loop; it closed the minutes file.
    if (StopCode != platform::IoError::InvalidInteger) std::abort();
    if (run.LogFile.Mode == textio::StreamMode::Reading) textio::CloseStream(run.LogFile);
    textio::StoreIoError(0);
  }
  std::ifstream minutes("percek.txt", std::ios::binary);
  const std::string written{std::istreambuf_iterator<char>(minutes), {}};
  std::size_t lines = 0;
  for (std::size_t at = written.find("\r\n"); at != std::string::npos;
       at = written.find("\r\n", at + 2)) {
    ++lines;
  }
  // Every record read before a failure is in the file, one line each.
  if (lines != run.Figures.Calls()) std::abort();
  if (::fchdir(StartFolder) != 0) std::abort();
  return 0;
}
