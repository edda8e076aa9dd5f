#include "capture/background_png_encoder.h"

#include <system_error>

namespace zerka::capture {

BackgroundPngEncoder::~BackgroundPngEncoder() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void BackgroundPngEncoder::Add(const image::Image& picture) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(Job{&picture, {}, nullptr, false});
    }
    changed_.notify_all();
    if (worker_.joinable() || workerUnavailable_) return;
    try {
        worker_ = std::thread([this] { Work(); });
    } catch (const std::system_error&) {
        workerUnavailable_ = true;
    }
}

std::vector<uint8_t> BackgroundPngEncoder::Take(size_t index) {
    std::unique_lock<std::mutex> lock(mutex_);
    Job& job = jobs_.at(index);
    if (workerUnavailable_ && !job.done) {
        lock.unlock();
        return encode_(*job.picture);
    }
    changed_.wait(lock, [&] { return job.done; });
    if (job.error) std::rethrow_exception(job.error);
    return std::move(job.png);
}

void BackgroundPngEncoder::Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || nextJob_ < jobs_.size(); });
        if (stopping_) return;
        Job& job = jobs_[nextJob_];
        lock.unlock();
        std::vector<uint8_t> png;
        std::exception_ptr error;
        try {
            png = encode_(*job.picture);
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        job.png = std::move(png);
        job.error = error;
        job.done = true;
        ++nextJob_;
        changed_.notify_all();
    }
}

}  // namespace zerka::capture
