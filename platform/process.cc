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
//   Result<Child> spawn_child(argv, env, in, out, err); on those three ends
//   Result<PipeEnd> input_pipe(std::string_view);        bytes already in it
//   Result<PipeEnd> open_null_device();                  for writing
//   void advise_large_pages(void*, std::size_t);        a hint; may do nothing
//   void map_in_advance(void*, std::size_t);            a hint; may do nothing
#include "platform/process.h"

#include <algorithm>
#include <list>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {
namespace {

void advise_large_pages(void* data, std::size_t size);
void map_in_advance(void* data, std::size_t size);

// A captured stream is read into blocks and joined once at its end, so the
// text is allocated once at its final size, and each block is freed as soon
// as it is copied: capturing N bytes needs little more than N at the peak,
// where a doubling string needs up to 3N. Blocks are never zero-filled, and
// they start small and double: the usual hook prints a few hundred bytes,
// and on some virtual machines touching a fresh page costs far more than
// copying it. Blocks of 2 MiB and more are aligned for large pages; they and
// a large joined text are advised to use them and mapped in advance, which
// makes a 256 MiB capture many times faster.
class BlockSink {
 public:
  static constexpr std::size_t kFirstBlock = 16 << 10;
  static constexpr std::size_t kLastBlock = 8 << 20;
  static constexpr std::size_t kLargePage = 2 << 20;

  char* space(std::size_t& room) {
    if (blocks_.empty() || blocks_.back().used == blocks_.back().size) {
      const std::size_t size =
          blocks_.empty() ? kFirstBlock : std::min(blocks_.back().size * 2, kLastBlock);
      blocks_.emplace_back(size);
    }
    Block& last = blocks_.back();
    room = last.size - last.used;
    return last.data + last.used;
  }
  void commit(std::size_t n) { blocks_.back().used += n; }
  std::string join() {
    std::size_t total = 0;
    for (const Block& b : blocks_) total += b.used;
    std::string out;
    out.reserve(total);
    const bool large = total >= kLargePage;
    if (large) advise_large_pages(out.data(), total);
    while (!blocks_.empty()) {
      const Block& next = blocks_.front();
      // Mapped block by block, so that each block is freed before the text
      // takes the memory for the next one.
      if (large) map_in_advance(out.data() + out.size(), next.used);
      out.append(next.data, next.used);
      blocks_.pop_front();
    }
    return out;
  }

 private:
  struct Block {
    explicit Block(std::size_t n) : size(n) {
      if (size >= kLargePage) {
        data = static_cast<char*>(::operator new(size, std::align_val_t{kLargePage}));
        advise_large_pages(data, size);
        map_in_advance(data, size);
      } else {
        data = static_cast<char*>(::operator new(size));
      }
    }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    ~Block() {
      if (size >= kLargePage) {
        ::operator delete(data, std::align_val_t{kLargePage});
      } else {
        ::operator delete(data);
      }
    }
    char* data = nullptr;
    std::size_t size;
    std::size_t used = 0;
  };
  std::list<Block> blocks_;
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

Result<ExitStatus> run_discarding_output(const std::vector<std::string>& argv,
                                         const EnvList& env, std::string_view input) {
  if (argv.empty()) return Error::custom("InvalidInput", "no program to start");
  if (input.size() > kUnthreadedInputLimit) {
    return Error::custom("InvalidInput", "input does not fit a pipe's buffer");
  }
  Result<PipeEnd> in = input_pipe(input);
  if (!in) return in.error();
  Result<PipeEnd> null_device = open_null_device();
  if (!null_device) return null_device.error();
  Result<Child> child = spawn_child(argv, env, in.value(), null_device.value(), null_device.value());
  if (!child) return child.error();
  in.value().reset();
  null_device.value().reset();
  return wait_for(child.value());
}

}  // namespace platform
