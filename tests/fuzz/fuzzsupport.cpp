/*
 * Gives the fuzz targets one shared process setup: a scripted message box, a virtual clock and a
 * temporary folder holding a copy of TagList.xdl. begin() must start each input: it clears the
 * box, resets core and TDL state, points ProgramFolder at the folder and creates the field tag
 * list on first use. The other helpers turn input into strings, write files into that folder,
 * split at NUL and abort on a failed check.
 */
#include "tests/fuzz/fuzzsupport.h"

#include "core/base/corestate.h"
#include "core/lists/fieldtags.h"
#include "core/lists/listsstate.h"
#include "core/tdl/tdlstate.h"
#include "platform/base/clock.h"
#include "platform/base/messagebox.h"
#include "tests/kit/scriptedmessagebox.h"
#include "tests/kit/virtualclock.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace fuzz {

namespace {

// Members are built in declaration order and destroyed in reverse, so each scoped hook is
// installed after the object it points to and removed before that object goes.
struct Environment {
    platform::ScriptedMessageBox box;
    platform::ScopedMessageBox scopedBox{box};
    platform::VirtualClock clock;
    platform::ScopedClock scopedClock{clock};
    fs::path folder;

    Environment()
    {
        // mkdtemp fills in the XXXXXX in place, so pattern names the new folder; without it no
        // target can run, hence the abort.
        char pattern[] = "/tmp/tedsmith-fuzz-XXXXXX";
        if (!::mkdtemp(pattern)) {
            std::perror("mkdtemp");
            std::abort();
        }
        folder = pattern;
        fs::copy_file(fs::path(TS_DATA_DIR) / "TagList.xdl", folder / "TagList.xdl");
    }
    ~Environment()
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

Environment& environment()
{
    // Built on the first call and kept for the whole process, so every input shares one folder and
    // the hooks stay installed.
    static Environment env;
    return env;
}

} // namespace

const fs::path& begin()
{
    auto& env = environment();
    env.box.clear();
    core::resetCoreState();
    core::resetTdlState();
    core::coreState().ProgramFolder = env.folder;
    auto& lists = core::listsState();
    if (!lists.FieldTagList)
        lists.FieldTagList = std::make_unique<core::Fieldtags>(env.folder);
    return env.folder;
}

std::string bytes(const std::uint8_t* data, std::size_t size)
{
    return std::string(reinterpret_cast<const char*>(data), size);
}

fs::path writeFile(const std::string& name, const std::string& content)
{
    const fs::path p = environment().folder / name;
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return p;
}

// Splits at the first NUL and drops it: "ab\0cd\0" gives {"ab", "cd\0"}, while text with no NUL
// gives {text, ""}, as "ab\0" does.
std::pair<std::string, std::string> splitAtNul(const std::string& text)
{
    const auto nul = text.find('\0');
    if (nul == std::string::npos)
        return {text, std::string()};
    return {text.substr(0, nul), text.substr(nul + 1)};
}

// abort ends the process, which the fuzzer reports as a crash for this input.
void check(bool ok, const char* what)
{
    if (ok)
        return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

} // namespace fuzz
