#include "notes/note_commands.h"

#include "core/error.h"
#include "core/text/base64.h"
#include "core/text/utf.h"
#include "host/output_string.h"
#include "notes/image_name.h"
#include "notes/note_anchor.h"
#include "notes/note_document.h"
#include "notes/note_results.h"

#include <string>

namespace zerka::notes {

namespace {

// The most pixels one note may have: its image is drawn, and kept per client
// until fetched, and both must fit a 32-bit process beside the terminal.
constexpr uint64_t kMaximumNotePixels = uint64_t{64} << 20;

void CheckRenderable(const NoteDocument& note) {
    if (static_cast<uint64_t>(note.Width) * static_cast<uint64_t>(note.Height) > kMaximumNotePixels) {
        throw ArgumentError("The note of " + std::to_string(note.Width) + " x " + std::to_string(note.Height) +
                            " pixels is too large to render: a note may have at most " +
                            std::to_string(kMaximumNotePixels) + " pixels.");
    }
}

template <typename T>
void WriteIfGiven(T* slot, T value) {
    if (slot) *slot = value;
}

platform::NoteRequest PlaceNote(platform::NoteEditor& editor, const NoteDocument& note) {
    platform::NoteRequest request;
    request.look = {note.Font, note.UserText, note.TextColor, note.Background};
    request.width = note.Width;
    request.height = note.Height;
    const platform::Point anchorPoint = editor.ClientToScreen(note.Window, {note.X, note.Y});
    // The display is the one under the anchor point, before the shift.
    request.targetScreen = editor.DisplayBounds(anchorPoint);
    request.location = TopLeftFromAnchorPoint(anchorPoint, note.Anchor, note.Width, note.Height);
    return request;
}

// Everything that can fail is made before the first output is written.
void KeepAndReportAcceptedNote(platform::NoteEditor& editor, PixelStore& store, const NoteDocument& note,
                               platform::NoteResult&& result, const host::HandlerArgs& args) {
    const platform::NoteLook& look = result.look;
    const int32_t width = result.image.width;
    const int32_t height = result.image.height;
    const std::u16string encodedText = text::AsciiToUtf16(text::EncodeBase64(text::Utf16ToUtf8(look.text)));
    const std::u16string imageName = NewImageName();
    const platform::Point clientTopLeft = editor.ScreenToClient(note.Window, result.location);
    const platform::Point anchorPoint = AnchorPointFromTopLeft(clientTopLeft, note.Anchor, width, height);

    store.Replace(args.clientHandle, std::move(result.image));
    host::WriteOutputString(args.so1, args.i1, encodedText);
    host::WriteOutputString(args.so2, args.i2, look.font.family);
    host::WriteOutputString(args.so3, args.i3, imageName);
    WriteIfGiven(args.io1, NoteFlags(look.font.bold, look.font.italic, note.Anchor));
    WriteIfGiven(args.io2, PackHalves(anchorPoint.x, anchorPoint.y));
    WriteIfGiven(args.io3, static_cast<int32_t>(look.textColour));
    WriteIfGiven(args.do1, static_cast<double>(look.font.sizePoints));
    WriteIfGiven(args.do2, static_cast<double>(PackHalves(width, height)));
    WriteIfGiven(args.do3, static_cast<double>(static_cast<int32_t>(look.backColour)));
}

enum class NoteMode { Edit, Render };

int32_t MultilineTextCommand(NoteMode mode, const NoteServices& services, PixelStore& store, const host::HandlerArgs& args) {
    const std::optional<NoteDocument> note =
        ReadNoteDocument(host::InputText(args.s1), services.regional.CurrentCulture());
    if (!note) return -1;
    CheckRenderable(*note);
    const platform::NoteRequest request = PlaceNote(services.editor, *note);
    platform::NoteResult result =
        mode == NoteMode::Edit ? services.editor.Edit(request) : services.editor.Render(request);
    switch (result.outcome) {
        case platform::NoteOutcome::Deleted: return kNoteDeleted;
        case platform::NoteOutcome::Cancelled: WriteIfGiven(args.io1, 0); return 0;
        case platform::NoteOutcome::Accepted: break;
    }
    KeepAndReportAcceptedNote(services.editor, store, *note, std::move(result), args);
    return 0;
}

}  // namespace

int32_t EditMultilineTextCommand(const NoteServices& services, PixelStore& store, const host::HandlerArgs& args) {
    return MultilineTextCommand(NoteMode::Edit, services, store, args);
}

int32_t RenderMultilineTextCommand(const NoteServices& services, PixelStore& store, const host::HandlerArgs& args) {
    return MultilineTextCommand(NoteMode::Render, services, store, args);
}

int32_t GetLastRenderedImageCommand(PixelStore& store, const host::HandlerArgs& args) {
    uint32_t* buffer = reinterpret_cast<uint32_t*>(args.io1);
    if (buffer == nullptr) return 1;
    return store.CopyOut(args.clientHandle, buffer, args.i1, args.i2 != 0, TransparentKeyColour(args.i3)) ? 0 : 1;
}

}  // namespace zerka::notes
