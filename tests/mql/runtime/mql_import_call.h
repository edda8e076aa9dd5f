#pragma once
// One call of an #import-ed function as the translated program makes it,
// stricter than a terminal: every buffer a DLL may write into is handed over
// exactly as large as the program made it, with guard bytes before and after
// that are checked after the call; a string without a buffer goes as NULL;
// and an argument that declares more room than its buffer has stops the call
// before it is made, naming both. A call that breaks any of it stops the
// program with a CriticalError, so the test fails there and then rather than
// in a crash.

#include "mql_runtime.h"

#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace mql {

// Which integer argument of an import declares the room, in elements, of
// which buffer argument; for the DLL's command export, per command (the
// value of its "command" argument).
struct DeclaredRoom {
    const char* function;
    const char* command;  // null: every call of the function
    const char* count;
    const char* buffer;
};

class ImportCall {
public:
    explicit ImportCall(const char* function) : function_(function) {}
    ImportCall(const ImportCall&) = delete;
    ImportCall& operator=(const ImportCall&) = delete;

    // A string by value: its text, or NULL.
    const wchar_t* In(const char* name, const string& text);
    // A number by value, recorded when it may declare a buffer's room.
    template <typename T>
    T Value(const char* name, T value) {
        if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) values_[name] = static_cast<mql_long>(value);
        return value;
    }
    // A string by reference: a guarded copy of its buffer, or NULL.
    wchar_t* Reply(const char* name, string& text);
    // An array: a guarded copy of its elements.
    template <typename T>
    T* Reply(const char* name, array<T>& items) {
        std::vector<T>& elements = items.Items();
        return static_cast<T*>(Guard(name, elements.data(), elements.size(), sizeof(T), [&elements](const void* data) {
            std::memcpy(elements.data(), data, elements.size() * sizeof(T));
        }));
    }
    // A number by reference.
    template <typename T>
    T* Reply(const char* name, T& value) {
        return static_cast<T*>(
            Guard(name, &value, 1, sizeof(T), [&value](const void* data) { std::memcpy(&value, data, sizeof(T)); }));
    }

    // Before the call: no argument declares more room than its buffer has.
    void Enter() const;
    // After the call: every guard is whole and every byte past a declared
    // room is as it was; then the buffers take what the DLL wrote.
    void Leave();

private:
    struct GuardedBuffer {
        std::string name;
        std::vector<unsigned char> bytes;   // guard, the buffer, guard
        std::vector<unsigned char> before;  // the buffer as it was handed over
        size_t elements = 0;
        size_t elementSize = 0;
        std::function<void(const void*)> copyBack;
    };
    void* Guard(const char* name, const void* data, size_t elements, size_t elementSize,
                std::function<void(const void*)> copyBack);
    // The room `count` declares for `buffer`, in elements, or -1 when no
    // declared room applies to this call.
    mql_long Declared(const char* buffer) const;

    std::string function_;
    std::map<std::string, mql_long> values_;
    std::map<std::string, std::wstring> texts_;
    std::deque<std::wstring> passed_;
    std::deque<GuardedBuffer> buffers_;
};

}  // namespace mql
