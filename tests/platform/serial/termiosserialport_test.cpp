// The tty port against a real pseudo-terminal, and the port-number rule.

#include "platform/serial/comports.h"
#include "platform/serial/termiosserialport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

// The far side: the master of a fresh pseudo-terminal.
class Pty {
public:
    // Opens the master side with O_NOCTTY so the test process gains no controlling terminal. If
    // any step fails, `slave` stays empty, and every test checks that with ASSERT_FALSE before it
    // uses the device.
    Pty()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) {
            char name[128] = {};
            // ptsname_r writes the slave's path into the caller's buffer; that path is what the
            // port opens as its device.
            if (ptsname_r(master, name, sizeof name) == 0)
                slave = name;
            // The master is made non-blocking so that `readFor` gets an immediate failed read when
            // nothing is pending, instead of blocking past its deadline.
            fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        }
    }
    // Closing the master hangs up the slave side; HungUpTtyIsADeviceErrorNotInput depends on this
    // when it resets the Pty while the port stays open.
    ~Pty()
    {
        if (master >= 0)
            close(master);
    }
    // Collects bytes from the master until `want` bytes have arrived or `d` has passed, whichever
    // comes first. A failed or empty read sleeps 1 ms before polling again. One read can take up
    // to 64 bytes, so the result may hold more than `want`.
    std::string readFor(std::chrono::milliseconds d, std::size_t want)
    {
        std::string got;
        const auto end = std::chrono::steady_clock::now() + d;
        while (got.size() < want && std::chrono::steady_clock::now() < end) {
            char buf[64];
            const ssize_t n = read(master, buf, sizeof buf);
            if (n > 0)
                got.append(buf, static_cast<std::size_t>(n));
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return got;
    }
    int master = -1;
    std::string slave;
};

class EnvVar {
public:
    EnvVar(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        // The last argument 1 overwrites any existing value; the destructor puts the earlier value
        // back.
        setenv(name, value, 1);
    }
    ~EnvVar()
    {
        if (old_.empty())
            unsetenv(name_);
        else
            setenv(name_, old_.c_str(), 1);
    }

private:
    const char* name_;
    std::string old_;
};

// Polls the port's Input every millisecond for up to 300 ms, until at least `want` bytes are
// gathered. It returns whatever arrived, so a short result makes the caller's EXPECT_EQ fail
// instead of hanging.
std::string waitInput(platform::SerialPort& port, std::size_t want)
{
    std::string got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (got.size() < want && std::chrono::steady_clock::now() < end) {
        got += port.Input();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return got;
}

// As the expectations show, an environment override wins. Otherwise port n maps to
// /dev/ttyUSB(n-1) when that device exists, else to /dev/ttyS(n-1): port 4 gives ttyUSB3 or ttyS3.
TEST(CommPortRule, OverrideThenUsbThenBuiltIn)
{
    {
        EnvVar v("TEDSMITH_COM2", "/dev/pts/77");
        EXPECT_EQ(platform::commPortDevice(2), "/dev/pts/77");
    }
    // Clears any override inherited from the test environment, so port 4 takes the USB-or-built-in
    // path.
    unsetenv("TEDSMITH_COM4");
    const std::string usb = "/dev/ttyUSB3";
    EXPECT_EQ(platform::commPortDevice(4), access(usb.c_str(), F_OK) == 0 ? usb : "/dev/ttyS3");
}

TEST(TermiosPort, MissingDeviceFailsCleanly)
{
    EnvVar v("TEDSMITH_COM1", "/nonexistent/ttyX");
    platform::TermiosSerialPort port;
    port.setCommPort(1);
    EXPECT_FALSE(port.setPortOpen(true));
    EXPECT_FALSE(port.PortOpen());
    // The error text names the device path. Output and Input on the unopened port then do nothing
    // and report no buffered bytes.
    EXPECT_NE(port.lastError().find("/nonexistent/ttyX"), std::string::npos);
    port.Output("x");
    EXPECT_EQ(port.Input(), "");
    EXPECT_EQ(port.InBufferCount(), 0);
}

TEST(TermiosPort, NotATerminalIsRefused)
{
    platform::TermiosSerialPort port;
    // setDevicePath bypasses the port-number rule. /dev/null opens but is not a terminal, so the
    // port refuses it.
    port.setDevicePath("/dev/null");
    EXPECT_FALSE(port.setPortOpen(true));
    EXPECT_NE(port.lastError().find("not a serial device"), std::string::npos);
}

TEST(TermiosPort, TalksRawOverAPseudoTerminal)
{
    Pty pty;
    ASSERT_FALSE(pty.slave.empty());
    EnvVar v("TEDSMITH_COM3", pty.slave.c_str());
    platform::TermiosSerialPort port;
    port.setCommPort(3);
    ASSERT_TRUE(port.setSettings("9600,n,8,1"));
    ASSERT_TRUE(port.setPortOpen(true)) << port.lastError();
    EXPECT_EQ(port.devicePath(), pty.slave);

    // Raw: no echo by the line discipline, LF passes unchanged, bytes above 7Fh too.
    port.Output("conf?\n\xE9");
    // Seven bytes: the five of "conf?", the LF and the byte E9h. They arrive unchanged only if the
    // port set raw mode.
    EXPECT_EQ(pty.readFor(std::chrono::milliseconds(300), 7), "conf?\n\xE9");
    EXPECT_EQ(port.InBufferCount(), 0);

    const std::string back = "OK\r\n\x03";
    ASSERT_EQ(write(pty.master, back.data(), back.size()), static_cast<ssize_t>(back.size()));
    // A length of 1 limits each Input call to one byte; a length of 0 returns everything buffered,
    // here the remaining four bytes.
    port.setInputLen(1);
    EXPECT_EQ(waitInput(port, 1), "O");
    port.setInputLen(0);
    EXPECT_EQ(waitInput(port, 4), "K\r\n\x03");
    EXPECT_EQ(port.OutBufferCount(), 0);
    port.setOutBufferCount(0);
    EXPECT_TRUE(port.setSettings("19200,e,7,2"));
    // 12345 is not one of the supported baud rates, so the settings are rejected.
    EXPECT_FALSE(port.setSettings("12345,n,8,1")); // no such speed
    EXPECT_TRUE(port.setPortOpen(false));
    EXPECT_FALSE(port.PortOpen());
}

// Waiting for input sleeps until the far side writes, or the time is up.
TEST(TermiosWait, SleepsUntilInputArrivesOrTheTimeIsUp)
{
    Pty pty;
    ASSERT_FALSE(pty.slave.empty());
    platform::TermiosSerialPort port;
    port.setDevicePath(pty.slave);
    // Waiting for input is only possible while the port is open.
    EXPECT_FALSE(port.canWaitForInput());
    ASSERT_TRUE(port.setPortOpen(true)) << port.lastError();
    EXPECT_TRUE(port.canWaitForInput());

    using namespace std::chrono;
    const auto t0 = steady_clock::now();
    // With nothing written, the wait runs its full 200 ms and reports no input; the 190 ms bound
    // allows for timer slack.
    EXPECT_FALSE(port.waitForInput(milliseconds(200)));
    EXPECT_GE(steady_clock::now() - t0, milliseconds(190));

    // The far side writes one byte after 30 ms. The wait must wake on it, long before its 2000 ms
    // limit.
    std::thread writer([&] {
        std::this_thread::sleep_for(milliseconds(30));
        ASSERT_EQ(write(pty.master, "x", 1), 1);
    });
    const auto t1 = steady_clock::now();
    EXPECT_TRUE(port.waitForInput(milliseconds(2000)));
    EXPECT_LT(steady_clock::now() - t1, milliseconds(1000));
    writer.join();
    EXPECT_EQ(port.Input(), "x");

    // awaitInput: one step that returns at the deadline when nothing comes.
    const auto t2 = steady_clock::now();
    // Nothing arrives, so the call returns at the 10 ms deadline; the 500 ms bound only checks
    // that it does not block.
    platform::awaitInput(&port, platform::clock().now() + milliseconds(10));
    EXPECT_LT(steady_clock::now() - t2, milliseconds(500));
}

// The far end closes (a pulled USB adapter hangs the tty up the same way): poll still
// reports the tty readable, a read finds nothing; the port says why, and a wait for input
// ends without claiming input.
TEST(TermiosWait, HungUpTtyIsADeviceErrorNotInput)
{
    auto pty = std::make_unique<Pty>();
    ASSERT_FALSE(pty->slave.empty());
    platform::TermiosSerialPort port;
    port.setDevicePath(pty->slave);
    ASSERT_TRUE(port.setPortOpen(true)) << port.lastError();
    EXPECT_EQ(port.deviceError(), "");
    const std::string slave = pty->slave;
    pty.reset();

    EXPECT_EQ(port.Input(), "");
    // The device error holds the slave's path and the text for EIO.
    EXPECT_EQ(port.deviceError(), slave + " hung up (Input/output error)");
    EXPECT_FALSE(port.waitForInput(std::chrono::milliseconds(2000)));
    EXPECT_EQ(port.InBufferCount(), 0);
    // Closing the port clears the device error.
    EXPECT_TRUE(port.setPortOpen(false));
    EXPECT_EQ(port.deviceError(), "");
}

} // namespace
