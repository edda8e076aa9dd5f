#include "core/concurrency/joinable_workers.h"

namespace zerka::concurrency {

void JoinableWorkers::RunBeside(int count, const std::function<void()>& task, const std::function<void()>& local) {
    bool opened = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!open_) {
            open_ = &task;
            ++number_;
            opened = true;
        }
    }
    if (opened) opened_();
    pool_.RunBeside(count, task, local);
    if (!opened) return;
    std::unique_lock<std::mutex> lock(mutex_);
    open_ = nullptr;
    // A joined copy takes its work from what the others share, which is
    // gone by now: it ends within one piece of work.
    joinersLeft_.wait(lock, [this] { return joiners_ == 0; });
}

uint64_t JoinableWorkers::OpenTask() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return open_ ? number_ : kNoTask;
}

void JoinableWorkers::Join(uint64_t number) {
    const std::function<void()>* task = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!open_ || number_ != number) return;
        task = open_;
        ++joiners_;
    }
    (*task)();
    std::lock_guard<std::mutex> lock(mutex_);
    --joiners_;
    joinersLeft_.notify_all();
}

}  // namespace zerka::concurrency
