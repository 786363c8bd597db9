// How every benchmark main starts and ends: the benchmark library takes its flags, a main
// whose benchmarks need a window gets its X server, and the benchmarks the flags select run.
#pragma once

#include <errno.h>

#include <cstdio>
#include <memory>

namespace bench {

/// Hands the command line to the benchmark library, which takes its own flags out of it.
/// False, after the library has named a flag it does not know, when the main should return 1.
bool startBenchmarks(int& argc, char** argv);

/// startBenchmarks, then the X server that the main's benchmarks use: a PrivateXServer (the
/// DISPLAY in use, or an Xvfb of its own), or a testsupport::XServer where a benchmark wants
/// a server of its own whatever DISPLAY says. Started after the flags, so that --help starts
/// nothing. Null, after saying why, when either fails; the server lives as long as the pointer.
template <typename Server>
std::unique_ptr<Server> startBenchmarksWithX(int& argc, char** argv) {
  if (!startBenchmarks(argc, argv)) return nullptr;
  auto server = std::make_unique<Server>();
  if (!server->ready()) {
    // glibc's basename of argv[0]: the benchmark's own name.
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, server->error().c_str());
    return nullptr;
  }
  return server;
}

/// Runs the benchmarks that the flags select, then shuts the library down.
void runBenchmarks();

}  // namespace bench
