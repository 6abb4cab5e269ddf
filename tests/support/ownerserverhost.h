#pragma once
// A test's server host over the owners of the nodes' TEDS (TedsNode, found by record) and
// the factory's shared TEDS, as the program's bridge reaches them, without windows. A
// request's values go straight into the document (nothing ends them with the request).
// RequestNeighbours: what the TEDS owners ask of the running request. Header only.

#include "editor/model/fulltedslisting.h"
#include "editor/tedsnode/tedsnode.h"
#include "editor/tedsnode/tedsnodestate.h"
#include "editor/tedswindow/editornodewindowfactory.h"
#include "server/engine/requestengine.h"
#include "tests/support/quietserverhost.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace testing_support {

// The TEDS owners' neighbours as a running request of engine answers them.
struct RequestNeighbours final : editor::StandInTedsNeighbours {
    explicit RequestNeighbours(server::RequestEngine& e) : engine(e) {}
    int requestFamily() override { return static_cast<int>(engine.RequestFamily); }
    void requestReport(const std::string& line) override { engine.requestReport(line); }
    server::RequestEngine& engine;
};

class OwnerServerHost : public QuietServerHost {
public:
    explicit OwnerServerHost(editor::EditorNodeWindowFactory& f) : factory(f) {}

    static editor::TedsNode& teds(int record, const char* member)
    {
        auto* t = editor::TedsNode::ofRecord(record);
        if (!t)
            throw std::logic_error(shell::recordWindow(record).name() + " has no " + member);
        return *t;
    }
    void bindNode(int record) override
    {
        if (auto* t = editor::TedsNode::ofRecord(record)) {
            std::int32_t state = 0;
            t->bind(record, state);
        } else {
            QuietServerHost::bindNode(record);
        }
    }
    int updateTAG(int record, const std::string& name, const std::string& index, const std::string& value,
                  bool noValue, std::string& why) override
    {
        return teds(record, "updateTAG").doc.updateTAG(name, index, value, noValue, &why);
    }
    bool CreateNewTEDS_force(int record, const core::Currency& utid) override
    {
        return teds(record, "CreateNewTEDS_force").doc.CreateNewTEDS_force(utid);
    }
    std::vector<std::string> appendFullTEDS(int record, bool prefix) override
    {
        return editor::appendFullTEDS(teds(record, "appendFullTEDS").doc, prefix);
    }
    bool WriteNode_s(int record, bool allowRomProgramming, std::string& why) override
    {
        return teds(record, "WriteNode_s").writeForRequest(allowRomProgramming, &why);
    }
    std::optional<core::TedsBuf> storedTeds(int record) override
    {
        if (auto* t = editor::TedsNode::ofRecord(record))
            return t->doc.TedsBuf;
        return std::nullopt;
    }
    std::string ActualNodeID() override { return factory.sharedTeds().doc.ActualNodeID; }
    void setActualNodeID(const std::string& id) override { factory.sharedTeds().doc.ActualNodeID = id; }
    void setSelectedNodeID(const std::string& id) override { factory.sharedTeds().SelectedNodeID = id; }
    bool Delete_memory() override { return factory.sharedTeds().deleteForRequest(); }

    editor::EditorNodeWindowFactory& factory;
};

} // namespace testing_support
