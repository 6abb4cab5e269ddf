#include "core/tdl/tdlstate.h"

namespace core {

namespace {
TdlState state;
std::uint64_t version = 0;  // kept across resets: a reset library is a new one
} // namespace

TdlState& tdlState() { return state; }
void resetTdlState()
{
    state = TdlState{};
    libraryChanged();
}
std::uint64_t libraryVersion() { return version; }
void libraryChanged() { ++version; }
int TemplatesLoaded() { return state.TemplateParseLast + 1; }

} // namespace core
