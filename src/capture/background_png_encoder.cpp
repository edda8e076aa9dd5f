#include "capture/background_png_encoder.h"

#include <cstddef>

namespace zerka::capture {

BackgroundPngEncoder::BackgroundPngEncoder(concurrency::Workers& workers, PngEncoding encode,
                                           concurrency::ThreadStart start)
    : encode_(std::move(encode)),
      start_(start),
      workers_(workers, [this] {
          std::lock_guard<std::mutex> lock(mutex_);
          changed_.notify_all();
      }) {}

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
    StartWorker();
}

void BackgroundPngEncoder::StartWorker() {
    if (worker_.joinable() || workerUnavailable_) return;
    try {
        worker_ = start_([this] { Work(); });
    } catch (...) {
        workerUnavailable_ = true;
    }
}

std::vector<uint8_t> BackgroundPngEncoder::Take(size_t index) {
    std::unique_lock<std::mutex> lock(mutex_);
    Job& job = jobs_.at(index);
    if (workerUnavailable_ && !job.done) {
        lock.unlock();
        return encode_(*job.picture, workers_);
    }
    uint64_t joined = concurrency::JoinableWorkers::kNoTask;
    for (;;) {
        uint64_t open = joined;
        changed_.wait(lock, [&] {
            open = workers_.OpenTask();
            return job.done || (open != concurrency::JoinableWorkers::kNoTask && open != joined);
        });
        if (job.done) break;
        lock.unlock();
        workers_.Join(open);
        joined = open;
        lock.lock();
    }
    if (job.error) std::rethrow_exception(job.error);
    return std::move(job.png);
}

void BackgroundPngEncoder::PrepareBlank(int32_t width, int32_t height) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (workerUnavailable_ || blank_) return;
        blank_ = BlankRequest{width, height, std::nullopt, nullptr, false};
    }
    changed_.notify_all();
    StartWorker();
}

image::Image BackgroundPngEncoder::Blank(int32_t width, int32_t height) {
    std::unique_lock<std::mutex> lock(mutex_);
    // One being made is waited for: that costs less than making another, and
    // the worker is about to hand it over. One not yet begun is dropped.
    if (blank_ && blank_->taken) {
        changed_.wait(lock, [&] { return blank_->picture || blank_->error; });
        if (blank_->picture && blank_->width == width && blank_->height == height) {
            image::Image picture = std::move(*blank_->picture);
            blank_.reset();
            return picture;
        }
    }
    blank_.reset();  // first: its memory may be needed for the new picture
    lock.unlock();
    return image::Image(width, height);
}

void BackgroundPngEncoder::MakeBlank(std::unique_lock<std::mutex>& lock) {
    blank_->taken = true;
    const int32_t width = blank_->width, height = blank_->height;
    lock.unlock();
    std::optional<image::Image> picture;
    std::exception_ptr error;
    try {
        picture.emplace(width, height);
        // One write per page maps it; zero is what the page holds already.
        constexpr size_t kPixelsPerPage = 4096 / sizeof(uint32_t);
        volatile uint32_t* pixels = picture->Data();
        for (size_t i = 0; i < picture->PixelCount(); i += kPixelsPerPage) pixels[i] = 0;
    } catch (...) {
        picture.reset();
        error = std::current_exception();
    }
    lock.lock();
    blank_->picture = std::move(picture);
    blank_->error = error;
    changed_.notify_all();
}

void BackgroundPngEncoder::Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || (blank_ && !blank_->taken) || nextJob_ < jobs_.size(); });
        if (stopping_) return;
        if (blank_ && !blank_->taken) {
            MakeBlank(lock);
            continue;
        }
        Job& job = jobs_[nextJob_];
        lock.unlock();
        std::vector<uint8_t> png;
        std::exception_ptr error;
        try {
            png = encode_(*job.picture, workers_);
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
