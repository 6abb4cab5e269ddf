/*
 * Routes the port's open, read and write to the attached far end, stamping each exchange with the
 * current clock time.
 */
#include "sim/serial/memoryserialport.h"

namespace platform {

bool MemorySerialPort::openDevice(int commPort, const LineSettings& s, std::string& error)
{
    if (missing_ || (device_ && device_->hungUp())) {
        error = "Cannot open Com" + std::to_string(commPort) + ": no such port";
        return false;
    }
    if (device_)
        device_->lineSettings(s);
    return true;
}

void MemorySerialPort::readAvailable(std::string& to)
{
    // A far end that has hung up delivers nothing, and input queued by deliver() is dropped with
    // it.
    if (device_ && device_->hungUp()) {
        incoming_.clear();
        return;
    }
    if (device_)
        incoming_ += device_->sentBy(clock().now());
    to += incoming_;
    incoming_.clear();
}

void MemorySerialPort::writeBytes(const std::string& bytes)
{
    written_ += bytes;
    if (device_)
        device_->hostWrote(bytes, clock().now());
}

} // namespace platform
