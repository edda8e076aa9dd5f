#pragma once
// The nineteen arguments that follow the command name in the command export.
// Everything here belongs to the caller and is valid only during the call.

#include <cstdint>
#include <string_view>

namespace zerka::host {

using ClientHandle = int32_t;

struct HandlerArgs {
    ClientHandle clientHandle = 0;
    const char16_t* s1 = nullptr;
    const char16_t* s2 = nullptr;
    const char16_t* s3 = nullptr;
    int32_t i1 = 0;
    int32_t i2 = 0;
    int32_t i3 = 0;
    double d1 = 0;
    double d2 = 0;
    double d3 = 0;
    char16_t* so1 = nullptr;
    char16_t* so2 = nullptr;
    char16_t* so3 = nullptr;
    int32_t* io1 = nullptr;
    int32_t* io2 = nullptr;
    int32_t* io3 = nullptr;
    double* do1 = nullptr;
    double* do2 = nullptr;
    double* do3 = nullptr;
};

// A null input text reads as the empty text.
inline std::u16string_view InputText(const char16_t* text) {
    return text ? std::u16string_view(text) : std::u16string_view();
}

}  // namespace zerka::host
