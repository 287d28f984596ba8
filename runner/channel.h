// A channel with many senders and one receiver, for completed tests.
//
// Workers send what they produce; the coordinating thread receives, either
// blocking without limit or until a point in time. Receiving never polls: it
// sleeps on a condition variable until a value arrives or the time is up.
// Share a channel through std::shared_ptr so that a sender that outlives the
// receiver (an abandoned test) still sends into a live object.
#pragma once

#include "platform/requires_cxx20.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace runner {

template <typename T>
class Channel {
 public:
  // Queues `value` and wakes the receiver. Never blocks for long.
  void send(T value) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back(std::move(value));
    }
    ready_.notify_one();
  }

  // Waits until a value is there and takes the oldest.
  T recv() {
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait(lock, [&] { return !queue_.empty(); });
    return take(lock);
  }

  // Like recv(), but gives up at `deadline` (at once when it has passed) and
  // then answers none.
  template <typename Clock, typename Duration>
  std::optional<T> recv_until(std::chrono::time_point<Clock, Duration> deadline) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!ready_.wait_until(lock, deadline, [&] { return !queue_.empty(); })) return std::nullopt;
    return take(lock);
  }

 private:
  T take(std::unique_lock<std::mutex>&) {
    T value = std::move(queue_.front());
    queue_.pop_front();
    return value;
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<T> queue_;
};

}  // namespace runner
