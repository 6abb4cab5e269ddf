#pragma once
// A DS2431 on channel 2 of amplifier 1, reached through the amplifier's 1-Wire master
// over an in-memory serial line, once per master mode.

#include "driverfixture.h"

#include "device/amplink/peloxtransport.h"
#include "sim/amplifier/amplifierchain.h"
#include "sim/onewire/simscratcheeprom.h"
#include "sim/serial/memoryserialport.h"

#include <memory>
#include <ostream>
#include <string>

namespace drivertest {

struct ModeRow {
    const char* name;
    platform::sim::MasterMode mode;
    bool addressing;
};

inline void PrintTo(const ModeRow& r, std::ostream* os) { *os << r.name; }

inline auto masterModes()
{
    return ::testing::Values(ModeRow{"MultiDrop", platform::sim::MasterMode::MultiDrop, true},
                             ModeRow{"SingleNode", platform::sim::MasterMode::SingleNode, false});
}

inline std::string modeRowName(const ::testing::TestParamInfo<ModeRow>& info) { return info.param.name; }

inline platform::sim::AmplifierSimConfig chainConfig(platform::sim::MasterMode mode)
{
    platform::sim::AmplifierSimConfig c;
    c.amplifiers[0].channels[1].master = mode;
    return c;
}

// The port is attached to nothing: each test's fixture puts the chain (or a line in
// front of it) at its far end.
class AmplifierChannel : public DriverFixture, public ::testing::WithParamInterface<ModeRow> {
protected:
    AmplifierChannel()
    {
        device::resetTransportState();
        device::DeviceState& ds = device::deviceState();
        ds.InterfaceType = device::InterfaceType::AmplifierLink;
        ds.SelectedAmplifier = 1;
        ds.SelectedChannel = 2;
        ds.AmpAddressing = GetParam().addressing;
        channelNet().addNode(node);
        nodes.listed = {node->rom().nodeId()};
    }

    platform::sim::SimNetwork& channelNet() { return chain.amplifier(1).channel(2).network(); }
    // Reads the node into back; the time slots the read took on the channel's bus.
    std::uint64_t slotsOfRead(core::TedsBuf& back)
    {
        const auto before = channelNet().slotCount();
        device::Read_Node(back, false);
        return channelNet().slotCount() - before;
    }

    platform::sim::AmplifierChain chain{chainConfig(GetParam().mode)};
    platform::MemorySerialPort port;
    platform::ScopedHook<platform::SerialPort*> portHook{&device::setPeloxPort, &port};
    std::shared_ptr<platform::sim::SimDs2431> node =
        std::make_shared<platform::sim::SimDs2431>(platform::sim::RomCode::make(0x2D, 0x0A0B0C));
};

} // namespace drivertest
