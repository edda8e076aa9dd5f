#pragma once
// The composition root: the one module of the loaded DLL, on the real platform.

#include "module/module.h"

namespace zerka::dll {

// Built on first use, so the state exists before the first call is served and
// no constructor runs under the loader lock.
module::Module& ProcessModule();

}  // namespace zerka::dll
