#include "host/utility_commands.h"

#include "core/text/base64.h"
#include "host/guards.h"
#include "host/output_string.h"

namespace zerka::host {

int32_t SetClipboardTextCommand(platform::Clipboard& clipboard, const HandlerArgs& args) noexcept {
    return GuardSilently([&] {
        const std::u16string text(InputText(args.s1));
        if (text.empty()) return 0;
        return clipboard.SetText(text) ? 0 : -1;
    });
}

int32_t DeleteFileCommand(platform::FileSystem& files, const HandlerArgs& args) noexcept {
    return GuardSilently([&] {
        const std::u16string path(InputText(args.s1));
        if (path.empty()) return -1;
        return files.Remove(path) == platform::DeleteOutcome::Failed ? -1 : 0;
    });
}

int32_t FileExistsCommand(platform::FileSystem& files, const HandlerArgs& args) noexcept {
    return GuardSilently([&] {
        if (args.io1 == nullptr) return -1;
        const std::u16string path(InputText(args.s1));
        *args.io1 = !path.empty() && files.IsExistingFile(path) ? 1 : 0;
        return 0;
    });
}

int32_t Base64Utf8ToUnicodeStringCommand(const HandlerArgs& args) noexcept {
    return GuardSilently([&] {
        const std::u16string_view encoded = InputText(args.s1);
        if (encoded.empty() || args.i1 <= 0) return 0;
        WriteOutputString(args.so1, args.i1, text::DecodeBase64Utf8(encoded));
        return 0;
    });
}

}  // namespace zerka::host
