#include "dll/process_module.h"

#include "platform/win32/win32_platform.h"

namespace zerka::dll {

module::Module& ProcessModule() {
    // Destroyed at unload, under the loader lock: see Win32Platform.
    static win32::Win32Platform platform;
    static module::Module module(platform.Services());
    return module;
}

}  // namespace zerka::dll
