#pragma once
// The shipped data folder as the program folder, with its field tags and standard templates
// read as start-up reads them.

#include "core/base/corestate.h"
#include "core/lists/fieldtags.h"
#include "core/lists/listsstate.h"
#include "core/tdl/templateparser.h"
#include "tests/support/testsupport.h"

#include <memory>

namespace testing_support {

inline void readShippedTemplates()
{
    core::coreState().ProgramFolder = dataDir();
    core::listsState().FieldTagList = std::make_unique<core::Fieldtags>(dataDir());
    core::ParseTemplateFile("IEEE_Templates.tdl");
}

} // namespace testing_support
