// Note rendering under the real window system: the time per
// RenderMultilineText call through the DLL's export, and the pixel copies
// into the store and out to the caller against a memcpy of the same bytes,
// measured in the same run.

#include "bench_timing.h"
#include "notes/pixel_store.h"
#include "platform/win32/win32_note_image.h"
#include "zerka_dll.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

double RenderMs(const zerka::e2e::ZerkaDll& dll, int client, int width, int height, int runs) {
    const std::wstring document = L"<EditMultilineText ImageDirectory='d' X='100' Y='100' Width='" +
                                  std::to_wstring(width) + L"' Height='" + std::to_wstring(height) +
                                  L"' UserText='SGVsbG8sIG5vdGUhDQpTZWNvbmQgbGluZQ=='/>";
    zerka::e2e::RenderOutputs outputs;
    zerka::e2e::Call call;
    call.client = client;
    call.s1 = document.c_str();
    call.i1 = static_cast<int>(std::size(outputs.text));
    call.i2 = static_cast<int>(std::size(outputs.family));
    call.i3 = static_cast<int>(std::size(outputs.name));
    outputs.BindTo(call);
    int failures = 0;
    const double ms =
        zerka::bench::MedianMilliseconds(runs, [&] { failures += dll.Send(L"RenderMultilineText", call) != 0; });
    if (failures) std::printf("RenderMultilineText failed %d times\n", failures);
    return ms;
}

}  // namespace

int main() {
    const zerka::e2e::ZerkaDll& dll = zerka::e2e::ZerkaDll::Instance();
    if (!dll.Loaded()) {
        std::printf("ZerkaExtension.dll or its exports not found\n");
        return 1;
    }
    const int client = dll.OpenClient();
    RenderMs(dll, client, 300, 100, 3);  // warm up fonts and classes
    const double small = RenderMs(dll, client, 300, 100, 21);
    const double large = RenderMs(dll, client, 2000, 1500, 11);
    std::printf("RenderMultilineText 300 x 100: %.2f ms per call\n", small);
    std::printf("RenderMultilineText 2000 x 1500: %.2f ms per call\n", large);

    constexpr int kWidth = 2000;
    constexpr int kHeight = 1500;
    constexpr size_t kStride = (kWidth * 3 + 3) & ~size_t{3};
    std::vector<uint8_t> rows(kStride * kHeight);
    std::mt19937 random(7);
    for (uint8_t& byte : rows) byte = static_cast<uint8_t>(random() % 4 == 0 ? 255 : random());
    const size_t bytes = size_t{kWidth} * kHeight * 4;
    std::vector<uint8_t> from(bytes, 1), to(bytes, 0);
    std::vector<uint32_t> callerBuffer(size_t{kWidth} * kHeight);

    const double memcpyMs = zerka::bench::MedianMilliseconds(21, [&] { std::memcpy(to.data(), from.data(), bytes); });
    // The same copy into memory the process has not touched yet, as every
    // new note image is.
    const double freshMemcpyMs = zerka::bench::MedianMilliseconds(21, [&] {
        std::unique_ptr<uint8_t[]> fresh(new uint8_t[bytes]);
        std::memcpy(fresh.get(), from.data(), bytes);
        asm volatile("" : : "r"(fresh.get()) : "memory");  // the copy must happen
    });
    zerka::notes::PixelStore store;
    constexpr zerka::host::ClientHandle kClient = 1;
    const double inMs = zerka::bench::MedianMilliseconds(21, [&] { store.Replace(kClient, zerka::win32::PixelsFromRows(rows.data(), kStride, kWidth, kHeight)); });
    const auto key = zerka::notes::TransparentKeyColour(static_cast<int>(0xFFFFFFFFu));
    const double outMs = zerka::bench::MedianMilliseconds(21, [&] {
        store.CopyOut(kClient, callerBuffer.data(), static_cast<int>(callerBuffer.size()), false, key);
    });
    std::printf("memcpy of %zu bytes: %.2f ms, into fresh memory %.2f ms\n", bytes, memcpyMs, freshMemcpyMs);
    std::printf("copy into the store (24-bit rows to 32-bit pixels) %.2f ms: ratio %.2f (target at most 3)\n", inMs,
                inMs / memcpyMs);
    std::printf("  the same against the memcpy into fresh memory: ratio %.2f\n", inMs / freshMemcpyMs);
    std::printf("copy out to the caller with the transparent key %.2f ms: ratio %.2f (target at most 3)\n", outMs,
                outMs / memcpyMs);
    return 0;
}
