#include "device/onewire/onewirewindow.h"

namespace device {

namespace {
StandInOneWireWindow standIn;
OneWireWindow* current = nullptr;
}

void setOneWireWindow(OneWireWindow* window) { current = window; }
OneWireWindow& oneWireWindow() { return current ? *current : standIn; }

} // namespace device
