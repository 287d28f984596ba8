// The portable part of process.h: environment lists and the three-thread
// choreography around a child. Starting, pipe I/O and waiting are in the
// platform .inc, which provides, inside this file's anonymous namespace:
//
//   class Child;                                  owns the process;
//                                                 terminate() kills and reaps
//   class PipeEnd;                                owns our end of one pipe
//   struct Spawned { Child child; PipeEnd in, out, err; };
//   Result<Spawned> spawn_piped(argv, env);
//   void write_and_close(PipeEnd&, std::string_view);   errors ignored
//   void read_to_end(PipeEnd&, std::string&);            empty on error
//   Result<ExitStatus> wait_for(Child&);
#include "platform/process.h"

#include <algorithm>
#include <list>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {
namespace {

// Reads arrive in blocks that are joined once at the end: the text is then
// allocated once at its final size, so capturing N bytes needs about 2N at
// the peak instead of the up-to-3N of a doubling string.
class BlockSink {
 public:
  static constexpr std::size_t kBlock = 1 << 20;
  char* space(std::size_t& room) {
    if (blocks_.empty() || used_ == kBlock) {
      blocks_.emplace_back(kBlock, '\0');
      used_ = 0;
    }
    room = kBlock - used_;
    return blocks_.back().data() + used_;
  }
  void commit(std::size_t n) { used_ += n; }
  std::string join() {
    std::size_t total = 0;
    for (const auto& b : blocks_) total += b.size();
    if (!blocks_.empty()) total -= kBlock - used_;
    std::string out;
    out.reserve(total);
    while (!blocks_.empty()) {
      const std::size_t n = blocks_.size() == 1 ? used_ : kBlock;
      out.append(blocks_.front().data(), n);
      blocks_.pop_front();
    }
    return out;
  }

 private:
  std::list<std::string> blocks_;
  std::size_t used_ = 0;
};

}  // namespace
}  // namespace platform

#if defined(_WIN32)
#include "platform/process_win32.inc"
#else
#include "platform/process_posix.inc"
#endif

namespace platform {

void env_list_set(EnvList& env, std::string_view name, std::string_view value) {
  for (auto& [n, v] : env) {
    if (env_name_equal(n, name)) {
      v = value;
      return;
    }
  }
  env.emplace_back(std::string(name), std::string(value));
}

void env_list_remove(EnvList& env, std::string_view name) {
  std::erase_if(env, [&](const auto& entry) { return env_name_equal(entry.first, name); });
}

Result<ProcessResult> run_piped(const std::vector<std::string>& argv, const EnvList& env,
                                std::string_view input) {
  if (argv.empty()) return Error::custom("InvalidInput", "no program to start");
  Result<Spawned> spawned = spawn_piped(argv, env);
  if (!spawned) return spawned.error();
  Spawned& s = spawned.value();

  std::string out_bytes;
  std::string err_bytes;
  std::vector<std::thread> threads;
  try {
    threads.emplace_back([&s, input] { write_and_close(s.in, input); });
    threads.emplace_back([&s, &out_bytes] { read_to_end(s.out, out_bytes); });
    threads.emplace_back([&s, &err_bytes] { read_to_end(s.err, err_bytes); });
  } catch (const std::system_error& e) {
    // Without all three threads the child could block on a full pipe: end
    // it, so that the threads already running see end of data and return.
    s.child.terminate();
    for (auto& t : threads) t.join();
    return Error::custom("Other", std::string("cannot start a thread: ") + e.what());
  }

  threads[0].join();  // the writer, before the wait
  Result<ExitStatus> status = wait_for(s.child);
  threads[1].join();
  threads[2].join();
  if (!status) return status.error();
  return ProcessResult{status.value(), std::move(out_bytes), std::move(err_bytes)};
}

}  // namespace platform
