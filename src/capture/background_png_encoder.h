#pragma once
// Encodes the pictures of a run as PNG on one worker thread, so that the
// encoding of one picture overlaps the capture of the next.

#include "core/image/image.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace zerka::capture {

using PngEncoding = std::vector<uint8_t> (*)(const image::Image& picture);

class BackgroundPngEncoder {
public:
    explicit BackgroundPngEncoder(PngEncoding encode) : encode_(encode) {}
    BackgroundPngEncoder(const BackgroundPngEncoder&) = delete;
    BackgroundPngEncoder& operator=(const BackgroundPngEncoder&) = delete;
    // Lets the picture in work finish, drops the rest and joins the worker:
    // no thread outlives the run.
    ~BackgroundPngEncoder();

    // Queues the picture, which must stay in place until the encoder is gone.
    // The worker starts with the first picture; where no thread can be
    // started, Take encodes on the calling thread instead.
    void Add(const image::Image& picture);

    // The PNG of the index-th picture added, waiting for it when needed.
    // Raises what its encoding raised. Each index is taken once.
    std::vector<uint8_t> Take(size_t index);

private:
    struct Job {
        const image::Image* picture;
        std::vector<uint8_t> png;
        std::exception_ptr error;
        bool done = false;
    };

    void Work();

    PngEncoding encode_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;  // references stay valid while jobs are added
    size_t nextJob_ = 0;
    bool stopping_ = false;
    bool workerUnavailable_ = false;
    std::thread worker_;
};

}  // namespace zerka::capture
