/*
 * Backs the dual-switch window with a widget-free model. Clicks and menu items only change the
 * captions, the check marks and the visibility flags, then post jobs through post; the device
 * itself is touched only inside DoJob. Each change ends with changed(), which lets the owner
 * redraw. The switch position joins the two outputs: bit 0 is SW_A and bit 1 is SW_B. GetTedsInfo
 * reads the position captions and sensitivities from the node's TEDS window and falls back to the
 * bit switches when that window or its information is missing.
 */
#include "shell/nodemodels/switchmodel.h"

#include "core/base/corestate.h"
#include "core/base/message.h"
#include "core/base/trace.h"
#include "device/base/devicestate.h"
#include "device/drivers/dualswitch.h"
#include "shell/iface/neighbourwindows.h"
#include "shell/nodes/nodelist.h"
#include "shell/nodes/tedsfields.h"
#include "shell/nodemodels/boundrecord.h"

namespace shell {

namespace {
constexpr const char* kHyphens = "--------------";
constexpr int kReadFrameWaitMs = 500;
} // namespace

SwitchDevice SwitchDevice::driver()
{
    return {device::Read_PIO_fam12, device::Set_PIO_fam12, device::Program_Powerup_fam12,
            [](const std::string& id) { device::Show_Status_fam12(id); }};
}

// The position captions start from the design defaults; GetTedsInfo may replace them one by one.
SwitchModel::SwitchModel() : device(SwitchDevice::driver()), SW_select(designPositionCaptions()) {}

void SwitchModel::postJob(Job job, long long param)
{
    // Without a post function set, the job is dropped.
    if (post)
        post(job, param);
}

void SwitchModel::Inititiate(int index)
{
    const TrRecord& r = boundRecord(index);
    NodeID = r.id;
    Info1 = GetTRName(NodeID);
    SW_A = "1";
    SW_B = "1";
    // An empty id never counts as the adaptor's own switch; that switch starts with A high and B
    // low and gets its outputs written.
    if (!NodeID.empty() && NodeID == core::coreState().SwitchNodeId) {
        Demo_adaptor = "Controlled by the TEDS editor";
        SW_A = "1";
        SW_B = "0";
        postJob(Job::Write);
    }
    Mode_Select_A();
    // GetTedsInfo lowers the count on each failed lookup; at zero the window falls back to the bit
    // switches.
    TedsInfoTries = 2;
    postJob(Job::TedsInfo);
    changed();
}

bool SwitchModel::DoJob(Job job, long long param)
{
    switch (job) {
    case Job::Read:
        // Parameter ReadFrame (1) reads into the frame's labels; any other value reads into the
        // output captions.
        if (param == ReadFrame)
            readFrame();
        else
            Read_SW();
        break;
    case Job::Write:
        // Parameter 1 drives both outputs high, whatever the captions say.
        Write_SW(param == BothHigh);
        break;
    case Job::Status:
        ShowStatus();
        break;
    case Job::Powerup:
        ProgramPowerup();
        break;
    case Job::TedsInfo:
        GetTedsInfo();
        break;
    default:
        return false;
    }
    // Only a job that ran is reported as a change.
    changed();
    return true;
}

void SwitchModel::Mode_Select_A()
{
    ModeSelectorVisible = !mnuMode[BitSwitches];
    DIP_SwitchVisible = mnuMode[BitSwitches];
}

void SwitchModel::Mode_Select_B()
{
    if (mnuMode[ReadPio]) {
        ModeSelectorVisible = true;
        DIP_SwitchVisible = false;
        FrameReadVisible = true;
    } else {
        FrameReadVisible = false;
    }
}

void SwitchModel::mnuMode_Click(int index)
{
    if (index < 0 || index > 2)
        return;
    // The item is toggled first, so the cases below see its new state.
    mnuMode[static_cast<std::size_t>(index)] = !mnuMode[static_cast<std::size_t>(index)];
    switch (index) {
    case ReadAfterWrite:
        FrameReadVisible = false;
        mnuMode[ReadPio] = false;
        if (mnuMode[ReadAfterWrite])
            postJob(Job::Read);
        break;
    case BitSwitches:
        FrameReadVisible = false;
        mnuMode[ReadPio] = false;
        Mode_Select_A();
        break;
    case ReadPio:
        Mode_Select_B();
        postJob(Job::Write, BothHigh);
        mnuMode[BitSwitches] = false;
        break;
    default:
        break;
    }
    // Turning Read PIO off queues the both-high write and then this plain write, so the captions'
    // outputs are back once both have run.
    if (!mnuMode[ReadPio])
        postJob(Job::Write);
    changed();
}

void SwitchModel::mnuTools_Click(int index)
{
    if (index == 0) {
        postJob(Job::Status);
    } else if (index == 1) {
        if (core::MsgBox("Are you sure you will program the powerup state ?", platform::MsgOkCancel) == platform::MsgOK)
            postJob(Job::Powerup);
    }
}

void SwitchModel::Toggel_sw(const std::string& which)
{
    std::string& caption = which == "A" ? SW_A : SW_B;
    // The chosen output flips, for example "1" becomes "0".
    caption = caption == "1" ? "0" : "1";
    Sync_SW_select();
    postJob(Job::Write);
    changed();
}

void SwitchModel::Sync_SW_select()
{
    const bool a = SW_A == "1";
    const bool b = SW_B == "1";
    // For example, A "1" and B "0" give position 1, and both "1" give position 3.
    selectPosition((a ? 1 : 0) + (b ? 2 : 0));
}

void SwitchModel::selectPosition(int index)
{
    // An unchanged position returns here without running the click.
    if (index == position)
        return;
    position = index;
    SW_select_Click(index);
}

void SwitchModel::SW_select_Click(int index)
{
    // For example, index 2 sets A "0" and B "1".
    if (index < 0 || index > 3)
        return;
    position = index;
    SW_A = (index & 1) ? "1" : "0";
    SW_B = (index & 2) ? "1" : "0";
    postJob(Job::Write);
    // Only the gain positions carry a sensitivity; 0 and 3 hand the amplifier nothing.
    if (device::deviceState().InterfaceType == device::InterfaceType::AmplifierLink && (index == 1 || index == 2)) {
        // The sensitivities stay 0 unless the TEDS supplied the gains.
        amplifierWindow().setTsens(PositionSensitivity[static_cast<std::size_t>(index)], PositionUnit);
        amplifierWindow().TsensToPelox(false);
    }
    changed();
}

void SwitchModel::Form_Activate()
{
    SW_B = "1";
    SW_A = "1";
    Sync_SW_select();
    changed();
}

void SwitchModel::Read_SW()
{
    bool a = false, b = false, failed = false;
    device.Read_PIO_fam12(NodeID, a, b, failed);
    if (failed) {
        // Nothing was read: the outputs are not rewritten from a guess.
        core::Tracewindow("Switch " + NodeID + ": reading PIO-A/B failed");
        return;
    }
    SW_A = a ? "1" : "0";
    SW_B = b ? "1" : "0";
    Sync_SW_select();
}

void SwitchModel::Write_SW(bool bothHigh)
{
    if (bothHigh) {
        device.Set_PIO_fam12(NodeID, true, true);
        return;
    }
    device.Set_PIO_fam12(NodeID, SW_A == "1", SW_B == "1");
    // With Read after Write checked, the outputs are read back into the captions.
    if (mnuMode[ReadAfterWrite])
        Read_SW();
}

void SwitchModel::ShowStatus() { device.Show_Status_fam12(NodeID); }

void SwitchModel::ProgramPowerup()
{
    device.Program_Powerup_fam12(NodeID, SW_A == "1", SW_B == "1");
    // The status is shown after programming, so the new power-up state can be seen.
    device.Show_Status_fam12(NodeID);
}

void SwitchModel::cbRead_Click()
{
    lbPIOA = kHyphens;
    lbPIOB = kHyphens;
    changed();
    postJob(Job::Read, ReadFrame);
}

void SwitchModel::readFrame()
{
    // The read waits 500 ms before touching the device.
    core::Delay(kReadFrameWaitMs);
    bool a = false, b = false, failed = false;
    device.Read_PIO_fam12(NodeID, a, b, failed);
    if (failed) {
        core::Tracewindow("Switch " + NodeID + ": reading PIO-A/B failed");
        lbPIOA = "PIO-A = ?";
        lbPIOB = "PIO-B = ?";
        return;
    }
    lbPIOA = a ? "PIO-A = 1" : "PIO-A = 0";
    lbPIOB = b ? "PIO-B = 1" : "PIO-B = 0";
}

void SwitchModel::GetTedsInfo()
{
    NodeWindow* tedsWindow = nullptr;
    if (!GetTedsObject(NodeID, "TEDS", tedsWindow) || !tedsWindow) {
        // At zero or below, the controls are arranged without TEDS information.
        --TedsInfoTries;
        if (TedsInfoTries <= 0)
            Arrange_SwitchControls(false, false);
        return;
    }
    TedsFields* fields = tedsFieldsOf(*tedsWindow);
    if (!fields) {
        Arrange_SwitchControls(false, false);
        return;
    }
    const SwitchTedsInfo info = readSwitchTedsInfo(*fields);
    UserData = info.userData;
    if (!info.hasInfo) {
        Arrange_SwitchControls(false, info.hasUserData);
        return;
    }
    if (info.gainsFound) {
        // A position without a caption in the TEDS keeps the one it has.
        for (std::size_t i = 0; i < SW_select.size(); ++i)
            if (info.captions[i])
                SW_select[i] = *info.captions[i];
        PositionSensitivity[1] = info.sensitivity[1];
        PositionSensitivity[2] = info.sensitivity[2];
        PositionUnit = info.unit;
    }
    Arrange_SwitchControls(true, info.hasUserData);
}

void SwitchModel::Arrange_SwitchControls(bool hasInfo, bool hasUserData)
{
    // Without TEDS information, the bit switches are checked and shown in place of the position
    // selector.
    mnuMode[BitSwitches] = !hasInfo;
    Mode_Select_A();
    UserDataVisible = hasUserData;
}

} // namespace shell
