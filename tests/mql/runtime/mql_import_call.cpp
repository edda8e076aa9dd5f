// Binding #import-ed functions and making their calls strictly.

#include "mql_import_call.h"

#include <windows.h>

#include <cstdlib>

namespace mql {

namespace {

// The buffers the imports of ZerkaExtension.mqh hand over for replies, with
// the argument that tells the callee their room.
const DeclaredRoom kDeclaredRooms[] = {
    {"QuonExtension_GetVersion", nullptr, "bufferLength", "buffer"},
    {"GetLocaleInfoW", nullptr, "length", "text"},
    {"lIOO0Io11o111OIOI0IO0IO1o", "EditMultilineText", "i1", "so1"},
    {"lIOO0Io11o111OIOI0IO0IO1o", "EditMultilineText", "i2", "so2"},
    {"lIOO0Io11o111OIOI0IO0IO1o", "EditMultilineText", "i3", "so3"},
    {"lIOO0Io11o111OIOI0IO0IO1o", "RenderMultilineText", "i1", "so1"},
    {"lIOO0Io11o111OIOI0IO0IO1o", "RenderMultilineText", "i2", "so2"},
    {"lIOO0Io11o111OIOI0IO0IO1o", "RenderMultilineText", "i3", "so3"},
    {"lIOO0Io11o111OIOI0IO0IO1o", "Base64UTF8ToUnicodeString", "i1", "so1"},
    {"lIOO0Io11o111OIOI0IO0IO1o", "GetLastRenderedImage", "i1", "io1"},
};

constexpr size_t kGuardBytes = 64;
constexpr unsigned char kGuard = 0xA5;

bool Listed(const char* list, const char* library) {
    if (!list) return false;
    const std::string names = std::string(";") + list + ";";
    return names.find(";" + std::string(library) + ";") != std::string::npos;
}

}  // namespace

void* ImportedFunction(const char* library, const char* name, int stackBytes) {
    HMODULE module = LoadLibraryA(library);
    if (!module) throw CriticalError(std::string("cannot load '") + library + "'");
    std::string lookedUp = name;
    if (sizeof(void*) == 4 && Listed(std::getenv("MQL_BIND_DECORATED"), library)) {
        lookedUp = "_" + lookedUp + "@" + std::to_string(stackBytes);
    }
    if (FARPROC function = GetProcAddress(module, lookedUp.c_str())) return reinterpret_cast<void*>(function);
    throw CriticalError("cannot find '" + lookedUp + "' in '" + library + "'");
}

const wchar_t* ImportCall::In(const char* name, const string& text) {
    texts_[name] = text.Text();
    if (text.Null()) return nullptr;
    passed_.push_back(text.Text());
    return passed_.back().c_str();
}

wchar_t* ImportCall::Reply(const char* name, string& text) {
    std::vector<wchar_t>& buffer = text.Buffer();
    return static_cast<wchar_t*>(
        Guard(name, buffer.data(), buffer.size(), sizeof(wchar_t),
              [&buffer](const void* data) { std::memcpy(buffer.data(), data, buffer.size() * sizeof(wchar_t)); }));
}

void* ImportCall::Guard(const char* name, const void* data, size_t elements, size_t elementSize,
                        std::function<void(const void*)> copyBack) {
    GuardedBuffer guarded;
    guarded.name = name;
    guarded.elements = elements;
    guarded.elementSize = elementSize;
    guarded.copyBack = std::move(copyBack);
    if (elements == 0) {
        buffers_.push_back(std::move(guarded));
        return nullptr;
    }
    const size_t size = elements * elementSize;
    guarded.before.assign(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + size);
    guarded.bytes.assign(kGuardBytes, kGuard);
    guarded.bytes.insert(guarded.bytes.end(), guarded.before.begin(), guarded.before.end());
    guarded.bytes.insert(guarded.bytes.end(), kGuardBytes, kGuard);
    buffers_.push_back(std::move(guarded));
    return buffers_.back().bytes.data() + kGuardBytes;
}

mql_long ImportCall::Declared(const char* buffer) const {
    const auto command = texts_.find("command");
    for (const DeclaredRoom& room : kDeclaredRooms) {
        if (function_ != room.function || std::string(buffer) != room.buffer) continue;
        if (room.command && (command == texts_.end() ||
                             command->second != std::wstring(room.command, room.command + strlen(room.command)))) {
            continue;
        }
        const auto value = values_.find(room.count);
        if (value != values_.end()) return value->second;
    }
    return -1;
}

void ImportCall::Enter() const {
    for (const GuardedBuffer& buffer : buffers_) {
        const mql_long declared = Declared(buffer.name.c_str());
        if (declared > static_cast<mql_long>(buffer.elements)) {
            throw CriticalError(function_ + ": the room declared for " + buffer.name + " is " +
                                std::to_string(declared) + ", but " + buffer.name + " has " +
                                (buffer.elements ? std::to_string(buffer.elements) : std::string("no buffer (NULL)")) +
                                (buffer.elements ? " elements" : ""));
        }
    }
}

void ImportCall::Leave() {
    for (GuardedBuffer& buffer : buffers_) {
        if (buffer.elements == 0) continue;
        const size_t size = buffer.elements * buffer.elementSize;
        const unsigned char* data = buffer.bytes.data() + kGuardBytes;
        for (size_t i = 0; i < kGuardBytes; ++i) {
            if (buffer.bytes[i] != kGuard) throw CriticalError(function_ + " wrote before the start of " + buffer.name);
            if (data[size + i] != kGuard) throw CriticalError(function_ + " wrote past the end of " + buffer.name);
        }
        const mql_long declared = Declared(buffer.name.c_str());
        if (declared >= 0) {
            const size_t room = static_cast<size_t>(declared) * buffer.elementSize;
            for (size_t i = room; i < size; ++i) {
                if (data[i] != buffer.before[i]) {
                    throw CriticalError(function_ + " wrote past the room of " + std::to_string(declared) +
                                        " declared for " + buffer.name);
                }
            }
        }
    }
    for (GuardedBuffer& buffer : buffers_) {
        if (buffer.elements) buffer.copyBack(buffer.bytes.data() + kGuardBytes);
    }
}

}  // namespace mql
