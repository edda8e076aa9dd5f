#pragma once
// The zlib stream of a picture's filtered rows, deflated in strips that may
// run in parallel yet join into one valid stream: each strip is primed with
// the 32 KB of filtered bytes before it, ends on a sync flush (the last one
// finishes the stream), and the Adler-32 checksums of the strips are combined.
// On one thread it is a single stream of unfiltered rows instead.

#include "core/image/image.h"

#include <cstdint>
#include <vector>

namespace zerka::image::png {

// The stream in pieces, in order: the first holds the zlib header, the last
// ends with the Adler-32 checksum. `threads` is how many threads at most
// deflate (1: only the calling one); every worker is joined before the
// function returns, also when it throws.
std::vector<std::vector<uint8_t>> DeflateRows(const Image& picture, int threads);

}  // namespace zerka::image::png
