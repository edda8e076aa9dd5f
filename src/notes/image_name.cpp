#include "notes/image_name.h"

#include <mutex>
#include <random>

namespace zerka::notes {

namespace {

std::array<uint8_t, 16> RandomGuid() {
    // Seeded once from the system's entropy source, shared by every thread.
    static std::mutex mutex;
    static std::mt19937_64 generator = [] {
        std::random_device entropy;
        std::seed_seq seed{entropy(), entropy(), entropy(), entropy(), entropy(), entropy(), entropy(), entropy()};
        return std::mt19937_64(seed);
    }();
    std::array<uint8_t, 16> guid;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        const uint64_t high = generator();
        const uint64_t low = generator();
        for (int i = 0; i < 8; ++i) {
            guid[i] = static_cast<uint8_t>(high >> (8 * i));
            guid[8 + i] = static_cast<uint8_t>(low >> (8 * i));
        }
    }
    guid[6] = static_cast<uint8_t>((guid[6] & 0x0F) | 0x40);  // version 4: random
    guid[8] = static_cast<uint8_t>((guid[8] & 0x3F) | 0x80);  // the standard variant
    return guid;
}

}  // namespace

std::u16string ImageNameOf(const std::array<uint8_t, 16>& guid) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::u16string name;
    name.reserve(40);
    for (size_t i = 0; i < guid.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) name += u'-';
        name += static_cast<char16_t>(kDigits[guid[i] >> 4]);
        name += static_cast<char16_t>(kDigits[guid[i] & 0x0F]);
    }
    name += u".bmp";
    return name;
}

std::u16string NewImageName() { return ImageNameOf(RandomGuid()); }

}  // namespace zerka::notes
