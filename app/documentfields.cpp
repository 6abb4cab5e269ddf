/*
 * Answers the shell's TEDS field requests from the document of whichever node window was last
 * looked up. lookup binds doc_ and returns this object, so the field methods read that document
 * until the next lookup.
 */
#include "app/documentfields.h"

#include "editor/tedsnode/tedsnode.h"

namespace app {

DocumentFields::DocumentFields() : hook_(&shell::setTedsFieldLookup, [this](shell::NodeWindow& w) { return lookup(w); })
{
}

DocumentFields::~DocumentFields() = default;

shell::TedsFields* DocumentFields::lookup(shell::NodeWindow& w)
{
    auto* teds = editor::TedsNode::of(w);
    if (!teds)
        return nullptr;
    doc_ = &teds->doc;
    return this;
}

int DocumentFields::templateIndex() { return doc_->ActualTemplate(); }

bool DocumentFields::GetTEDSField(const std::string& titlePart, double& value, std::string& text, int& fieldIndex)
{
    int tmpl = 0;
    bool available = true;
    // The template index is dropped, and a field counts only when it is both found and available.
    return doc_->GetTEDSField(titlePart, value, text, tmpl, fieldIndex, &available) && available;
}

bool DocumentFields::GetParam(double& value, std::string& unit) { return doc_->GetParam(value, unit); }

} // namespace app
