/*
 * Runs a SerialDevice far end on a pseudo-terminal. open() creates a raw master/slave pair and
 * keeps the slave open itself. step() reads everything the host wrote on the master into the
 * device, then writes back what the device has sent by the clock's now. serve() repeats step()
 * until stopped, and output the master cannot take yet waits in unsent_ for a later step.
 * serveAmplifierOnPty ties this to an AmplifierChain and to SIGINT/SIGTERM through one
 * process-wide flag.
 */
#include "sim/amplifier/amplifierptyserver.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace platform::sim {

namespace {

// kServePoll is the pause between idle steps when the clock is not a SystemClock; kServeSlice caps
// one poll at 50 ms so the stop flag is looked at that often.
constexpr Micros kServePoll{500};
constexpr Micros kServeSlice{50000};

// Set only by the signal handler; serveAmplifierOnPty resets it before serving, so an earlier stop
// does not end a later run at once.
std::atomic<bool> stopRequested{false};

void onSignal(int) { stopRequested = true; }

} // namespace

AmplifierPtyServer::~AmplifierPtyServer() { close(); }

void AmplifierPtyServer::close()
{
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
    // With both at -1, closed() reports true and a second close() does nothing; unsent_ is cleared
    // so output meant for the old terminal never reaches a new one.
    slave_ = master_ = -1;
    unsent_.clear();
}

bool AmplifierPtyServer::open(std::string& error)
{
    close();
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        error = std::string("cannot create a pseudo-terminal: ") + std::strerror(errno);
        return false;
    }
    char name[128] = {};
    if (ptsname_r(master_, name, sizeof name) != 0) {
        error = std::string("cannot name the pseudo-terminal: ") + std::strerror(errno);
        return false;
    }
    slavePath_ = name;
    // The server's own slave descriptor keeps the terminal in use while no client has it open.
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) {
        error = "cannot open " + slavePath_ + ": " + std::strerror(errno);
        return false;
    }
    termios t{};
    if (tcgetattr(slave_, &t) == 0) {
        cfmakeraw(&t);
        cfsetispeed(&t, B9600);
        cfsetospeed(&t, B9600);
        tcsetattr(slave_, TCSANOW, &t);
    }
    // Non-blocking, so the read and write loops in step() end when the master is empty or full
    // instead of waiting.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    return true;
}

bool AmplifierPtyServer::step()
{
    if (master_ < 0)
        return false;
    if (chain_.hungUp()) {
        close();
        return true;
    }
    bool moved = false;
    char buf[256];
    for (;;) {
        // Reads until nothing is left; each chunk reaches the device stamped with the current
        // time, and any error other than EINTR (EAGAIN included) ends the loop.
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n > 0) {
            chain_.hostWrote(std::string(buf, static_cast<std::size_t>(n)), clock().now());
            moved = true;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    unsent_ += chain_.sentBy(clock().now());
    // sentBy may hang the device up as well; closing here also drops its last output, because
    // close() clears unsent_.
    if (chain_.hungUp()) {
        close();
        return true;
    }
    // A partial write leaves the rest in unsent_ to go out on a later step.
    while (!unsent_.empty()) {
        const ssize_t n = ::write(master_, unsent_.data(), unsent_.size());
        if (n > 0) {
            unsent_.erase(0, static_cast<std::size_t>(n));
            moved = true;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    return moved;
}

void AmplifierPtyServer::serve(const std::atomic<bool>& stop)
{
    while (!stop) {
        if (step())
            continue;
        // Under any other clock, time is waited out through that clock's pause instead of a poll
        // on the descriptor.
        if (!dynamic_cast<SystemClock*>(&clock())) {
            clock().pause(kServePoll);
            continue;
        }
        // Sleeps until the host writes or the next character is due (the stop flag is
        // looked at every slice).
        Micros wait = kServeSlice;
        if (const auto due = chain_.nextDue())
            wait = std::clamp(std::chrono::duration_cast<Micros>(*due - clock().now()), Micros(0), kServeSlice);
        pollfd p{master_, POLLIN, 0};
        ::poll(&p, 1, static_cast<int>((wait.count() + 999) / 1000));
    }
}

int serveAmplifierOnPty(const AmplifierSimConfig& config, std::ostream& out)
{
    AmplifierChain chain(config);
    std::string error;
    if (!chain.loadNetworks(error)) {
        out << error << std::endl;
        return 1;
    }
    AmplifierPtyServer server(chain);
    if (!server.open(error)) {
        out << error << std::endl;
        return 1;
    }
    out << server.slavePath() << std::endl;
    stopRequested = false;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    server.serve(stopRequested);
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    return 0;
}

} // namespace platform::sim
