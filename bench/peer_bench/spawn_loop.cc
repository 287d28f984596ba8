// The least a process per test costs: `count` spawn-and-wait cycles of
// `program`, `parallel` at a time (each of `parallel` threads starts its
// share one after another).
//
// Run: peer_bench_spawn_loop COUNT PARALLEL PROGRAM
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/env.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: peer_bench_spawn_loop COUNT PARALLEL PROGRAM\n", stderr);
    return 2;
  }
  const std::size_t count = std::strtoull(argv[1], nullptr, 10);
  const std::size_t parallel = std::max<std::size_t>(1, std::strtoull(argv[2], nullptr, 10));
  const std::vector<std::string> command = {argv[3]};
  const platform::EnvList env = platform::env_snapshot();
  std::vector<std::thread> threads;
  std::atomic<bool> failed = false;
  for (std::size_t t = 0; t < parallel; ++t) {
    const std::size_t share = count / parallel + (t < count % parallel ? 1 : 0);
    threads.emplace_back([&, share] {
      for (std::size_t i = 0; i < share; ++i) {
        const auto status = platform::run_discarding_output(command, env, "");
        if (!status || !status.value().success()) failed = true;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  return failed ? 1 : 0;
}
