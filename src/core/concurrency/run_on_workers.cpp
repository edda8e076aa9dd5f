#include "core/concurrency/run_on_workers.h"

#include <exception>
#include <mutex>

namespace zerka::concurrency {

void RunOnWorkers(Workers& workers, int threads, const std::function<void()>& body) {
    std::mutex mutex;
    std::exception_ptr firstError;
    const std::function<void()> guarded = [&] {
        try {
            body();
        } catch (...) {
            std::lock_guard<std::mutex> lock(mutex);
            if (!firstError) firstError = std::current_exception();
        }
    };
    if (threads > 1) {
        workers.RunBeside(threads - 1, guarded, guarded);
    } else {
        guarded();
    }
    if (firstError) std::rethrow_exception(firstError);
}

}  // namespace zerka::concurrency
