#include "host/command_registry.h"

#include "core/error.h"
#include "core/text/utf.h"

namespace zerka::host {

ClientHandle CommandRegistry::NewClient() {
    std::lock_guard<std::mutex> lock(mutex_);
    tables_.push_back(std::make_shared<const ClientTable>());
    return static_cast<ClientHandle>(tables_.size() - 1);
}

std::shared_ptr<const CommandRegistry::ClientTable> CommandRegistry::GetTable(ClientHandle clientHandle) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (clientHandle < 0 || static_cast<size_t>(clientHandle) >= tables_.size()) return nullptr;
    return tables_[static_cast<size_t>(clientHandle)];
}

void CommandRegistry::Register(ClientHandle clientHandle, std::u16string_view name, CommandHandler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (clientHandle < 0 || static_cast<size_t>(clientHandle) >= tables_.size()) return;
    std::shared_ptr<const ClientTable>& table = tables_[static_cast<size_t>(clientHandle)];
    if (table->find(name) != table->end()) {
        throw InvalidOperationError("The command \"" + text::Utf16ToUtf8(name) +
                                    "\" is already registered for this client.");
    }
    auto extended = std::make_shared<ClientTable>(*table);
    extended->emplace(std::u16string(name), handler);
    table = std::move(extended);
}

int32_t CommandRegistry::Invoke(std::u16string_view command, const HandlerArgs& args) const {
    const auto table = GetTable(args.clientHandle);
    if (!table) return -1;
    const auto entry = table->find(command);
    return entry == table->end() ? -1 : entry->second(args);
}

int32_t CommandRegistry::OpenClient(const std::vector<CommandEntry>& commands, const HandlerArgs& args) {
    if (args.clientHandle != 0) return -1;
    const ClientHandle client = NewClient();
    for (const CommandEntry& entry : commands) Register(client, entry.name, entry.handler);
    return client;
}

size_t CommandRegistry::ClientCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return tables_.size();
}

}  // namespace zerka::host
