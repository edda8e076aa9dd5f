#include "host/command_registry.h"

#include "core/error.h"
#include "core/text/utf.h"

namespace zerka::host {

ClientHandle CommandRegistry::NewClient() {
    std::lock_guard<std::mutex> lock(mutex_);
    tables_.emplace_back();
    return static_cast<ClientHandle>(tables_.size() - 1);
}

CommandHandler CommandRegistry::Find(ClientHandle clientHandle, std::u16string_view command) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (clientHandle < 0 || static_cast<size_t>(clientHandle) >= tables_.size()) return nullptr;
    const ClientTable& table = tables_[static_cast<size_t>(clientHandle)];
    auto entry = table.find(command);
    return entry == table.end() ? nullptr : entry->second;
}

void CommandRegistry::Register(ClientHandle clientHandle, std::u16string_view name, CommandHandler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (clientHandle < 0 || static_cast<size_t>(clientHandle) >= tables_.size()) return;
    ClientTable& table = tables_[static_cast<size_t>(clientHandle)];
    if (!table.emplace(std::u16string(name), handler).second) {
        throw InvalidOperationError("The command \"" + text::Utf16ToUtf8(name) +
                                    "\" is already registered for this client.");
    }
}

int32_t CommandRegistry::Invoke(Host& host, std::u16string_view command, const HandlerArgs& args) const {
    const CommandHandler handler = Find(args.clientHandle, command);
    return handler ? handler(host, args) : -1;
}

size_t CommandRegistry::ClientCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return tables_.size();
}

}  // namespace zerka::host
