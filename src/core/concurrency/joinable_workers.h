#pragma once
// Workers whose task in progress a waiting thread may join. A thread that
// waits for what such a task makes runs copies of it meanwhile instead of
// sleeping: on a busy machine the pool thread asked for may start only a
// scheduler tick later, and the waiter's processor would idle until then.
//
// One task at a time is open for joining; a task handed over while another
// is open just runs on the pool.

#include "core/concurrency/workers.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace zerka::concurrency {

class JoinableWorkers final : public Workers {
public:
    // `opened` is called each time a task opens for joining, with no lock of
    // this object held, so that a waiter can be woken to join it.
    JoinableWorkers(Workers& pool, std::function<void()> opened) : pool_(pool), opened_(std::move(opened)) {}

    // Returns, as the contract asks, only once every copy joined has ended too.
    void RunBeside(int count, const std::function<void()>& task, const std::function<void()>& local) override;
    int Processors() const override { return pool_.Processors(); }

    // The open task's number, or kNoTask. Each task gets a number of its own,
    // so a joiner can tell one it has run from the next.
    static constexpr uint64_t kNoTask = 0;
    uint64_t OpenTask() const;
    // Runs one copy of task `number` if it is still open.
    void Join(uint64_t number);

private:
    Workers& pool_;
    std::function<void()> opened_;
    mutable std::mutex mutex_;
    std::condition_variable joinersLeft_;
    const std::function<void()>* open_ = nullptr;
    uint64_t number_ = kNoTask;
    int joiners_ = 0;
};

}  // namespace zerka::concurrency
