#pragma once
// The template library: every template read at start-up, in file order.

#include "core/tdl/templaterecord.h"

#include <cstdint>
#include <vector>

namespace core {

struct TdlState {
    // Templates 0 .. TemplateLast, then one spare empty record.
    std::vector<TemplateRecord> Templates = std::vector<TemplateRecord>(1);
    int TemplateLast = 0;        // last complete template (readers loop 0 .. TemplateLast)
    int TemplateParseLast = -1;  // the parser's running last index
};

TdlState& tdlState();
void resetTdlState();

// Grows with every change of the library: a template parsed or dropped, the library
// reset. What was drawn from the library is current while it stays the same. Code that
// edits Templates in place calls libraryChanged().
std::uint64_t libraryVersion();
void libraryChanged();

// Number of templates loaded so far.
int TemplatesLoaded();

} // namespace core
