#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

namespace zerka::image {

// Memory that the system hands over already zeroed (fresh pages for large
// blocks), so a transparent canvas is not written twice and parts that
// nothing is drawn on are never touched.
template <typename T>
struct ZeroedAllocator {
    static_assert(std::is_trivial_v<T>, "elements are left as the zeroed memory holds them");
    using value_type = T;
    ZeroedAllocator() = default;
    template <typename U>
    ZeroedAllocator(const ZeroedAllocator<U>&) {}

    T* allocate(size_t count) {
        void* memory = std::calloc(count, sizeof(T));
        if (!memory) throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* memory, size_t) { std::free(memory); }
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
