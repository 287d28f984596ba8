/*
 * Turns PEER_BENCH_TABLE into one cached Table that both the test names and the test bodies are
 * drawn from. The first call of table(), usually through test_names() in a framework's main,
 * parses the variable, so a bad value ends the process before a test is registered. Later
 * run_body() calls only read that result and pick their work by its workload.
 */
#include "table.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string_view>
#include <thread>

#include "platform/env.h"
#include "platform/process.h"

namespace peer_bench {
namespace {

[[noreturn]] void bad_table(const std::string& value) {
  std::fprintf(stderr,
               "peer bench table: PEER_BENCH_TABLE is `%s`, should be workload:count[:bytes] "
               "with workload trivial, sleep, spawn, print_pass or print_fail\n",
               value.c_str());
  std::exit(2);
}

// Checks for digits first because strtoull alone would accept a sign, leading blanks or trailing
// letters. `value` is the whole variable, used only in the message.
std::size_t number(const std::string& value, std::string_view text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
    bad_table(value);
  }
  return std::strtoull(std::string(text).c_str(), nullptr, 10);
}

Table read_table() {
  const std::string value = platform::get_env("PEER_BENCH_TABLE").value_or("");
  const std::size_t colon = value.find(':');
  if (colon == std::string::npos) bad_table(value);
  const std::string_view kind = std::string_view(value).substr(0, colon);
  std::string_view rest = std::string_view(value).substr(colon + 1);
  Table t;
  if (kind == "trivial") {
    t.workload = Workload::kTrivial;
  } else if (kind == "sleep") {
    t.workload = Workload::kSleep;
  } else if (kind == "spawn") {
    t.workload = Workload::kSpawn;
  } else if (kind == "print_pass") {
    t.workload = Workload::kPrintPass;
  } else if (kind == "print_fail") {
    t.workload = Workload::kPrintFail;
  } else {
    bad_table(value);
  }
  // For `print_fail:20:4096`, rest is `20:4096` and second is 2, giving count 20 and print_bytes
  // 4096. Without a second colon, substr takes all of rest and print_bytes keeps its default.
  const std::size_t second = rest.find(':');
  t.count = number(value, rest.substr(0, second));
  if (second != std::string_view::npos) t.print_bytes = number(value, rest.substr(second + 1));
  if (t.count == 0) bad_table(value);
  return t;
}

void spawn_true() {
  static const platform::EnvList env = platform::env_snapshot();
  const auto status = platform::run_discarding_output({"/bin/true"}, env, "");
  if (!status || !status.value().success()) {
    // Aborts the whole executable, since run_body() returns false for this workload and the test
    // would otherwise count as passed.
    std::fputs("peer bench table: /bin/true did not succeed\n", stderr);
    std::abort();
  }
}

void print(std::size_t bytes) {
  static const std::string chunk(std::size_t{64} << 10, 'x');
  // Leaves less than one chunk for the last write, which so stays inside the buffer: 100,000 bytes
  // go out as 65,536 and then 34,464.
  for (; bytes >= chunk.size(); bytes -= chunk.size()) std::cout.write(chunk.data(), chunk.size());
  std::cout.write(chunk.data(), static_cast<std::streamsize>(bytes));
  std::cout.flush();
}

}  // namespace

const Table& table() {
  static const Table t = read_table();
  return t;
}

const std::vector<std::string>& test_names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    v.reserve(table().count);
    for (std::size_t i = 0; i < table().count; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "t%05zu", i);
      v.emplace_back(name);
    }
    return v;
  }();
  return names;
}

bool run_body() {
  const Table& t = table();
  switch (t.workload) {
    case Workload::kTrivial:
      return false;
    case Workload::kSleep:
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      return false;
    case Workload::kSpawn:
      for (int i = 0; i < 3; ++i) spawn_true();
      return false;
    case Workload::kPrintPass:
      print(t.print_bytes);
      return false;
    case Workload::kPrintFail:
      print(t.print_bytes);
      return true;
  }
  return false;
}

}  // namespace peer_bench
