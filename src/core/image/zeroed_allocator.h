#pragma once

#include "core/image/picture_memory.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

namespace zerka::image {

// Memory handed over zeroed: fresh pages from the system, or a picture's
// kept memory cleared again, so a transparent canvas is not written twice.
template <typename T>
struct ZeroedAllocator {
    static_assert(std::is_trivial_v<T>, "elements are left as the zeroed memory holds them");
    using value_type = T;
    ZeroedAllocator() = default;
    template <typename U>
    ZeroedAllocator(const ZeroedAllocator<U>&) {}

    T* allocate(size_t count) {
        if (count > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        void* memory = AllocatePictureMemory(count * sizeof(T));
        if (!memory) throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* memory, size_t count) { FreePictureMemory(memory, count * sizeof(T)); }
    // Value-initialised elements are already zero.
    template <typename U>
    void construct(U*) {}
    template <typename U, typename... Args>
    void construct(U* place, Args&&... args) {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }

    template <typename U>
    bool operator==(const ZeroedAllocator<U>&) const { return true; }
    template <typename U>
    bool operator!=(const ZeroedAllocator<U>&) const { return false; }
};

}  // namespace zerka::image
