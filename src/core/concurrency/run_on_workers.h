#pragma once
// The one place where a piece of work is spread over threads.

#include "core/concurrency/workers.h"

#include <functional>

namespace zerka::concurrency {

// Runs `body` on up to `threads` threads at once, the calling one among them,
// and returns when every run has returned. Each run takes its share of the
// work from state the body shares. Raises the first error a run raised.
void RunOnWorkers(Workers& workers, int threads, const std::function<void()>& body);

}  // namespace zerka::concurrency
