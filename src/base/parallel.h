// Running jobs on every processor, each thread with a small stack.
#pragma once
#include <pthread.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <utility>
#include <vector>

#include "base/budget.h"
#include "base/console.h"
#include "base/limits.h"

// The processors this process may run on.
size_t Processor_count();

// A byte that the jobs of Run_in_parallel read and write in no order, each
// writer storing the value any other would: read and written whole.
inline uint8_t Load_shared_byte(const uint8_t& byte) { return __atomic_load_n(&byte, __ATOMIC_RELAXED); }
inline void Store_shared_byte(uint8_t& byte, uint8_t value) { __atomic_store_n(&byte, value, __ATOMIC_RELAXED); }

namespace parallel_detail {
template <typename Share>
void* Run_share(void* share_and_index) {
  const auto* job = static_cast<std::pair<Share*, size_t>*>(share_and_index);
  (*job->first)(job->second);
  return nullptr;
}
}  // namespace parallel_detail

// Runs job(0) to job(count - 1) on as many threads as there are
// processors, job k on thread k modulo their number; a share whose thread
// cannot be started runs on this one. What a job throws (memory that ran
// out) is thrown here once every thread has ended. Each thread's stack is
// counted in the memory budget while it runs (a thread the budget has no
// room for is not started), and the threads start with the end signals
// blocked: the handler of those runs on this thread alone.
template <typename Job>
void Run_in_parallel(size_t count, Job job) {
  const size_t thread_count = std::min(count, Processor_count());
  std::mutex failure_lock;
  std::exception_ptr failure;
  const auto Share = [&](size_t t) noexcept {
    try {
      for (size_t k = t; k < count; k += thread_count) job(k);
    } catch (...) {
      const std::lock_guard<std::mutex> lock(failure_lock);
      if (!failure) failure = std::current_exception();
    }
  };
  using Share_job = std::pair<decltype(Share)*, size_t>;
  std::vector<Share_job> jobs(thread_count, Share_job{&Share, 0});
  std::vector<pthread_t> threads(thread_count);
  std::vector<bool> started(thread_count, false);
  pthread_attr_t attributes;
  const bool sized = pthread_attr_init(&attributes) == 0;
  if (sized) pthread_attr_setstacksize(&attributes, splitter_stack_bytes);
  // A stack and its guard page.
  const uint64_t stack_bytes = splitter_stack_bytes + 4096;
  memory_budget.shared = thread_count > 1;
  const sigset_t end_signals = End_signal_set();
  sigset_t old_mask;
  pthread_sigmask(SIG_BLOCK, &end_signals, &old_mask);
  for (size_t t = 1; t < thread_count; ++t) {
    jobs[t].second = t;
    if (!Budget_allows(stack_bytes)) continue;
    Budget_take(stack_bytes);
    started[t] = pthread_create(&threads[t], sized ? &attributes : nullptr, parallel_detail::Run_share<decltype(Share)>, &jobs[t]) == 0;
    if (!started[t]) Budget_give(stack_bytes);
  }
  pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  if (sized) pthread_attr_destroy(&attributes);
  for (size_t t = 1; t < thread_count; ++t)
    if (!started[t]) Share(t);
  Share(0);
  for (size_t t = 1; t < thread_count; ++t) {
    if (!started[t]) continue;
    pthread_join(threads[t], nullptr);
    Budget_give(stack_bytes);
  }
  memory_budget.shared = false;
  if (failure) std::rethrow_exception(failure);
}
