#include "tests/kit/minimalnodewindowfactory.h"

#include "tests/kit/minimaltedsf.h"

namespace shell {

// Hands out MinimalTedsF where the shell's factory would create its TEDS window.
std::unique_ptr<NodeWindow> MinimalNodeWindowFactory::NewTedsF() { return std::make_unique<MinimalTedsF>(); }

} // namespace shell
