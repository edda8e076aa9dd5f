#include "capture/window_capture.h"

#include <algorithm>

namespace zerka::capture {

namespace {

using platform::kShowMaximized;

// The show state that means "give nothing back".
constexpr uint32_t kNothingToRestore = kShowMaximized;

constexpr uint32_t kRedrawNowWithChildren =
    platform::kRedrawInvalidate | platform::kRedrawAllChildren | platform::kRedrawUpdateNow;

struct KeyMessage {
    uint32_t message;
    uint32_t wParam;
    uint32_t lParam;
};

// Left then Right, pressed and released: the chart redraws at its new size
// and its scroll position ends where it was. The flags are the system's for
// one press of each arrow key: repeat count, scan code, extended key.
constexpr KeyMessage kRedrawKeystrokes[] = {
    {platform::kKeyDown, platform::kVirtualKeyLeft, 0x014B0001},
    {platform::kKeyUp, platform::kVirtualKeyLeft, 0xC14B0001},
    {platform::kKeyDown, platform::kVirtualKeyRight, 0x014D0001},
    {platform::kKeyUp, platform::kVirtualKeyRight, 0xC14D0001},
};

// Gives the frame its remembered show state back when the capture ends,
// however it ends. A frame that was maximised already is left maximised.
class ShowStateRestorer {
public:
    ShowStateRestorer(platform::Windows& windows, platform::WindowHandle frame) : windows_(windows), frame_(frame) {}
    ShowStateRestorer(const ShowStateRestorer&) = delete;
    ShowStateRestorer& operator=(const ShowStateRestorer&) = delete;
    ~ShowStateRestorer() {
        if (previous_ == kNothingToRestore) return;
        windows_.Show(frame_, previous_);
        windows_.Update(frame_);
    }

    void Remember(uint32_t showState) { previous_ = showState; }

private:
    platform::Windows& windows_;
    platform::WindowHandle frame_;
    uint32_t previous_ = kNothingToRestore;
};

// Enables the drawing area for the keystrokes and gives the remembered
// state back, also when a step in between raises.
class EnabledForKeystrokes {
public:
    EnabledForKeystrokes(platform::Windows& windows, platform::WindowHandle window)
        : windows_(windows), window_(window), wasEnabled_(windows.IsEnabled(window)) {
        windows_.Enable(window_, true);
    }
    EnabledForKeystrokes(const EnabledForKeystrokes&) = delete;
    EnabledForKeystrokes& operator=(const EnabledForKeystrokes&) = delete;
    ~EnabledForKeystrokes() { windows_.Enable(window_, wasEnabled_); }

private:
    platform::Windows& windows_;
    platform::WindowHandle window_;
    bool wasEnabled_;
};

void ForceRedraw(const platform::Services& services, platform::WindowHandle drawArea, platform::WindowHandle frame) {
    {
        EnabledForKeystrokes enabled(services.windows, drawArea);
        services.pump.ProcessPending();
        for (const KeyMessage& key : kRedrawKeystrokes) {
            services.windows.SendKeyMessage(drawArea, key.message, key.wParam, key.lParam);
            services.pump.ProcessPending();
        }
    }
    services.windows.Redraw(frame, kRedrawNowWithChildren);
    services.pump.ProcessPending();
}

int32_t AtLeastOne(int64_t extent) { return static_cast<int32_t>(std::clamp<int64_t>(extent, 1, INT32_MAX)); }

}  // namespace

image::Image CaptureWindowImage(const platform::Services& services, platform::WindowHandle drawArea,
                                const WindowCaptureOptions& options) {
    image::Image copied;
    CaptureWindowImage(
        services, drawArea, options, [](int32_t width, int32_t height) { return image::Image(width, height); },
        [&copied](image::Image picture) { copied = std::move(picture); });
    return copied;
}

void CaptureWindowImage(const platform::Services& services, platform::WindowHandle drawArea,
                        const WindowCaptureOptions& options, const BlankPictureSource& blankPicture,
                        const CopiedPictureSink& whileShown) {
    platform::Windows& windows = services.windows;
    const platform::WindowHandle frame = windows.Parent(drawArea);
    ShowStateRestorer restorer(windows, frame);
    if (options.maximize) {
        restorer.Remember(windows.ShowState(frame));
        windows.Show(frame, kShowMaximized);
        windows.Update(frame);
        services.pump.ProcessPending();
        if (options.forceRedraw) ForceRedraw(services, drawArea, frame);
        if (options.waitAfterMaximizeMs > 0) services.pump.WaitDispatching(options.waitAfterMaximizeMs);
    }

    const platform::Rect client = windows.ClientRect(drawArea);
    const platform::Point origin = windows.ClientToScreen(drawArea, platform::Point{0, 0});
    const int32_t width = AtLeastOne(int64_t(client.right) - client.left);
    const int32_t height = AtLeastOne(int64_t(client.bottom) - client.top);
    const bool copiedWhole = client.right >= width && client.bottom >= height;
    image::Image picture = copiedWhole ? blankPicture(width, height) : image::Image(width, height);
    services.screen.Copy(picture, origin, client.right, client.bottom);
    whileShown(std::move(picture));
}

}  // namespace zerka::capture
