// The tables of the peer bench, the same for every framework.
//
// Each table executable (ours and each peer's) reads which table it holds
// from PEER_BENCH_TABLE, "workload:count" or "workload:count:bytes", and
// registers `count` tests named t00000, t00001, ... whose bodies all do the
// workload:
//
//   trivial     nothing;
//   sleep       sleep 10 ms;
//   spawn       start /bin/true three times, one after another, and wait;
//   print_pass  write `bytes` (default 2 MiB) to standard output and pass;
//   print_fail  the same, then fail.
//
// The framework's own main registers the names and calls run_body() from
// each test; the driver (peer_bench.py) sets the variable and times the runs.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace peer_bench {

enum class Workload { kTrivial, kSleep, kSpawn, kPrintPass, kPrintFail };

struct Table {
  Workload workload = Workload::kTrivial;
  std::size_t count = 0;
  std::size_t print_bytes = std::size_t{2} << 20;
};

// The table PEER_BENCH_TABLE names. An unset or bad value ends the process
// with a message on standard error and status 2: a table of no tests would
// time nothing.
const Table& table();

// The names of the table's tests, in order; they live as long as the process.
const std::vector<std::string>& test_names();

// Does the workload once; true when the test must then fail.
bool run_body();

}  // namespace peer_bench
