#pragma once
// "EditMultilineText", "RenderMultilineText" and "GetLastRenderedImage".

#include "host/handler_args.h"
#include "notes/pixel_store.h"
#include "platform/platform.h"

#include <cstdint>

namespace zerka::notes {

struct NoteServices {
    platform::NoteEditor& editor;
    platform::Regional& regional;
};

// Shows the editor for the note document in `s1`. -1 for a refused document,
// 0x8000 when the user deleted the note or accepted it empty, 0 with io1 = 0
// when cancelled, 0 with every output written and the pixels kept when
// accepted as the client's own. Errors (not XML, bad Base64, no font) are
// raised before any output is written.
int32_t EditMultilineTextCommand(const NoteServices& services, PixelStore& store, const host::HandlerArgs& args);

// The same document rendered unseen: -1 when refused, else 0 with every
// output written and the pixels kept as the client's own.
int32_t RenderMultilineTextCommand(const NoteServices& services, PixelStore& store, const host::HandlerArgs& args);

// Copies the pixels the client sees (its own last note, or the process's
// last while it has rendered none) into the caller's buffer of i1 values at
// io1, turning the colour keyed by i3 transparent, and empties them when i2
// is not 0. 1 when there is no buffer or nothing to see, else 0.
int32_t GetLastRenderedImageCommand(PixelStore& store, const host::HandlerArgs& args);

}  // namespace zerka::notes
