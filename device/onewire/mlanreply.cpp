/*
 * Parses an amplifier reply once, at construction, into its quoted hex text. Bytes are then read
 * from that text as two-digit pairs, and -1 stands for any byte that is missing or not hex.
 */
#include "device/onewire/mlanreply.h"

#include <cctype>

namespace device {

namespace {

// Gives the value 0..255 of the two hex digits at pos, e.g. "3f" gives 63. It gives -1 when fewer
// than two characters remain or either one is not a hex digit.
int pairValue(const std::string& s, std::size_t pos)
{
    if (pos + 2 > s.size())
        return -1;
    int v = 0;
    for (std::size_t k = pos; k < pos + 2; ++k) {
        const unsigned char c = static_cast<unsigned char>(s[k]);
        if (!std::isxdigit(c))
            return -1;
        v = v * 16 + (std::isdigit(c) ? c - '0' : std::toupper(c) - 'A' + 10);
    }
    return v;
}

} // namespace

MlanReply::MlanReply(std::string reply) : text(std::move(reply))
{
    const auto q = text.find('"');
    if (q == std::string::npos)
        return;
    quoted = true;
    const auto end = text.find('"', q + 1);
    closed = end != std::string::npos;
    // Without a closing quote, hex runs to the end of the text.
    hex = text.substr(q + 1, closed ? end - q - 1 : std::string::npos);
}

bool MlanReply::framed() const
{
    if (!closed || hex.size() < 2 || hex.size() % 2 != 0)
        return false;
    for (std::size_t k = 0; k < hex.size(); k += 2)
        if (pairValue(hex, k) < 0)
            return false;
    // For example, "0300AB12" is 4 bytes and its first byte 03 equals 4 - 1, so it is framed.
    return pairValue(hex, 0) == static_cast<int>(hex.size() / 2) - 1;
}

int MlanReply::byteAt(std::size_t k) const { return pairValue(hex, 2 * k); }

int MlanReply::lastByte() const
{
    if (hex.size() < 2)
        return -1;
    return pairValue(hex, hex.size() - 2);
}

std::string MlanReply::from(std::size_t k) const
{
    return 2 * k < hex.size() ? hex.substr(2 * k) : std::string();
}

} // namespace device
