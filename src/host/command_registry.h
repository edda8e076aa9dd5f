#pragma once
// The process-wide list of client tables. A client handle is the index of
// its table; tables are only ever appended, so handles are never reused.

#include "host/handler_args.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace zerka::host {

// A command bound to what it works on; it may throw (the dispatcher reports).
using CommandHandler = std::function<int32_t(const HandlerArgs& args)>;

struct CommandEntry {
    std::u16string_view name;
    CommandHandler handler;
};

class CommandRegistry {
public:
    using ClientTable = std::map<std::u16string, CommandHandler, std::less<>>;

    // Appends an empty table and returns its index.
    ClientHandle NewClient();

    // A snapshot of the client's table, or null when the handle names no
    // client. Tables are replaced, never changed, so a snapshot stays valid.
    std::shared_ptr<const ClientTable> GetTable(ClientHandle clientHandle) const;

    // Adds name -> handler; does nothing for an unknown handle. Raises
    // InvalidOperationError when the table already holds the name, keeping
    // the first entry.
    void Register(ClientHandle clientHandle, std::u16string_view name, CommandHandler handler);

    // -1 for an unknown handle or command (names compare exactly), otherwise
    // the handler's result. No lock is held while the handler runs: handlers
    // show modal windows.
    int32_t Invoke(std::u16string_view command, const HandlerArgs& args) const;

    // The open command: -1 unless the caller's handle is 0; otherwise a new
    // client holding every command of the table.
    int32_t OpenClient(const std::vector<CommandEntry>& commands, const HandlerArgs& args);

    size_t ClientCount() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<const ClientTable>> tables_;
};

}  // namespace zerka::host
