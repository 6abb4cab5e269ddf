#pragma once
// The program around the request engine as a test without windows has it: every
// ServerHost member does nothing (the main window shown, no amplifier link, the program
// may end), a record's window binds itself, a TEDS member throws as for a window of
// another kind. A test's host overrides what it watches; the program's own
// implementation (app/) has no defaults. Header only.

#include "server/engine/serverhost.h"
#include "shell/nodes/nodelist.h"
#include "shell/nodes/nodewindow.h"

#include <stdexcept>

namespace testing_support {

class QuietServerHost : public server::ServerHost {
public:
    bool mainWindowVisible() override { return true; }
    void setMainWindowVisible(bool) override {}
    bool amplifierLinkChosen() override { return false; }
    void postMainJob(shell::MainJob, int) override {}
    void endProgram() override {}
    bool mayEndProgram(std::string&) override { return true; }
    // A record's window does its own Inititiate (the TEDS members throw: no TEDS here).
    void bindNode(int record) override { shell::recordWindow(record).Inititiate(record); }
    int updateTAG(int, const std::string&, const std::string&, const std::string&, bool, std::string&) override
    {
        throw std::logic_error("no TEDS window");
    }
    bool CreateNewTEDS_force(int, const core::Currency&) override { throw std::logic_error("no TEDS window"); }
    std::vector<std::string> appendFullTEDS(int, bool) override { throw std::logic_error("no TEDS window"); }
    bool WriteNode_s(int, bool, std::string&) override { throw std::logic_error("no TEDS window"); }
    void endRequestValues() override {}
    std::string ActualNodeID() override { return {}; }
    void setActualNodeID(const std::string&) override {}
    void setSelectedNodeID(const std::string&) override {}
    bool Delete_memory() override { return false; }
    std::optional<core::TedsBuf> storedTeds(int) override { return std::nullopt; }
    void ClearNodeList() override {}
    void addNode(const std::string&) override {}
    void AddNodes() override {}
    void ReadNodes() override {}
    std::vector<std::string> nodeListIds() override { return {}; }
    void setAllowROMprg(bool) override {}
    bool DO_PrgDevice(const std::string&) override { return false; }
    void rescanAmplifierChannel() override {}
    bool Select_Channel(int) override { return false; }
};

} // namespace testing_support
