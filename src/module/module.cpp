#include "module/module.h"

#include "host/dispatch.h"
#include "module/command_table.h"

namespace zerka::module {

Module::Module(platform::Services services)
    : services_(services), commands_(CommandTable({services_, reportFormats_, notePixels_})) {}

int32_t Module::Dispatch(const char16_t* command, const host::HandlerArgs& args) noexcept {
    return host::Dispatch(command, args, registry_, commands_, services_.messageBoxes);
}

}  // namespace zerka::module
