#include "core/base/settings.h"

#include "core/base/message.h"
#include "core/base/textfile.h"
#include "core/numeric/numberrules.h"
#include "platform/base/clock.h"
#include "platform/base/system.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <regex>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace {

constexpr std::size_t kKeyWidth = 40;
const std::string kSep = ": ";

// Key of a setting line: the text before the first ": ", trimmed. False for other lines.
bool lineKey(const std::string& line, std::string& key)
{
    const auto p = line.find(kSep);
    if (p == std::string::npos)
        return false;
    key = trim(line.substr(0, p));
    return true;
}

// A value that reads as a number once its commas are points ("3,5", "-1,25E3").
bool looksNumeric(const std::string& v)
{
    static const std::regex num(R"(^\s*[+-]?(\d+([.,]\d*)?|[.,]\d+)([eE][+-]?\d+)?\s*$)");
    return std::regex_match(v, num);
}

// The file's bytes once they stand still: a file caught empty or cut after a line
// (another program rewriting it in place) is read again until two reads agree.
struct Settled {
    std::optional<std::string> bytes;
    bool steady = true;
};
Settled readSettled(const std::filesystem::path& path, std::string* err)
{
    constexpr int kTries = 20;
    constexpr platform::Millis kPause{50};
    const auto whole = [](const std::string& b) { return !b.empty() && (b.back() == '\n' || b.back() == '\r'); };
    Settled s{readFileBytes(path, err)};
    for (int i = 0; s.bytes && !whole(*s.bytes); ++i) {
        if (i == kTries) {
            s.steady = false;
            break;
        }
        platform::clock().pause(kPause);
        auto again = readFileBytes(path, err);
        if (!again || *again == *s.bytes) {
            s.bytes = std::move(again);
            break;
        }
        s.bytes = std::move(again);
    }
    return s;
}

// Holds the settings file's lock while a key is read, changed and written back, so that two
// programs writing keys at once lose none. The lock is on the file itself (a write replaces
// it, so a lock taken on a file that is no longer the one at the path is taken again); it
// waits, events running, up to a few seconds.
class SettingsLock {
public:
    explicit SettingsLock(const std::filesystem::path& iniPath)
    {
        for (int i = 0; i < 250; ++i) {
            fd_ = ::open(iniPath.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
            if (fd_ < 0)
                return; // the write reports a folder it cannot use
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
                struct stat held {}, atPath {};
                if (::fstat(fd_, &held) == 0 && ::stat(iniPath.c_str(), &atPath) == 0 && held.st_ino == atPath.st_ino &&
                    held.st_dev == atPath.st_dev) {
                    return;
                }
                ::close(fd_);
                fd_ = -1;
                continue; // replaced meanwhile: lock the new file
            }
            const bool busy = errno == EWOULDBLOCK || errno == EINTR;
            ::close(fd_);
            fd_ = -1;
            if (!busy)
                return;
            platform::clock().pause(platform::Millis{20});
        }
        timedOut_ = true;
    }
    ~SettingsLock()
    {
        if (fd_ >= 0)
            ::close(fd_); // frees the lock
    }
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;
    bool failed() const { return timedOut_; }

private:
    int fd_ = -1;
    bool timedOut_ = false;
};

// A file the user made read-only (no write permission bit) or that this process may not write.
bool readOnlyFile(const std::filesystem::path& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0;
}

bool writeLine(const std::filesystem::path& iniPath, const std::string& key, std::string valueText)
{
    auto fail = [&](const std::string& why) {
        MsgBox("Error creating Value in inifile. (Function Inifile_CreateKeyWithValue)\r\n\r\nFilename = " + iniPath.string() +
               "\r\nValueName = " + key + "\r\nValue = " + valueText + (why.empty() ? "" : "\r\n\r\n" + why));
        return false;
    };
    if (key.size() > kKeyWidth)
        return fail("");
    const std::string fill(kKeyWidth - key.size(), ' ');
    SettingsLock lock(iniPath);
    if (lock.failed())
        return fail("Another program keeps the settings file busy; the setting is not stored.");
    std::vector<std::string> lines;
    const bool existed = FileExists(iniPath);
    if (existed) {
        std::string err;
        const auto read = readSettled(iniPath, &err);
        if (!read.bytes)
            return fail("");
        if (!read.steady)
            return fail("The settings file is being rewritten by another program; the setting is not stored.");
        lines = splitLines(*read.bytes);
    }
    const auto before = lines;
    bool matched = false;
    const std::string want = upper(key);
    for (auto& line : lines) {
        std::string k;
        if (lineKey(line, k) && upper(k) == want) {
            line = k + fill + kSep + valueText;
            matched = true;
        }
    }
    if (!matched)
        lines.push_back(key + fill + kSep + valueText);
    else if (lines == before)
        return true; // the file already holds the value
    if (existed && readOnlyFile(iniPath))
        return fail("The settings file is read-only; the setting is not stored.");
    // A settings file that is a link (to the user's own file) stays one: the file it names
    // is rewritten.
    std::filesystem::path target = iniPath;
    std::error_code ec;
    if (std::filesystem::is_symlink(iniPath, ec)) {
        const auto resolved = std::filesystem::canonical(iniPath, ec);
        if (!ec)
            target = resolved;
    }
    std::string err;
    if (!writeFileAtomic(target, joinCrLf(lines), &err))
        return fail("");
    return true;
}

} // namespace

std::string plainNumberText(double v)
{
    if (v == 0)
        return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    std::string s = buf;
    // %g may use an exponent; keep the plain form for ordinary magnitudes.
    if (s.find('e') != std::string::npos && std::fabs(v) >= 1e-4 && std::fabs(v) < 1e15) {
        std::snprintf(buf, sizeof buf, "%.15f", v);
        s = buf;
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.')
            s.pop_back();
    }
    for (auto& c : s)
        if (c == ',')
            c = '.';
    if (auto e = s.find('e'); e != std::string::npos)
        s[e] = 'E';
    return s;
}

bool Inifile_CreateKeyWithValue(const std::filesystem::path& iniPath, const std::string& key, const std::string& value)
{
    std::string text = value;
    if (looksNumeric(text))
        for (auto& c : text)
            if (c == ',')
                c = '.';
    return writeLine(iniPath, key, text);
}

bool Inifile_CreateKeyWithValue(const std::filesystem::path& iniPath, const std::string& key, const char* value)
{
    return Inifile_CreateKeyWithValue(iniPath, key, std::string(value ? value : ""));
}

bool Inifile_CreateKeyWithValue(const std::filesystem::path& iniPath, const std::string& key, long long value)
{
    return writeLine(iniPath, key, std::to_string(value));
}

bool Inifile_CreateKeyWithValue(const std::filesystem::path& iniPath, const std::string& key, int value)
{
    return writeLine(iniPath, key, std::to_string(value));
}

bool Inifile_CreateKeyWithValue(const std::filesystem::path& iniPath, const std::string& key, double value)
{
    return writeLine(iniPath, key, plainNumberText(value));
}

bool Inifile_CreateKeyWithValue(const std::filesystem::path& iniPath, const std::string& key, bool value)
{
    // A Boolean is written as its word, True or False (as numbers -1 and 0).
    return writeLine(iniPath, key, value ? "True" : "False");
}

namespace {

// Both readers; function names the reader in the error message.
int readValue(const std::filesystem::path& iniPath, const std::string& key, std::string& value, const char* function)
{
    value.clear();
    if (!FileExists(iniPath))
        return IniMissing;
    std::string err;
    const auto read = readSettled(iniPath, &err);
    const auto lines = read.bytes ? std::optional(splitLines(*read.bytes)) : std::nullopt;
    if (!lines) {
        MsgBox(std::string("Error reading value from inifile. (Function ") + function + ")\r\n\r\nFilename = " + iniPath.string() +
               "\r\nValueName = " + key);
        return IniReadError;
    }
    int result = IniMissing;
    const std::string want = upper(trim(key));
    for (const auto& line : *lines) {
        std::string k;
        if (!lineKey(line, k) || upper(k) != want)
            continue;
        std::string rest = line.substr(line.find(kSep) + kSep.size());
        const auto next = rest.find(kSep);
        value = next == std::string::npos ? rest : rest.substr(0, next);
        result = IniFound;
    }
    return result;
}

} // namespace

int Inifile_Read_String_Value(const std::filesystem::path& iniPath, const std::string& key, std::string& value)
{
    return readValue(iniPath, key, value, "Inifile_Read_String_Value");
}

int Inifile_Read_Integer_Value(const std::filesystem::path& iniPath, const std::string& key, int& value)
{
    value = 0;
    std::string text;
    const int r = readValue(iniPath, key, text, "Inifile_Read_Integer_Value");
    if (r != IniFound)
        return r;
    const double d = std::nearbyint(numeric::Val(text)); // default rounding mode: halves to even
    value = static_cast<int>(std::clamp(d, -32768.0, 32767.0));
    return r;
}

std::string GetEnvironmentString(const std::string& name)
{
    std::string text = name.find('%') == std::string::npos ? "%" + name + "%" : name;
    // Expand every %VAR% whose variable is defined; others stay as written.
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto a = text.find('%', i);
        if (a == std::string::npos) {
            out += text.substr(i);
            break;
        }
        const auto b = text.find('%', a + 1);
        if (b == std::string::npos) {
            out += text.substr(i);
            break;
        }
        out += text.substr(i, a - i);
        const auto v = platform::environment(text.substr(a + 1, b - a - 1));
        if (v) {
            out += *v;
            i = b + 1;
        } else {
            out += text.substr(a, b - a + 1);
            i = b + 1;
        }
    }
    if (!out.empty() && out[0] == '%')
        return "";
    std::erase(out, '\0');
    return trim(out);
}

} // namespace core
