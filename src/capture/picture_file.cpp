#include "capture/picture_file.h"

#include "core/error.h"
#include "core/image/bmp_reader.h"
#include "core/text/excerpt.h"

#include <string>

namespace zerka::capture {

namespace {

// No picture within the reader's limits takes more: its 32-bit pixels and
// room for any header.
constexpr uint64_t kMostPictureFileBytes = image::kMostBmpPixels * 4 + (uint64_t{1} << 16);

enum class LastSeen { Nothing, BeingWritten, Incomplete };

std::string Named(const std::u16string& path) { return "The picture file " + text::QuotedPath(path); }

}  // namespace

image::Image ReadPictureFile(const platform::Services& services, const std::u16string& path, uint32_t waitMs) {
    LastSeen seen = LastSeen::Nothing;
    std::string incomplete;
    image::Image picture;
    const bool read = services.pump.WaitDispatchingUntil(waitMs, [&] {
        platform::FileHold hold = services.files.HoldForReading(path);
        if (hold.outcome != platform::HoldOutcome::Held) {
            seen = hold.outcome == platform::HoldOutcome::NotFound ? LastSeen::Nothing : LastSeen::BeingWritten;
            return false;
        }
        const uint64_t size = hold.file->Size();
        if (size > kMostPictureFileBytes) {
            throw FormatError(Named(path) + " is " + std::to_string(size) +
                              " bytes long, more than any picture takes.");
        }
        const uint8_t* bytes = hold.file->Bytes();
        try {
            picture = image::ReadBmp(bytes, static_cast<size_t>(size), &services.workers);
            return true;
        } catch (const FormatError& error) {
            if (image::BmpComplete(bytes, static_cast<size_t>(size)))
                throw FormatError(Named(path) + " " + error.what() + ".");
            seen = LastSeen::Incomplete;
            incomplete = error.what();
            return false;
        }
    });
    if (read) return picture;
    const std::string waited = std::to_string(waitMs) + " ms.";
    switch (seen) {
        case LastSeen::Nothing: throw Error(Named(path) + " did not appear within " + waited);
        case LastSeen::BeingWritten: throw Error(Named(path) + " was still being written after " + waited);
        case LastSeen::Incomplete: break;
    }
    throw FormatError(Named(path) + " " + incomplete + ".");
}

}  // namespace zerka::capture
