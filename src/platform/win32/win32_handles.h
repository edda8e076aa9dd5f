#pragma once
// Non-copyable owners of the Win32 resources the platform code takes: each
// gives its resource back when it goes out of scope, on every path.

#include <windows.h>

#include <utility>

namespace zerka::win32 {

// An owned value released by Traits::Release unless it is Traits::Invalid().
template <typename Traits>
class Owned {
public:
    using Value = typename Traits::Value;

    Owned() = default;
    explicit Owned(Value value) : value_(value) {}
    ~Owned() { Reset(); }
    Owned(Owned&& other) noexcept : value_(std::exchange(other.value_, Traits::Invalid())) {}
    Owned& operator=(Owned&& other) noexcept {
        if (this != &other) {
            Reset();
            value_ = std::exchange(other.value_, Traits::Invalid());
        }
        return *this;
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;

    Value Get() const { return value_; }
    explicit operator bool() const { return value_ != Traits::Invalid(); }
    // Hands the value over to whoever takes it from here (the clipboard, the system).
    Value Release() { return std::exchange(value_, Traits::Invalid()); }
    void Reset(Value value = Traits::Invalid()) {
        if (value_ != Traits::Invalid()) Traits::Release(value_);
        value_ = value;
    }

private:
    Value value_ = Traits::Invalid();
};

struct KernelHandleTraits {
    using Value = HANDLE;
    static Value Invalid() { return nullptr; }
    static void Release(Value handle) { CloseHandle(handle); }
};
using KernelHandle = Owned<KernelHandleTraits>;

struct FileHandleTraits {
    using Value = HANDLE;
    static Value Invalid() { return INVALID_HANDLE_VALUE; }
    static void Release(Value handle) { CloseHandle(handle); }
};
// A handle from CreateFile, whose failure value is INVALID_HANDLE_VALUE.
using FileHandle = Owned<FileHandleTraits>;

struct MappedViewTraits {
    using Value = const void*;
    static Value Invalid() { return nullptr; }
    static void Release(Value view) { UnmapViewOfFile(view); }
};
// A view from MapViewOfFile.
using MappedView = Owned<MappedViewTraits>;

struct GlobalMemoryTraits {
    using Value = HGLOBAL;
    static Value Invalid() { return nullptr; }
    static void Release(Value memory) { GlobalFree(memory); }
};
using GlobalMemory = Owned<GlobalMemoryTraits>;

template <typename Object>
struct GdiObjectTraits {
    using Value = Object;
    static Value Invalid() { return nullptr; }
    static void Release(Value object) { DeleteObject(object); }
};
template <typename Object>
using GdiObject = Owned<GdiObjectTraits<Object>>;
using Bitmap = GdiObject<HBITMAP>;
using Font = GdiObject<HFONT>;
using Brush = GdiObject<HBRUSH>;

struct MemoryDcTraits {
    using Value = HDC;
    static Value Invalid() { return nullptr; }
    static void Release(Value dc) { DeleteDC(dc); }
};
// A DC from CreateCompatibleDC.
using MemoryDc = Owned<MemoryDcTraits>;

struct WindowTraits {
    using Value = HWND;
    static Value Invalid() { return nullptr; }
    static void Release(Value window) { DestroyWindow(window); }
};
using Window = Owned<WindowTraits>;

struct PoolWorkTraits {
    using Value = PTP_WORK;
    static Value Invalid() { return nullptr; }
    static void Release(Value work) {
        WaitForThreadpoolWorkCallbacks(work, FALSE);
        CloseThreadpoolWork(work);
    }
};
// Work of a thread pool; it is closed only after every submitted callback has
// run, so nothing a callback uses may end before it.
using PoolWork = Owned<PoolWorkTraits>;

// A DC from GetDC, given back with ReleaseDC for the same window.
class WindowDc {
public:
    explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
    ~WindowDc() {
        if (dc_) ReleaseDC(window_, dc_);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;

    HDC Get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

private:
    HWND window_;
    HDC dc_;
};

// An object selected into a DC; the previous selection comes back at the end.
class Selection {
public:
    Selection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
    ~Selection() {
        if (previous_ && previous_ != HGDI_ERROR) SelectObject(dc_, previous_);
    }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;

    explicit operator bool() const { return previous_ && previous_ != HGDI_ERROR; }

private:
    HDC dc_;
    HGDIOBJ previous_;
};

// Global memory locked for the lifetime of the object.
class GlobalLockView {
public:
    explicit GlobalLockView(HGLOBAL memory) : memory_(memory), data_(GlobalLock(memory)) {}
    ~GlobalLockView() {
        if (data_) GlobalUnlock(memory_);
    }
    GlobalLockView(const GlobalLockView&) = delete;
    GlobalLockView& operator=(const GlobalLockView&) = delete;

    void* Data() const { return data_; }
    explicit operator bool() const { return data_ != nullptr; }

private:
    HGLOBAL memory_;
    void* data_;
};

}  // namespace zerka::win32
