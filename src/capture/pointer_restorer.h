#pragma once
// Keeps the mouse pointer off the charts while they are copied from the
// screen.

#include "platform/platform.h"

namespace zerka::capture {

// Gives the pointer its remembered position back on Restore or, at the
// latest, when it goes out of scope.
class PointerRestorer {
public:
    PointerRestorer(platform::Cursor& cursor, platform::Point remembered) : cursor_(cursor), remembered_(remembered) {}
    PointerRestorer(const PointerRestorer&) = delete;
    PointerRestorer& operator=(const PointerRestorer&) = delete;
    ~PointerRestorer() { Restore(); }

    void Restore() {
        if (restored_) return;
        restored_ = true;
        cursor_.MoveTo(remembered_);
    }

private:
    platform::Cursor& cursor_;
    platform::Point remembered_;
    bool restored_ = false;
};

}  // namespace zerka::capture
