/*
 * Implements the document's flow. GetTemplate empties the grid and finds the image's template; the
 * search runs again only when the image or library changed. ShowForm then picks the display, and
 * ShowTeds decodes every field into its row. An edit goes from commitRow to updatebuf. updatebuf
 * encodes the rows whose text differs from the decoded one, rebuilds the bytes, shows the image
 * again, and attaches a notice to each row whose text did not fit. Each visible change is reported
 * through the observer, when one is set.
 */
#include "editor/model/tedsdocument.h"

#include "core/base/corestate.h"
#include "core/base/message.h"
#include "core/tdl/tdlstate.h"
#include "core/teds/bitfields.h"
#include "device/memimage/familytable.h"
#include "editor/model/fieldtypes.h"

#include <algorithm>
#include <utility>

namespace editor {

namespace {

// A refused text: the field keeps its bits.
EncodeResult refused(std::string reason)
{
    // Used where no codec can run, for example no such row or an unknown type. kept marks the
    // field's bits as untouched.
    EncodeResult r;
    r.fit = core::ValueFit::Refused;
    r.reason = std::move(reason);
    r.kept = true;
    return r;
}

} // namespace

// A new document starts as not read, before any image exists.
TedsDocument::TedsDocument() { TedsBuf.Status = core::TedsStatusNotRead; }

int TedsDocument::fieldLast() const
{
    const auto* t = hasLibraryTemplate() ? templateAt(actualTemplate_) : nullptr;
    // The result is capped to the last row, because the grid has kRowCount rows.
    return t ? std::min(t->fieldLast, kRowCount - 1) : -1;
}

bool TedsDocument::hasLibraryTemplate() const
{
    // TemplateLast + 1, the node-list pseudo-template, fails here, and so does an index with no
    // record.
    return actualTemplate_ >= 0 && actualTemplate_ <= core::tdlState().TemplateLast && templateAt(actualTemplate_);
}

// ----- Editing ---------------------------------------------------------------------

void TedsDocument::setRowValue(int k, const std::string& text) { rows.at(static_cast<std::size_t>(k)).value = text; }

void TedsDocument::setNodeIdText(const std::string& text) { NodeIdText = text; }

void TedsDocument::commitRow(int k, const std::string& text)
{
    // Returning before setRowValue stops a description from ever being stored as a value.
    if (view_.descriptionView())
        return;  // the box shows a description: nothing of it reaches the bits
    setRowValue(k, text);
    if (TedsShown)
        updatebuf();
}

// ----- Grid ------------------------------------------------------------------------

void TedsDocument::Clearfields()
{
    view_.clear(rows);
    // With TedsShown false, updatebuf does nothing until a display sets it again.
    TedsShown = false;
    notifyLayout();
    notifyTexts();
}

void TedsDocument::FormatFields(int templateIndex)
{
    RowDisplay::format(rows, templateAt(templateIndex));
    notifyLayout();
    // format makes rows visible but leaves their locks alone, so the last lock state is applied
    // again.
    SetLockState(view_.lockState());
}

void TedsDocument::SetLockState(int state)
{
    // The basic rows are locked only when the register is locked and the image's family has an
    // application register.
    const bool basicLocked = AppRomLocked && device::hasAppRegister(TedsBuf.Family);
    view_.lock(rows, NodeIdLocked, templateAt(actualTemplate_), state, basicLocked);
    notifyLocks();
}

void TedsDocument::SwopToolTips()
{
    view_.toggleView();
    // Formatting again sends layoutChanged and reapplies the locks for the new view.
    FormatFields(actualTemplate_);
    notifyTexts();
}

void TedsDocument::setDescriptionView(bool on)
{
    // A call with the view already in that state does nothing.
    if (on != view_.descriptionView())
        SwopToolTips();
}

// ----- Matching and display ---------------------------------------------------------

ManufacturerLevels& TedsDocument::levels()
{
    const auto* rec = templateAt(actualTemplate_);
    // The cache is keyed by index and record address, so a record that moved after the library
    // changed is also recomputed.
    if (levelsTemplate_ != actualTemplate_ || levelsRecord_ != rec) {
        levels_ = rec ? manufacturerLevelsOf(*rec) : ManufacturerLevels{};
        levelsTemplate_ = actualTemplate_;
        levelsRecord_ = rec;
    }
    return levels_;
}

TemplateMatch TedsDocument::matchOfImage()
{
    const auto& lib = core::tdlState();
    KeptMatch& k = keptMatch_;
    // A kept match is reused only when the bytes, size, layout, library version, TemplateLast and
    // template count are all unchanged.
    if (k.valid && k.size == TedsBuf.Size && k.draftLayout == TedsBuf.DraftLayout && k.bytes == TedsBuf.Bytes &&
        k.library == core::libraryVersion() && k.templateLast == lib.TemplateLast && k.templates == lib.Templates.size())
        return k.match;
    k.match = TemplateMatcher(TedsBuf).find(Title);
    k.bytes = TedsBuf.Bytes;
    k.size = TedsBuf.Size;
    k.draftLayout = TedsBuf.DraftLayout;
    k.library = core::libraryVersion();
    k.templateLast = lib.TemplateLast;
    k.templates = lib.Templates.size();
    k.valid = true;
    return k.match;
}

bool TedsDocument::GetTemplate(int& index)
{
    // Clearing first leaves the grid empty on every return until ShowForm.
    Clearfields();
    core::BytesToBits(TedsBuf);  // the bytes are the truth
    const TemplateMatch match = matchOfImage();
    index = match.index;
    actualTemplate_ = index;
    TedsManufacturerId = match.manufacturerId;
    // A node list is not formatted; ShowForm shows it through the observer.
    if (match.kind == TemplateMatch::NodeList)
        return true;
    // actualTemplate_ keeps the index returned by the failed match.
    if (match.kind == TemplateMatch::None) {
        Title = kTemplateNotFound;
        notifyTexts();
        return false;
    }
    TedsBuf.TemplateIndex = index;
    FormatFields(index);
    if (auto* hook = templateDialogHook())
        hook->prepareForTemplate(*this, index, true);
    // Without a MANUFACTURER field the id found by the title lookup stands.
    if (levels().ManuLevelLast >= 0 || TedsManufacturerId == 0)
        TedsManufacturerId = manufacturerFromBits();
    return true;
}

Display TedsDocument::ShowForm()
{
    // The display depends on the manufacturer id alone.
    const Display shown = TemplateMatcher::displayFor(TedsManufacturerId);
    // A node-list id while a library template is actual is reported, and the document moves to the
    // node-list pseudo-template.
    if (shown == Display::NodeList && actualTemplate_ <= core::tdlState().TemplateLast) {
        core::MsgBox("Error in nodelist !");
        actualTemplate_ = core::tdlState().TemplateLast + 1;
    }
    display = shown;
    TedsShown = shown == Display::NodeList || shown == Display::Grid;
    if (shown == Display::NodeList) {
        // Forgetting the bytes marks the grid as not current, so no encoding pass runs on a node
        // list.
        view_.forget();
        if (observer_)
            observer_->showNodeList();
    } else if (shown == Display::Grid) {
        ShowTeds();
    } else {
        // Special-case and undefined memory show a fixed text in row 1. TedsShown stays false, so
        // this text is never encoded.
        rows[1].value = shown == Display::SpecialCase ? kSpecialCaseText : kNotDefinedText;
        rows[1].hasDecoded = false;
        notifyTexts();
    }
    return display;
}

void TedsDocument::ShowTeds()
{
    core::BytesToBits(TedsBuf);
    NodeIdText = TedsBuf.id.empty() ? std::string(kNoNodeText) : TedsBuf.id;
    NodeIdTooltip = "Node ID";
    const auto* t = templateAt(actualTemplate_);
    Title = t ? t->name : std::string();
    const int last = t ? std::min(t->fieldLast, kRowCount - 1) : -1;
    // levels are passed so each manufacturer decode records its list choice.
    if (t)
        RowDisplay::decode(rows, *t, TedsBuf, Title, &levels());
    CrcTooltip = "CRC8 of total memory";
    CrcCaption = TedsBuf.Status == core::TedsStatusCrcError ? "Failed" : "OK";
    // Worked example: a CRC failure with a read note gives the tooltip "CRC8 of total memory", a
    // line break, then the note.
    if (TedsBuf.Status == core::TedsStatusCrcError && !TedsBuf.ReadNote.empty())
        CrcTooltip += "\r\n" + TedsBuf.ReadNote;

    // The maker's PC adaptor: its switch node is read in analog mode.
    bool adaptor = false;
    // Only for the template of exactly this name: the adaptor is found when a "Made possible by"
    // row's value starts with the maker's name. rfind at position 0 is a starts-with test.
    if (t && t->name == "Morvelund PC-adaptor with ID and analog control") {
        for (int k = 0; k <= last && !adaptor; ++k)
            adaptor = t->fields[static_cast<std::size_t>(k)].title == "Made possible by" &&
                      rows[static_cast<std::size_t>(k)].value.rfind("Morvelund", 0) == 0;
    }
    if (TedsBuf.id == "9500000001C2EE12")
        core::coreState().SwitchNodeId = "9500000001C2EE12";
    if (adaptor)
        core::coreState().SwitchNodeId = TedsBuf.id;
    // This is called last, after the rows hold what these bytes decode to, so updatebuf accepts
    // the next edit.
    view_.markCurrent(TedsBuf.Bytes);
    notifyTexts();
}

int TedsDocument::ActualManufactureIndex() const { return core::ManufacturerIndexFromId(TedsManufacturerId); }

// ----- Encoding --------------------------------------------------------------------

int TedsDocument::AllocateFieldSize(int field, int bits, int bitsPerChar) const
{
    const auto* t = templateAt(actualTemplate_);
    // Returns 0 when there is no template or the field index is out of range.
    if (!t || field < 0 || field >= core::kFieldsMax)
        return 0;
    return editor::AllocateFieldSize(TedsBuf, t->fields[static_cast<std::size_t>(field)].bitAddress, bits, bitsPerChar);
}

std::vector<RowFit> TedsDocument::updatebuf()
{
    std::vector<RowFit> problems;
    // Manufacturer id 1 marks a node list, which has no fields to encode.
    if (TedsManufacturerId == 1)
        return problems;
    // Only a field grid decoded from these very bytes is encoded; anything else (no match,
    // a failed or virgin read, an unknown file) leaves the bytes as they are.
    if (!TedsShown || display != Display::Grid || !hasLibraryTemplate() || !gridIsCurrent())
        return problems;
    const auto& t = *templateAt(actualTemplate_);
    EncodePass pass;
    pass.serverMode = core::MessagesSuppressed();
    core::BytesToBits(TedsBuf);
    // The placeholder text is never written as an id.
    if (NodeIdText != kNoNodeText)
        TedsBuf.id = NodeIdText;
    // Templates with UTIDT 0 or 1 use the draft layout.
    TedsBuf.DraftLayout = t.UTIDT <= 1;
    TedsBuf.TemplateIndex = actualTemplate_;
    const int last = std::min(t.fieldLast, kRowCount - 1);
    for (int k = 0; k <= last; ++k) {
        auto& r = rows[static_cast<std::size_t>(k)];
        // A row whose decode gave nullopt has hasDecoded false, so it is always encoded.
        if (r.hasDecoded && r.value == r.decoded)
            continue;  // not edited: the field keeps its bits
        const auto& f = t.fields[static_cast<std::size_t>(k)];
        const FieldType* type = fieldType(f.kind);
        if (!type) {
            core::ShowMessage("Field type should not occure " + f.typeKeyword, 0, "");
            continue;
        }
        // No levels are passed, so encoding records no manufacturer choice.
        const EncodeResult result = type->encode(FieldContext{f, k, TedsBuf, Title}, r.value, pass);
        // A refusal's message is shown now unless a lower layer already gave one. Other misfits
        // are reported after the redraw, once the stored value is known.
        if (result.kept && !result.message.empty() && !result.told)
            core::ShowMessage(result.message, 0, "");
        // The notice is cleared for every encoded row, so an old notice goes once that row fits.
        r.notice.clear();
        if (!result.stored())
            problems.push_back({k, result});
    }
    core::BitsToBytes(TedsBuf);
    // ShowForm decodes the new bytes, so each row now shows what was actually stored.
    ShowForm();
    // What was stored instead is known once the rows show the bits again.
    for (const auto& p : problems) {
        auto& r = rows[static_cast<std::size_t>(p.row)];
        // Worked example: reason "\"4711\" is out of range (0 to 2047)" with the row now showing
        // 2047 gives that reason plus ", 2047 stored". A refused text gives the reason plus ", not
        // changed".
        r.notice = p.result.reason + (p.result.kept          ? ", not changed"
                                      : r.value.empty() ? ", an empty text stored"
                                                        : ", " + r.value + " stored");
        if (!pass.serverMode && !p.result.kept && !p.result.told)
            core::ShowMessage(r.notice, 0, "");
    }
    // ShowForm sent its notification before the notices were set, so the observer is told again.
    if (!problems.empty())
        notifyTexts();
    return problems;
}

EncodeResult TedsDocument::checkRow(int k, const std::string& text) const
{
    const auto* t = hasLibraryTemplate() ? templateAt(actualTemplate_) : nullptr;
    if (!t || k < 0 || k > std::min(t->fieldLast, kRowCount - 1))
        return refused("no such field");
    const auto& f = t->fields[static_cast<std::size_t>(k)];
    const FieldType* type = fieldType(f.kind);
    if (!type)
        return refused("the field's type " + f.typeKeyword + " is not known");
    // The encode works on a copy of the image with requested set, so TedsBuf and the rows stay
    // unchanged. Unlike updatebuf, this does not require a grid that is current or on show.
    core::TedsBuf scratch = TedsBuf;
    core::BytesToBits(scratch);
    EncodePass pass;
    pass.serverMode = core::MessagesSuppressed();
    pass.requested = true;
    // FieldContext holds a reference, so the title is copied into a local that lives through the
    // call.
    const std::string title = Title;
    return type->encode(FieldContext{f, k, scratch, title}, text, pass);
}

void TedsDocument::buf2byte_OnUsed()
{
    core::BitsToBytes(TedsBuf);
}

// ----- Observer ------------------------------------------------------------------------

void TedsDocument::notifyTexts()
{
    if (observer_)
        observer_->textsChanged();
}
void TedsDocument::notifyLayout()
{
    if (observer_)
        observer_->layoutChanged();
}
void TedsDocument::notifyLocks()
{
    if (observer_)
        observer_->locksChanged();
}

} // namespace editor
