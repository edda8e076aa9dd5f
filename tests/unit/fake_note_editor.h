#pragma once
// A recording double of the note editor: charts are client areas at given
// screen origins, the "user" is a function that edits the result.

#include "platform/platform.h"

#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

namespace zerka::testing {

class FakeNoteEditor : public platform::NoteEditor {
public:
    platform::Point ClientToScreen(platform::WindowHandle window, platform::Point point) override {
        const auto chart = chartOrigins.find(window);
        if (chart == chartOrigins.end()) return point;
        return {point.x + chart->second.x, point.y + chart->second.y};
    }
    platform::Point ScreenToClient(platform::WindowHandle window, platform::Point point) override {
        const auto chart = chartOrigins.find(window);
        if (chart == chartOrigins.end()) return point;
        return {point.x - chart->second.x, point.y - chart->second.y};
    }
    platform::Rect DisplayBounds(platform::Point point) override {
        displayAskedFor.push_back(point);
        for (const platform::Rect& display : displays) {
            if (point.x >= display.left && point.x < display.right && point.y >= display.top &&
                point.y < display.bottom) {
                return display;
            }
        }
        return displays.front();
    }

    platform::NoteResult Edit(const platform::NoteRequest& request) override {
        requests.push_back(request);
        platform::NoteResult result = Shown(request);
        result.outcome = platform::NoteOutcome::Accepted;
        if (user) user(result);
        if (result.outcome != platform::NoteOutcome::Accepted) result.image = {};
        return result;
    }
    platform::NoteResult Render(const platform::NoteRequest& request) override {
        requests.push_back(request);
        platform::NoteResult result = Shown(request);
        result.outcome = platform::NoteOutcome::Accepted;
        return result;
    }

    // A text area of the size asked for, kept at least as large as the
    // window's minimum allows, painted in the back colour.
    platform::NoteResult Shown(const platform::NoteRequest& request) {
        if (failToMakeWindow) throw std::runtime_error("no window");
        platform::NoteResult result;
        result.look = request.look;
        result.location = request.location;
        result.image.width = std::max(request.width, minimumWidth);
        result.image.height = std::max(request.height, minimumHeight);
        const size_t pixelCount = static_cast<size_t>(result.image.width) * result.image.height;
        // Very large notes only check the size rules; their pixels are not needed.
        if (pixelCount <= kLargestPaintedNote) result.image.pixels.assign(pixelCount, request.look.backColour);
        return result;
    }

    static constexpr size_t kLargestPaintedNote = size_t{1} << 20;

    std::map<platform::WindowHandle, platform::Point> chartOrigins;
    std::vector<platform::Rect> displays{{0, 0, 1920, 1080}};
    int32_t minimumWidth = 1;
    int32_t minimumHeight = 1;
    bool failToMakeWindow = false;
    std::function<void(platform::NoteResult&)> user;

    std::vector<platform::NoteRequest> requests;
    std::vector<platform::Point> displayAskedFor;
};

}  // namespace zerka::testing
