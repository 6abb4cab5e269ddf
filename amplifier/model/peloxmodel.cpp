// PeloxModel: loading, the job dispatcher, menus, the tree helpers and the
// demonstration tree.

#include "amplifier/model/peloxmodel.h"

#include "core/base/message.h"
#include "core/base/trace.h"
#include "core/codecs/sinumber.h"
#include "device/amplink/peloxtransport.h"
#include "device/base/devicestate.h"
#include "shell/jobs/jobqueue.h"

namespace amplifier {

namespace {

// The starting unit list; units read from channels are added to it.
constexpr const char* kUnits[] = {"C/M/S2", "C/G", "C/N", "V/M/S2", "V/G", "V/PA", "V/UNIT", "V/V", "C/U"};

// Channel nodes find their amplifier's root by this key, so roots must exist before their
// channels.
std::string rootKey(int n) { return "rootAmplifier " + std::to_string(n); }

} // namespace

PeloxModel::PeloxModel(PeloxView* view) : view_(view) {}

PeloxModel::~PeloxModel() { detachFromQueue(); }

// Checks mode 1 (Manual), hides "Fake tree", disables the tools item and controls, then posts job
// 3 so the chain is read once the queue runs.
void PeloxModel::Form_Load()
{
    HelpContextID = 28;
    mnuMode[1].checked = true;
    mnuMode[2].visible = false;
    ModeIndex = 1;
    PeloxunitItems.assign(std::begin(kUnits), std::end(kUnits));
    auto& st = amplifierState();
    st.UtidFileName = "Pelox_UTID.txt";
    st.TemplatesFileName = "Pelox_Templates.txt";
    mnuTools[0].enabled = false;
    EnableChannel(false);
    EnableTEDS(false);
    shell::jobQueue().Insert_In_JobQue(*this, AmplifierJob::ReadChain, 0LL);
    changed();
}

void PeloxModel::DoJob(AmplifierJob job, const shell::JobParam& param)
{
    switch (job) {
    case AmplifierJob::PlugAndPlaySetup:
        PnP_AutoSetup();
        break;
    case AmplifierJob::WriteTypedSensitivity:
        // The typed text is parsed as an SI number before being written.
        UpdateSens2Pelox(core::ParseSiNumber(Sensitivity), PeloxunitText);
        break;
    case AmplifierJob::WriteTedsSensitivity:
        // Without a known TEDS sensitivity, nothing is sent and only a trace line is written.
        if (TedsSensKnown)
            UpdateSens2Pelox(TedsSens, PeloxunitText);
        else
            core::logTracewindow("Sensitivity not written: the TEDS gives none");
        break;
    case AmplifierJob::ReadChain:
        ReadPeloxConfig();
        break;
    case AmplifierJob::SelectClickedNode:
        click_At_PeloxTreeView();
        break;
    case AmplifierJob::ReadTedsTitle:
        GetTeds();
        break;
    case AmplifierJob::ReadChannelTeds:
        // The Plug && Play setup runs only when the scan succeeds.
        if (ReadTrTree())
            PnP_AutoSetup();
        break;
    case AmplifierJob::RunTool:
        DoTools(static_cast<int>(shell::paramAsInteger(param)));
        break;
    default:
        core::MsgBox("No such job in PeloxF");
        break;
    }
}

void PeloxModel::Refresh() { changed(); }

void PeloxModel::mnuPelox_Click() { shell::jobQueue().Insert_In_JobQue(*this, AmplifierJob::ReadChain, 0LL); }

// Indexes 0 and 1 set the mode text, the checks and ModeIndex. Index 2 builds the demonstration
// tree without changing the mode. Any other index returns without notifying the view.
void PeloxModel::mnuMode_Click(int index)
{
    switch (index) {
    case 0:
    case 1:
        Modetext = index == 0 ? "Plug && Play" : "Manual";
        mnuMode[0].checked = index == 0;
        mnuMode[1].checked = index == 1;
        ModeIndex = index;
        break;
    case 2:
        buildDemonstrationTree();
        break;
    default:
        return;
    }
    changed();
}

void PeloxModel::mnuTools_Click(int index) { shell::jobQueue().Insert_In_JobQue(*this, AmplifierJob::RunTool, static_cast<long long>(index)); }

void PeloxModel::PeloxTreeView_NodeClick(int index)
{
    // Node indexes are 1-based; an index outside 1 to count is ignored.
    if (index < 1 || index > tree.count())
        return;
    // The selection is recorded now; job 4 selects from ClickedNode when the queue runs it.
    ClickedNode = tree.node(index).id;
    tree.selectedId = ClickedNode;
    shell::jobQueue().Insert_In_JobQue(*this, AmplifierJob::SelectClickedNode, static_cast<long long>(index));
    changed();
}

void PeloxModel::ReadTeds_Click()
{
    shell::jobQueue().Insert_In_JobQue(*this, AmplifierJob::ReadChannelTeds, 0LL);
    focusAway();
}

void PeloxModel::Sens2Pelox_Click()
{
    shell::jobQueue().Insert_In_JobQue(*this, AmplifierJob::WriteTypedSensitivity, 0LL);
    focusAway();
}

void PeloxModel::Tsens2Pelox_Click()
{
    // Forced, so it writes in either mode; TsensToPelox posts job 2 itself.
    TsensToPelox(true);
    focusAway();
}

void PeloxModel::ShowTheTEDS_Click()
{
    focusAway();
    tedsRead_.ShowTheTEDS();
}

void PeloxModel::InsertPeloxroot(int n, const std::string& description)
{
    if (n < 0)
        return;
    const int index = tree.addRoot(rootKey(n), "Amplifier " + std::to_string(n) + ": " + description, std::to_string(n));
    // An index of 0 means no node was added, and LastNode keeps its value.
    if (index != 0)
        LastNode = tree.node(index).id;
    // Resizes to exactly n + 1, so records above n are dropped.
    amplifierState().Amplifiers.resize(static_cast<std::size_t>(n) + 1);
    changed();
}

void PeloxModel::InsertPeloxCh(int amplifierNo, int channelNo, const std::string& description, const std::string& unit)
{
    // Does nothing unless the amplifier record and the channel exist.
    auto* amp = amplifierState().amplifier(amplifierNo);
    auto* ch = amp ? amp->channel(channelNo) : nullptr;
    if (!ch)
        return;
    ch->Description = description;
    ch->Unit = unit;
    // After a series of inserts, this holds the last amplifier number that got a channel.
    device::deviceState().AmplifierCount = amplifierNo;
    const int index = tree.addChild(rootKey(amplifierNo),
                                    std::to_string(channelNo) + ": " + description + ", unit: " + unit,
                                    std::to_string(channelNo));
    if (index != 0)
        LastNode = tree.node(index).id;
    changed();
}

void PeloxModel::EnableTEDS(bool on)
{
    ReadTeds.enabled = on;
    Tsens2Pelox.enabled = on;
    ShowTheTEDS.enabled = on;
    if (!on) {
        TedsTitle.clear();
        TSensitivity = "unknown";
    }
    changed();
}

void PeloxModel::EnableChannel(bool on)
{
    SensitivityCtl.enabled = on;
    PeloxunitCtl.enabled = on;
    Sens2Pelox.enabled = on;
    changed();
}

void PeloxModel::DoTools(int item)
{
    if (item != 0)
        return;
    auto& q = shell::jobQueue();
    // The queue is held while the modal download window is open and started again once it closes.
    q.TimeoutJobQue();
    view_->showDownloadWindow(device::deviceState().SelectedAmplifier);
    q.StartJobQue();
}

void PeloxModel::ClearDB()
{
    // Leaves the single placeholder record at index 0 that later resizes build on.
    amplifierState().Amplifiers.assign(1, AmplifierRecord{});
    auto& ds = device::deviceState();
    ds.SelectedChannel = 0;
    ds.SelectedAmplifier = 0;
    ds.AmplifierCount = 0;
    // Removes node 1 until none are left.
    while (tree.count() > 0)
        tree.remove(1);
    ClickedNode = 0;
    LastNode = 0;
    EnableChannel(false);
    EnableTEDS(false);
}

void PeloxModel::buildDemonstrationTree()
{
    ClearDB();
    // All three roots first, so each channel insert finds its parent key.
    for (int a = 1; a <= 3; ++a)
        InsertPeloxroot(a, "Type 6180");
    for (int a = 1; a <= 3; ++a) {
        InsertPeloxCh(a, 1, "Coravex", "mv/(m/s2)");
        InsertPeloxCh(a, 2, "Coravex", "mv/(m/s2)");
        InsertPeloxCh(a, 3, "Coravex", "mV/PA");
        InsertPeloxCh(a, 4, "Microphone", "mV/PA");
        tree.visibleId = LastNode;
    }
    focusAway();
    changed();
}

void PeloxModel::Wakeup_Pelox() { device::Pelox_Send("MLAN OFF"); }

} // namespace amplifier
