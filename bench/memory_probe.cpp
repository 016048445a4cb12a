/*
 * Runs the memory program as a child process and turns the line it prints into two figures. The
 * child's standard output is a pipe, read to its end before the child is waited for.
 */
#include "bench/memory_probe.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

extern char** environ;

namespace bench {

std::optional<MemoryFigures> ProbeMemory(const std::string& library, const std::string& folder,
                                         const std::string& file, std::string& failure) {
  // Spawned without a shell: the folder comes from the environment.
  const char* program = VOZAZ_BENCH_MEMORY_PROGRAM;
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    failure = std::strerror(errno);
    return std::nullopt;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  char* argv[] = {const_cast<char*>(program), const_cast<char*>(library.c_str()),
                  const_cast<char*>(folder.c_str()), const_cast<char*>(file.c_str()), nullptr};
  pid_t child;
  int spawned = posix_spawn(&child, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its copy of the write end, or the read loop would never see the end of
  // the output.
  close(pipeEnds[1]);
  if (spawned != 0) {
    close(pipeEnds[0]);
    // posix_spawn returns the error number itself, so errno is not consulted.
    failure = std::string(program) + ": " + std::strerror(spawned);
    return std::nullopt;
  }
  std::string output;
  char buffer[256];
  // Draining the pipe before waitpid keeps the child from blocking on a full pipe; a read
  // interrupted by a signal is retried.
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
    if (n > 0) output.append(buffer, static_cast<size_t>(n));
    else if (errno != EINTR) break;
  }
  close(pipeEnds[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  MemoryFigures figures;
  // The figures count only after a normal exit with status 0 and when both numbers were read.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      std::sscanf(output.c_str(), "peak=%lld heap=%lld", &figures.peak, &figures.heap) != 2) {
    failure = "bench_memory " + library + " " + file + " failed";
    return std::nullopt;
  }
  return figures;
}

}  // namespace bench
