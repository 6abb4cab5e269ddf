/*
 * Drives a Linux tty as a serial port. configure() turns LineSettings into a raw termios setup
 * with no flow control. The overrides keep the open descriptor in fd_ and queue text that the
 * kernel did not accept in unsent_. Each read, output count or wait first pushes that queue on
 * with flushPending(). The first read, write or hang-up failure is kept in deviceError_ until the
 * port is closed or opened again.
 */
#include "platform/serial/termiosserialport.h"

#include "platform/serial/comports.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {

// Only the rates listed here are taken; any other baud gives B0, which configure() treats as a
// refusal.
speed_t baudConstant(int baud)
{
    switch (baud) {
    case 110: return B110;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
    }
}

bool configure(int fd, const LineSettings& s)
{
    const speed_t speed = baudConstant(s.baud);
    if (speed == B0)
        return false;
    termios t{};
    if (tcgetattr(fd, &t) != 0)
        return false;
    // Raw mode first, so the flags set below are the only changes from a plain byte stream.
    cfmakeraw(&t);
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    // Clears size, parity, stop-bit and hardware flow-control flags before setting them from s;
    // CLOCAL makes the modem status lines count for nothing.
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    t.c_cflag |= CLOCAL | CREAD;
    // Any data-bit count other than 5, 6 or 7 gives eight bits.
    switch (s.dataBits) {
    case 5: t.c_cflag |= CS5; break;
    case 6: t.c_cflag |= CS6; break;
    case 7: t.c_cflag |= CS7; break;
    default: t.c_cflag |= CS8; break;
    }
    // Any parity letter other than e, o, m or s leaves parity off.
    if (s.parity == 'e' || s.parity == 'o') {
        t.c_cflag |= PARENB;
        if (s.parity == 'o')
            t.c_cflag |= PARODD;
    } else if (s.parity == 'm' || s.parity == 's') {
#ifdef CMSPAR
        // With CMSPAR the parity bit is fixed: PARODD makes it mark (1), without it space (0).
        t.c_cflag |= PARENB | CMSPAR;
        if (s.parity == 'm')
            t.c_cflag |= PARODD;
#else
        return false;
#endif
    }
    // Both 15 and 20 give two stop bits; 10 gives one.
    if (s.stopBits10 > 10)
        t.c_cflag |= CSTOPB;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    // VMIN and VTIME of 0 make read() return at once with whatever has arrived, even nothing.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    return tcsetattr(fd, TCSANOW, &t) == 0;
}

} // namespace

TermiosSerialPort::~TermiosSerialPort() { closeDevice(); }

std::string TermiosSerialPort::devicePath() const
{
    // The path in use while open, so a later setDevicePath or port number change does not alter
    // the answer.
    if (!openedPath_.empty())
        return openedPath_;
    return path_.empty() ? commPortDevice(CommPort()) : path_;
}

bool TermiosSerialPort::openDevice(int commPort, const LineSettings& s, std::string& error)
{
    const std::string path = path_.empty() ? commPortDevice(commPort) : path_;
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = "Cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    if (!isatty(fd)) {
        ::close(fd);
        error = "Cannot open " + path + ": not a serial device";
        return false;
    }
    // Only an EBUSY failure of the exclusive-mode request refuses the port; any other failure lets
    // opening go on.
    if (ioctl(fd, TIOCEXCL) != 0 && errno == EBUSY) {
        ::close(fd);
        error = "Cannot open " + path + ": port in use";
        return false;
    }
    if (!configure(fd, s)) {
        ::close(fd);
        error = "Cannot set up " + path + " for " + Settings();
        return false;
    }
    // Drops anything received or queued before the new settings applied.
    tcflush(fd, TCIOFLUSH);
    fd_ = fd;
    openedPath_ = path;
    unsent_.clear();
    deviceError_.clear();
    return true;
}

void TermiosSerialPort::closeDevice()
{
    if (fd_ >= 0) {
        // Leaves exclusive mode before closing; with no open descriptor only the fields are reset,
        // so the destructor can call this after a close.
        ioctl(fd_, TIOCNXCL);
        ::close(fd_);
    }
    fd_ = -1;
    openedPath_.clear();
    unsent_.clear();
    deviceError_.clear();
}

bool TermiosSerialPort::applySettings(const LineSettings& s) { return fd_ >= 0 && configure(fd_, s); }

void TermiosSerialPort::readAvailable(std::string& to)
{
    if (fd_ < 0)
        return;
    // Queued output moves on at every read, so text stays on its way while the caller only polls
    // input.
    flushPending();
    char buf[256];
    // Reads in 256-byte chunks until nothing is left (EAGAIN), retrying calls that a signal
    // interrupted.
    for (;;) {
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n > 0) {
            to.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // EIO, ENXIO, ENODEV: the device went away (an unplugged USB adapter, the far end
        // of a pseudo-terminal closed). Nothing arrives; deviceError() says why.
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            noteError("read", errno);
        // A hung-up tty reads as empty, like one with nothing waiting; only poll tells.
        if (n == 0)
            checkHangUp(0);
        break;
    }
}

bool TermiosSerialPort::checkHangUp(int waitMs)
{
    // A waitMs of 0 only looks at the state and does not block.
    pollfd p{fd_, POLLIN, 0};
    int n;
    do
        n = ::poll(&p, 1, waitMs);
    while (n < 0 && errno == EINTR);
    if (n > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        noteHangUp();
        return true;
    }
    return false;
}

void TermiosSerialPort::noteHangUp()
{
    // Only the first failure is kept.
    if (deviceError_.empty())
        deviceError_ = openedPath_ + " hung up (" + std::strerror(EIO) + ")"; // what its writes return
}

void TermiosSerialPort::flushPending()
{
    while (!unsent_.empty()) {
        // A partial write removes just the bytes written; the rest stays at the front of unsent_
        // for the next call.
        const ssize_t n = ::write(fd_, unsent_.data(), unsent_.size());
        if (n > 0) {
            unsent_.erase(0, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            noteError("write", errno);
        break;
    }
}

void TermiosSerialPort::noteError(const char* what, int code)
{
    if (deviceError_.empty())
        deviceError_ = std::string("cannot ") + what + " " + openedPath_ + ": " + std::strerror(code);
}

void TermiosSerialPort::writeBytes(const std::string& bytes)
{
    if (fd_ < 0)
        return;
    // New bytes join the end of unsent_, so they never overtake bytes an earlier call left
    // waiting.
    unsent_ += bytes;
    flushPending();
}

int TermiosSerialPort::pendingOutput()
{
    if (fd_ < 0)
        return 0;
    flushPending();
    int queued = 0;
    // The kernel's output queue plus the bytes still held here, e.g. 10 queued and 5 unsent give
    // 15; a failing ioctl counts the kernel part as 0.
    if (ioctl(fd_, TIOCOUTQ, &queued) != 0)
        queued = 0;
    return queued + static_cast<int>(unsent_.size());
}

void TermiosSerialPort::breakSignal()
{
    if (fd_ >= 0)
        tcsendbreak(fd_, 0);
}

void TermiosSerialPort::dropOutput()
{
    // Both the bytes held here and those in the kernel's output queue are dropped.
    unsent_.clear();
    if (fd_ >= 0)
        tcflush(fd_, TCOFLUSH);
}

bool TermiosSerialPort::waitReadable(Micros maxWait)
{
    // A port that has already failed does not wait, so callers fall back to polling.
    if (fd_ < 0 || !deviceError_.empty())
        return false;
    // Output is pushed before sleeping, so the wait does not hold it back.
    flushPending();
    pollfd p{fd_, POLLIN, 0};
    // Rounded up, so a wait of a few microseconds still gives up the CPU.
    const auto ms = static_cast<int>((maxWait.count() + 999) / 1000);
    for (;;) {
        const int n = ::poll(&p, 1, ms);
        if (n < 0 && errno == EINTR)
            continue;
        // Linux reports a hung-up tty as readable too (POLLIN with POLLHUP or POLLERR),
        // though a read finds nothing: the device failed, and deviceError() says so.
        if (n > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            noteHangUp();
            return false;
        }
        // A timeout (n 0) or a wake without POLLIN both give false.
        return n > 0 && (p.revents & POLLIN) != 0;
    }
}

} // namespace platform
