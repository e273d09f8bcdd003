// Runs one command and prints its wall time in seconds, its own peak
// resident memory in kilobytes and its processor time (user and system) in
// seconds. Started from a small static program, the
// command's peak is its own: a child of a large process (a Python script)
// would count the parent's pages it was forked with.
//
//   measure_run INPUT OUTPUT COMMAND [ARG...]
//
// INPUT becomes the command's standard input and OUTPUT its standard output
// (/dev/null for none). Exits with the command's exit code.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: measure_run INPUT OUTPUT COMMAND [ARG...]\n");
    return 2;
  }
  timespec started{};
  clock_gettime(CLOCK_MONOTONIC, &started);
  const pid_t child = fork();
  if (child == 0) {
    const int input = open(argv[1], O_RDONLY);
    const int output = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (input < 0 || output < 0 || dup2(input, 0) < 0 || dup2(output, 1) < 0) _exit(126);
    execvp(argv[3], argv + 3);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) < 0) return 125;
  timespec ended{};
  clock_gettime(CLOCK_MONOTONIC, &ended);
  const double seconds = static_cast<double>(ended.tv_sec - started.tv_sec) +
                         static_cast<double>(ended.tv_nsec - started.tv_nsec) / 1e9;
  const double processor =
      static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  std::printf("%.6f %ld %.6f\n", seconds, usage.ru_maxrss, processor);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
