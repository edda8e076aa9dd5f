#pragma once
// Raw deflate data inflated back with zlib, for the tests of the writer's
// own deflate encoder.

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace zerka::test {

struct Inflated {
    std::vector<uint8_t> bytes;
    int status = Z_OK;
};

// At most `expected` + 1 bytes, so that too many show; through the end of the
// stream, or (not `finished`) as far as a sync flush. The dictionary stands
// before the data, as a strip's filtered rows before it do.
inline Inflated InflateRaw(const std::vector<uint8_t>& deflated, size_t expected,
                           const std::vector<uint8_t>& dictionary = {}, bool finished = true) {
    Inflated result;
    result.bytes.resize(expected + 1);
    z_stream z{};
    inflateInit2(&z, -15);
    if (!dictionary.empty()) inflateSetDictionary(&z, dictionary.data(), static_cast<uInt>(dictionary.size()));
    z.next_in = const_cast<Bytef*>(deflated.data());
    z.avail_in = static_cast<uInt>(deflated.size());
    z.next_out = result.bytes.data();
    z.avail_out = static_cast<uInt>(result.bytes.size());
    result.status = inflate(&z, finished ? Z_FINISH : Z_SYNC_FLUSH);
    result.bytes.resize(z.total_out);
    inflateEnd(&z);
    return result;
}

}  // namespace zerka::test
