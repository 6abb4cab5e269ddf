/*
 * Drives a DS2490 USB-to-1-Wire bridge through UsbTransfer. Each bus operation becomes mode and
 * communication control requests, data sent by bulk-out, and then bulk-in answer bytes or status
 * packets read back. Public operations run a do* method inside retried, which clears setupLost_,
 * and if a status packet showed EP0F, calls recover and runs the method once more. A command that
 * starts a strong pull-up calls armPullup before it and pullupStarted after it; several operations
 * first end a running pull-up with doPullupLevel(false). Transfer failures go through fail, which
 * records error_ and closes the device.
 */
#include "platform/adapters/ds2490backend.h"

#include "platform/base/clock.h"

namespace platform {

using namespace ds2490;

namespace {

// Chunk size: doBlock and doSequence split their bytes into chunks of at most this many bytes for
// blockChunk.
constexpr std::size_t kFifo = 128;  // endpoint 2 and 3 buffers
constexpr Micros kPoll{1000};       // while the adapter is still busy after the time it needs
// How long waitIdle and readBack keep polling after the initial bus time before they give up
// through fail.
constexpr Micros kIdleTimeout{2'000'000};
// Programming pulse: 60 x 8 us.
constexpr int kProgramCode = 60;
constexpr Micros kProgramTime{480};
// Strong pull-up duration steps.
constexpr Micros kPullupStep{16'000};
// armPullup falls back to code 0 (infinite) above this. For example, a 5,000,000 us hint gives 313
// steps, which is more than 254, so the pull-up becomes infinite.
constexpr int kLongestPullupCode = 0xFE;

// Maps speed_ to the bridge's speed mode value: 1 and 2 are swapped, and anything else gives 0.
int speedCode(int speed) { return speed == 2 ? 1 : speed == 1 ? 2 : 0; }

// True when any collected result code has any bit of the given mask set; an empty list gives
// false.
bool has(const std::vector<std::uint8_t>& results, int bit)
{
    for (std::uint8_t r : results)
        if ((r & bit) != 0)
            return true;
    return false;
}

} // namespace

Ds2490Backend::Ds2490Backend(std::unique_ptr<UsbTransfer> usb) : usb_(std::move(usb)) {}

std::string Ds2490Backend::description() const { return "DS2490 USB adapter " + usb_->deviceName(); }

std::string Ds2490Backend::typeVersion(int) const
{
    return "Tedsmith DS2490 USB adapter driver 1.0";
}

// The per-bit time used only to estimate waits; callers multiply it, for example 8 slots for a
// byte.
Micros Ds2490Backend::slotTime() const { return speed_ == 1 ? Micros(10) : speed_ == 2 ? Micros(72) : Micros(65); }

Micros Ds2490Backend::resetTime() const { return speed_ == 1 ? Micros(120) : Micros(1100); }

// Every failure path ends here. The device is closed, so later control calls fail until
// openSession reopens it. Returning false lets it end an `ok || fail(why)` chain.
bool Ds2490Backend::fail(const std::string& why)
{
    error_ = "DS2490 USB adapter " + usb_->deviceName() + ": " + why;
    usb_->close();
    pullup_ = false;
    pulseTimed_ = false;
    return false;
}

// Returns 1 at once if the device is already open, without setting modes again. Otherwise it opens
// the device and runs start; any failure is reported as TMEX_PORT_NOT_EXIST.
int Ds2490Backend::openSession()
{
    if (usb_->isOpen())
        return 1;
    std::string why;
    if (!usb_->open(why)) {
        error_ = "DS2490 USB adapter: " + why;
        return TMEX_PORT_NOT_EXIST;
    }
    error_.clear();
    return start() ? 1 : TMEX_PORT_NOT_EXIST;
}

// The cached pull-up state is cleared first because the device reset below cancels it. duration_ 0
// matches the pull-up duration of 0 written here, so armPullup skips a mode command until a
// different code is needed.
bool Ds2490Backend::setModes()
{
    pullup_ = false;
    pulseTimed_ = false;
    duration_ = 0;
    // The strong pull-up enabled and infinite (ended by halt); the programming pulse
    // 480 us, enabled only around a pulse.
    if (!control(kControlCmd, kCtlResetDevice, 0) || !control(kModeCmd, kModPulseEnable, kPulseEnablePullup) ||
        !control(kModeCmd, kModPullupDuration, 0) || !control(kModeCmd, kModProgramDuration, kProgramCode) ||
        !control(kModeCmd, kModSpeed, speedCode(speed_)))
        return false;
    std::vector<std::uint8_t> packet;
    std::vector<std::uint8_t> results;
    // The status after the mode commands tells whether 12 V is present; programVoltage_ gates
    // doProgramPulse and canProgram.
    if (!status(packet, results))
        return false;
    programVoltage_ = (packet[kStatusFlags] & kStatus12V) != 0;
    return true;
}

bool Ds2490Backend::start() { return setModes(); }

// The hint is rounded up to whole steps: 20,000 us gives (20,000 + 15,999) / 16,000 = 2, which is
// 32 ms. The hint is used up, so the next pull-up is infinite unless a new hint comes first.
bool Ds2490Backend::armPullup()
{
    int code = 0;
    if (hint_ > Micros(0)) {
        code = static_cast<int>((hint_.count() + kPullupStep.count() - 1) / kPullupStep.count());
        if (code > kLongestPullupCode)
            code = 0;
    }
    hint_ = Micros(0);
    armed_ = code;
    // The mode command is sent only when the code differs from the one the bridge already holds.
    if (code == duration_)
        return true;
    if (!control(kModeCmd, kModPullupDuration, code))
        return false;
    duration_ = code;
    return true;
}

// Call only after the command that starts the armed pull-up has been sent. With armed_ 0 the
// pull-up is infinite, pulseTimed_ is false, and pulseEnds_ is not used.
void Ds2490Backend::pullupStarted()
{
    pullup_ = true;
    pulseTimed_ = armed_ != 0;
    pulseEnds_ = clock().now() + kPullupStep * armed_;
}

// setupLost_ is cleared so that an EP0F seen during setModes, which begins with the device reset,
// counts as a second loss. A second loss closes the device through fail.
bool Ds2490Backend::recover()
{
    if (!usb_->isOpen())
        return false;
    setupLost_ = false;
    if (setModes() && !setupLost_)
        return true;
    return fail("setup packets are lost (EP0F) again after a device reset");
}

// Only ends a running pull-up; the device stays open until releasePort closes it.
void Ds2490Backend::closeSession()
{
    if (usb_->isOpen() && pullup_)
        pullupLevel(false);
}

void Ds2490Backend::releasePort()
{
    usb_->close();
    pullup_ = false;
}

// Every attempt is counted in traffic_, failed ones too.
bool Ds2490Backend::control(int request, int value, int index)
{
    if (!usb_->isOpen())
        return fail("the adapter is not open");
    std::string why;
    ++traffic_.usbTransfers;
    return usb_->control(request, value, index, why) || fail(why);
}

bool Ds2490Backend::bulkOut(const std::vector<std::uint8_t>& data)
{
    std::string why;
    ++traffic_.usbTransfers;
    return usb_->bulkOut(data, why) || fail(why);
}

// A missing packet, or one shorter than the 16 register bytes, closes the device. EP0F instead
// sets setupLost_ and returns false without closing, so retried can recover. Result codes are
// appended to results, not replacing what is already there.
bool Ds2490Backend::status(std::vector<std::uint8_t>& packet, std::vector<std::uint8_t>& results)
{
    std::string why;
    ++traffic_.usbTransfers;
    if (!usb_->status(packet, why))
        return fail(why.empty() ? "no status from the adapter" : why);
    if (packet.size() < kResultsAt)
        return fail("short status packet");
    if ((packet[kStatusFlags] & kStatusEp0Full) != 0) {
        // A setup packet was discarded: what this operation asked for did not all run.
        setupLost_ = true;
        error_ = "DS2490 USB adapter " + usb_->deviceName() + ": a setup packet was discarded (EP0F)";
        return false;
    }
    for (std::size_t i = kResultsAt; i < packet.size(); ++i)
        if (packet[i] != kResultDeviceDetect)
            results.push_back(packet[i]);
    return true;
}

// Idle means the idle flag is set and the communication buffer count is 0. results is cleared once
// at the start and collects the codes of every polled packet.
bool Ds2490Backend::waitIdle(Micros busy, std::vector<std::uint8_t>& results, std::vector<std::uint8_t>* last)
{
    results.clear();
    Clock& c = clock();
    // No status read before the bus can be done: the adapter reports the end, it does
    // not need to be asked every millisecond.
    if (busy > Micros(0))
        c.pause(busy);
    const TimePoint deadline = c.now() + kIdleTimeout;
    for (;;) {
        std::vector<std::uint8_t> packet;
        if (!status(packet, results))
            return false;
        // Only the final idle packet is handed to last; earlier busy packets are dropped.
        if ((packet[kStatusFlags] & kStatusIdle) != 0 && packet[kCommBufferStatus] == 0) {
            if (last)
                *last = std::move(packet);
            return true;
        }
        if (c.now() >= deadline)
            return fail("the adapter stays busy");
        c.pause(kPoll);
    }
}

// Collects bulk-in parts until n bytes have arrived, pausing kPoll between short reads. Receiving
// more than n bytes is treated as a failure.
bool Ds2490Backend::readBack(std::size_t n, std::vector<std::uint8_t>& data, Micros busy)
{
    Clock& c = clock();
    if (busy > Micros(0))
        c.pause(busy);
    data.clear();
    const TimePoint deadline = c.now() + kIdleTimeout;
    for (;;) {
        std::string why;
        std::vector<std::uint8_t> part;
        ++traffic_.usbTransfers;
        if (!usb_->bulkIn(n - data.size(), part, why)) {
            // Nothing came: a command whose setup packet was discarded never ran.
            std::vector<std::uint8_t> packet;
            std::vector<std::uint8_t> results;
            // If a status shows EP0F, this returns false without closing, leaving setupLost_ set
            // for retried. Any other cause closes the device with the bulk-in error.
            if (usb_->isOpen() && !status(packet, results) && setupLost_)
                return false;
            return fail(why);
        }
        data.insert(data.end(), part.begin(), part.end());
        if (data.size() >= n)
            break;
        if (c.now() >= deadline)
            return fail("answer of " + std::to_string(data.size()) + " bytes, " + std::to_string(n) + " expected");
        c.pause(kPoll);
    }
    if (data.size() > n)
        return fail("answer of " + std::to_string(data.size()) + " bytes, " + std::to_string(n) + " expected");
    return true;
}

// A short is checked before a missing presence, so a shorted bus reports Short even when NRS is
// also set.
ResetOutcome Ds2490Backend::doResetPulse()
{
    std::vector<std::uint8_t> results;
    ++traffic_.roundTrips;
    if (!comm(kCommReset | kFlagF | kFlagNtf, 0) || !waitIdle(resetTime(), results))
        return ResetOutcome::Failed;
    if (has(results, kResultShort))
        return ResetOutcome::Short;
    if (has(results, kResultNoPresence))
        return ResetOutcome::NoPresence;
    return ResetOutcome::Presence;
}

// The D flag carries the bit to write; any nonzero answer byte reads as 1. A failure returns value
// 0 with TMEX_PORT_NOT_EXIST.
BusResult Ds2490Backend::doBit(int b)
{
    std::vector<std::uint8_t> data;
    ++traffic_.roundTrips;
    if (!comm(kCommBitIo | (b != 0 ? kFlagD : 0), 0) || !readBack(1, data, slotTime()))
        return {0, TMEX_PORT_NOT_EXIST};
    return {data[0] != 0 ? 1 : 0, 0};
}

BusResult Ds2490Backend::doByte(int b)
{
    std::vector<std::uint8_t> data;
    ++traffic_.roundTrips;
    if (!comm(kCommByteIo, b & 0xFF) || !readBack(1, data, slotTime() * 8))
        return {0, TMEX_PORT_NOT_EXIST};
    return {data[0], 0};
}

BusResult Ds2490Backend::doByteThenPullup(int b)
{
    std::vector<std::uint8_t> data;
    ++traffic_.roundTrips;
    // The byte's answer is there when its slots are done, the pull-up runs on.
    if (!armPullup() || !comm(kCommByteIo | kFlagSpu, b & 0xFF) || !readBack(1, data, slotTime() * 8))
        return {0, TMEX_PORT_NOT_EXIST};
    pullupStarted();
    return {data[0], 0};
}

// Returns 0 on success, 1 when a node did not answer the reset, TMEX_BUS_SHORT, or
// TMEX_PORT_NOT_EXIST. For example, n 10 with read 4 writes 4 bytes as the preamble, and the 6
// bytes read come back into data + 4. With kWhole, all 10 bytes go out and 10 come back.
int Ds2490Backend::blockChunk(std::uint8_t* data, std::size_t n, bool reset, bool pullup, std::size_t read)
{
    const bool straight = read != kWhole;
    const std::size_t pre = straight ? read : n;  // bytes through EP2
    const std::size_t want = straight ? n - read : n;  // bytes back through EP3
    std::vector<std::uint8_t> out(data, data + pre);
    std::vector<std::uint8_t> in;
    ++traffic_.roundTrips;
    // The wait covers the optional reset plus 8 slots for every byte of the chunk, preamble
    // included.
    const Micros busy = (reset ? resetTime() : Micros(0)) + slotTime() * static_cast<int>(8 * n);
    // BLOCK I/O and READ STRAIGHT report no result codes, so their own RST would hide a
    // missing presence: the reset is a 1-WIRE RESET queued ahead of them.
    if (pullup && !armPullup())
        return TMEX_PORT_NOT_EXIST;
    // A READ STRAIGHT with no preamble, as in later chunks of a long read, skips the bulk-out. The
    // reset request is queued before the block command.
    const bool sent = straight ? (pre == 0 || bulkOut(out)) && (!reset || comm(kCommReset, 0)) &&
                                     comm(kCommReadStraight | static_cast<int>(pre << 8), static_cast<int>(want))
                               : bulkOut(out) && (!reset || comm(kCommReset, 0)) &&
                                     comm(kCommBlockIo | (pullup ? kFlagSpu : 0), static_cast<int>(n));
    if (!sent)
        return TMEX_PORT_NOT_EXIST;
    if (reset) {
        // The status after the bus time tells whether a node answered the reset.
        std::vector<std::uint8_t> results;
        std::vector<std::uint8_t> packet;
        // The reset's result codes are only reliable once the whole bus time has passed, hence the
        // pause before the single status read.
        clock().pause(busy);
        if (!status(packet, results))
            return TMEX_PORT_NOT_EXIST;
        if (has(results, kResultShort) || has(results, kResultNoPresence)) {
            // The block ran all the same: its pull-up is ended, its answer taken away.
            const int code = has(results, kResultShort) ? TMEX_BUS_SHORT : 1;
            if (pullup)
                pullupStarted();
            // The leftover EP3 bytes counted in the idle packet are read out, so they are not
            // taken as the answer to the next command.
            if ((pullup_ && doPullupLevel(false) < 0) || !waitIdle(Micros(0), results, &packet) ||
                (packet[kDataInStatus] > 0 && !readBack(packet[kDataInStatus], in)))
                return TMEX_PORT_NOT_EXIST;
            return code;
        }
        if (!readBack(want, in))
            return TMEX_PORT_NOT_EXIST;
    } else if (!readBack(want, in, busy)) {
        return TMEX_PORT_NOT_EXIST;
    }
    // For a whole block, want equals n and the answer fills data from its start. For READ
    // STRAIGHT, only the bytes after the preamble are overwritten, and the preamble stays as
    // written.
    std::copy(in.begin(), in.end(), data + (n - want));
    if (pullup)
        pullupStarted();
    return 0;
}

// doBlock overwrites data with the answer, so the original bytes are kept and restored before a
// retry.
int Ds2490Backend::block(std::uint8_t* data, std::size_t n)
{
    const std::vector<std::uint8_t> out(data, data + n);
    return retried([&] {
        std::copy(out.begin(), out.end(), data);
        return doBlock(data, n);
    });
}

// Steps are restored the same way before each attempt, because doSequence writes answers into
// them.
int Ds2490Backend::sequence(std::vector<BusStep>& steps)
{
    const std::vector<BusStep> out = steps;
    return retried([&] {
        steps = out;
        return doSequence(steps);
    });
}

// No reset and no pull-up; 300 bytes go as chunks of 128, 128 and 44, and the first nonzero code
// stops the loop.
int Ds2490Backend::doBlock(std::uint8_t* data, std::size_t n)
{
    for (std::size_t first = 0; first < n; first += kFifo)
        if (const int r = blockChunk(data + first, std::min(kFifo, n - first), false, false); r != 0)
            return r;
    return 0;
}

int Ds2490Backend::doSequence(std::vector<BusStep>& steps)
{
    if (pullup_ && doPullupLevel(false) < 0)
        return TMEX_PORT_NOT_EXIST;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const bool reset = steps[i].kind == BusStep::Kind::Reset;
        // A reset is sent alone unless a nonempty byte step follows it, in which case it travels
        // with that step's first chunk.
        if (reset && (i + 1 == steps.size() || steps[i + 1].kind != BusStep::Kind::Bytes ||
                      steps[i + 1].data.empty())) {
            if (const int code = resetFailureCode(doResetPulse()); code != 0)
                return code;
            continue;
        }
        if (reset)
            ++i;  // the reset goes with the block that follows it
        // Consecutive byte steps travel as one stream; the pull-up after the last.
        std::vector<std::uint8_t> stream;
        const std::size_t from = i;
        // Gathering stops at a step that is not a byte step, or right after a step with
        // pullupAfter, which is included.
        for (; i < steps.size() && steps[i].kind == BusStep::Kind::Bytes; ++i) {
            stream.insert(stream.end(), steps[i].data.begin(), steps[i].data.end());
            if (steps[i].pullupAfter)
                break;
        }
        // pullup is true only when gathering stopped on a pullupAfter step; to then counts that
        // step as part of the stream.
        const bool pullup = i < steps.size() && steps[i].pullupAfter;
        const std::size_t to = pullup ? i + 1 : i;
        // The reads at its end (FFh written), unless a pull-up follows the last byte.
        std::size_t reads = 0;
        // For example, 9 written bytes followed by 20 FFh give reads 20 and pre 9.
        while (!pullup && reads < stream.size() && stream[stream.size() - 1 - reads] == 0xFF)
            ++reads;
        const std::size_t pre = stream.size() - reads;
        // pre goes into the high byte of the command's wValue and into one FIFO, hence both
        // limits. An all-FFh stream gives pre 0.
        if (reads > 0 && pre <= kFifo && pre <= 0xFF) {
            // The written part and the first reads in one READ STRAIGHT, the rest a FIFO full
            // at a time.
            for (std::size_t first = 0; first < stream.size();) {
                // Only the first chunk carries the preamble. With pre 9 and 200 reads, the first
                // chunk is n 137 (head 9) and the second is n 72.
                const std::size_t head = first == 0 ? pre : 0;
                const std::size_t n = head + std::min(kFifo, stream.size() - first - head);
                const int r = blockChunk(stream.data() + first, n, reset && first == 0, false, head);
                // A negative code or 1 (no presence) ends the whole sequence at once.
                if (r < 0)
                    return r;
                if (r == 1)
                    return 1;
                first += n;
            }
        } else {
            for (std::size_t first = 0; first < stream.size(); first += kFifo) {
                const std::size_t n = std::min(kFifo, stream.size() - first);
                const bool last = first + n == stream.size();
                // The reset goes only with the first chunk, and the pull-up only with the last.
                const int r = blockChunk(stream.data() + first, n, reset && first == 0, pullup && last);
                if (r < 0)
                    return r;
                if (r == 1)
                    return 1;
            }
        }
        // The stream's answer bytes are scattered back into each gathered step's data, in order.
        std::size_t at = 0;
        for (std::size_t k = from; k < to; ++k) {
            std::copy_n(stream.begin() + static_cast<std::ptrdiff_t>(at), steps[k].data.size(), steps[k].data.begin());
            at += steps[k].data.size();
        }
        // Leaves i on the stream's last step, so the loop's ++i moves to the step after it.
        i = to - 1;
    }
    return 0;
}

// Returns 0 when a ROM id was read, 1 on no presence or no answer, TMEX_BUS_SHORT, or
// TMEX_PORT_NOT_EXIST. rom and discrepancies are zeroed first, so a pass that finds nothing leaves
// them all zero.
int Ds2490Backend::doSearchPass(int command, const std::array<std::uint8_t, 8>& preferred,
                              std::array<std::uint8_t, 8>& rom, std::array<std::uint8_t, 8>& discrepancies)
{
    rom.fill(0);
    discrepancies.fill(0);
    if (pullup_ && doPullupLevel(false) < 0)
        return TMEX_PORT_NOT_EXIST;
    std::vector<std::uint8_t> results;
    std::vector<std::uint8_t> packet;
    std::vector<std::uint8_t> in;
    ++traffic_.roundTrips;
    // A reset first (RST), one node at most, search only, with the discrepancy bits.
    const Micros busy = resetTime() + slotTime() * (8 + 64 * 3);
    if (!bulkOut(std::vector<std::uint8_t>(preferred.begin(), preferred.end())) ||
        !comm(kCommSearchAccess | kFlagRst | kFlagSm | kFlagRts | kFlagF | kFlagNtf, 0x0100 | (command & 0xFF)) ||
        !waitIdle(busy, results, &packet))
        return TMEX_PORT_NOT_EXIST;
    if (has(results, kResultShort))
        return TMEX_BUS_SHORT;
    // The EP3 byte count from the idle status decides how many answer bytes to read.
    const std::size_t waiting = packet[kDataInStatus];
    if (has(results, kResultNoPresence) || waiting == 0)
        return 1;
    // 8 bytes for the ROM id found; 8 discrepancy bytes more only while devices remain.
    if (waiting != 8 && waiting != 16) {
        fail("search answer of " + std::to_string(waiting) + " bytes");
        return TMEX_PORT_NOT_EXIST;
    }
    if (!readBack(waiting, in))
        return TMEX_PORT_NOT_EXIST;
    std::copy_n(in.begin(), 8, rom.begin());
    if (waiting == 16)
        std::copy_n(in.begin() + 8, 8, discrepancies.begin());
    return 0;
}

// Returns 1 when on, 0 when off, and a negative code on failure; asking for the current state
// sends nothing.
int Ds2490Backend::doPullupLevel(bool on)
{
    if (on == pullup_)
        return on ? 1 : 0;
    std::vector<std::uint8_t> results;
    std::vector<std::uint8_t> packet;
    ++traffic_.roundTrips;
    if (on) {
        // On until ended: infinite.
        hint_ = Micros(0);
        if (!armPullup() || !comm(kCommPulse, 0) || !status(packet, results))
            return TMEX_PORT_NOT_EXIST;
        // pullup_ follows the SPUA flag, so this returns 0 when the bridge did not actually start
        // the pull-up.
        pullup_ = (packet[kStatusFlags] & kStatusPullupActive) != 0;
        pulseTimed_ = false;
        return pullup_ ? 1 : 0;
    }
    if (pulseTimed_) {
        // The bridge ends it itself: one status after its end confirms it.
        const auto left = std::chrono::duration_cast<Micros>(pulseEnds_ - clock().now());
        // If the end time has already passed, the remaining time is clamped to 0 and only the
        // status is read.
        if (!waitIdle(std::max(Micros(0), left), results, &packet))
            return TMEX_PORT_NOT_EXIST;
        if ((packet[kStatusFlags] & kStatusPullupActive) != 0) {
            fail("the strong pull-up did not end");
            return TMEX_PORT_NOT_EXIST;
        }
        pullup_ = false;
        pulseTimed_ = false;
        return 0;
    }
    // An infinite pull-up ends with a halt; resume lets the next commands run.
    if (!control(kControlCmd, kCtlHaltExeIdle, 0) || !control(kControlCmd, kCtlResumeExe, 0))
        return TMEX_PORT_NOT_EXIST;
    if (!waitIdle(Micros(0), results, &packet)) {
        // A timeout here means the halt did not end the pull-up, so the generic "stays busy" text
        // is replaced.
        if (error_.find("stays busy") != std::string::npos)
            error_ = "DS2490 USB adapter " + usb_->deviceName() + ": the strong pull-up did not end";
        return TMEX_PORT_NOT_EXIST;
    }
    if ((packet[kStatusFlags] & kStatusPullupActive) != 0) {
        fail("the strong pull-up did not end");
        return TMEX_PORT_NOT_EXIST;
    }
    pullup_ = false;
    return 0;
}

// Returns false at once when no 12 V was seen at setup. Success needs no VPP result code and a
// last result code of 0, or no result codes at all.
bool Ds2490Backend::doProgramPulse()
{
    if (!programVoltage_)
        return false;
    if (pullup_ && doPullupLevel(false) < 0)
        return false;
    std::vector<std::uint8_t> results;
    ++traffic_.roundTrips;
    // 12 V enabled only for the pulse.
    if (!control(kModeCmd, kModPulseEnable, kPulseEnablePullup | kPulseEnableProgram) ||
        !comm(kCommPulse | kFlagType12V | kFlagF | kFlagNtf, 0) || !waitIdle(kProgramTime, results) ||
        !control(kModeCmd, kModPulseEnable, kPulseEnablePullup))
        return false;
    return !has(results, kResultNoProgramVoltage) && (results.empty() || results.back() == 0);
}

// Values outside 0 to 2, or the current speed, are ignored. A speed set while closed is stored,
// and setModes applies it on the next open.
void Ds2490Backend::setSpeed(int speed)
{
    if (speed < 0 || speed > 2 || speed == speed_)
        return;
    speed_ = speed;
    if (usb_->isOpen())
        control(kModeCmd, kModSpeed, speedCode(speed));
}

} // namespace platform
