#pragma once
// The worker thread of one capture run. It encodes the run's pictures as
// PNG, so that the encoding of one picture overlaps the capture of the next,
// and makes the blank picture of the next capture ahead of time: fresh memory
// is slow on its first touch (under Wine about 5 ms per 8 MB).
//
// The encode function is itself parallel: each picture's encoding spreads
// over more threads (the DLL's thread pool) from this worker, which waits
// for them. A caller waiting in Take joins that work meanwhile.
//
// At most one blank is asked for at a time, and it is made before any
// queued encoding. Where no thread can be started, Take encodes on the
// calling thread and no blank is made ahead.

#include "core/concurrency/joinable_workers.h"
#include "core/concurrency/workers.h"
#include "core/image/image.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace zerka::capture {

// Encodes on the workers it is given.
using PngEncoding = std::function<std::vector<uint8_t>(const image::Image& picture, concurrency::Workers& workers)>;

class BackgroundPngEncoder {
public:
    BackgroundPngEncoder(concurrency::Workers& workers, PngEncoding encode,
                         concurrency::ThreadStart start = &concurrency::StartThread);
    BackgroundPngEncoder(const BackgroundPngEncoder&) = delete;
    BackgroundPngEncoder& operator=(const BackgroundPngEncoder&) = delete;
    // Lets the picture in work finish, drops the rest and joins the worker:
    // no thread outlives the run.
    ~BackgroundPngEncoder();

    // Queues the picture, which must stay in place until the encoder is gone.
    // The worker starts with the first picture or blank; where no thread can
    // be started, Take encodes on the calling thread instead.
    void Add(const image::Image& picture);

    // The PNG of the index-th picture added, waiting for it when needed and
    // joining the encoding in progress while it waits. Raises what its
    // encoding raised. Each index is taken once.
    std::vector<uint8_t> Take(size_t index);

    // Has the worker make a blank width x height picture, with every page of
    // it touched, before its next encoding. One such picture at a time.
    void PrepareBlank(int32_t width, int32_t height);
    // The prepared picture when it has this size, otherwise a new one.
    image::Image Blank(int32_t width, int32_t height);

private:
    struct Job {
        const image::Image* picture;
        std::vector<uint8_t> png;
        std::exception_ptr error;
        bool done = false;
    };

    void StartWorker();
    void Work();
    void MakeBlank(std::unique_lock<std::mutex>& lock);

    PngEncoding encode_;
    concurrency::ThreadStart start_;
    std::mutex mutex_;
    std::condition_variable changed_;
    concurrency::JoinableWorkers workers_;
    std::deque<Job> jobs_;  // references stay valid while jobs are added
    size_t nextJob_ = 0;
    struct BlankRequest {
        int32_t width, height;
        std::optional<image::Image> picture;
        std::exception_ptr error;
        bool taken = false;  // by the worker, which is making it
    };
    std::optional<BlankRequest> blank_;
    bool stopping_ = false;
    // Touched on the owner's thread only.
    bool workerUnavailable_ = false;
    std::thread worker_;
};

}  // namespace zerka::capture
