#pragma once
// Zeroed memory for pictures, kept from one picture to the next. Fresh pages
// cost a fault each on their first touch (under Wine about a microsecond, so
// 2.5 ms for a 1920 x 1080 chart), and a capture makes pictures of one size
// again and again: a few chart-sized blocks freed are kept, of a bounded
// total, and handed out zeroed again for a picture of the same size.

#include <cstddef>

namespace zerka::image {

// `bytes` of zeros, or nullptr when there is no memory for them.
void* AllocatePictureMemory(size_t bytes);
// Memory from AllocatePictureMemory of that size.
void FreePictureMemory(void* memory, size_t bytes);
// What is kept now, for the tests.
size_t KeptPictureMemory();

}  // namespace zerka::image
