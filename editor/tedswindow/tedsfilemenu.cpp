/*
 * Runs the File menu of a TEDS window: reading memory files into its document, saving the
 * document's buffer as a memory file, and printing the TEDS report or saving it as an RTF
 * document. Every file choice goes through fileDialog, which pauses the job queue while the dialog
 * is open and remembers the folder of the last choice in the settings file. buildReport fills the
 * shared report box before each print or RTF save, and the box is emptied again after a print or
 * save. openFile decodes a file into a copy of the buffer and, when the template or size does not
 * fit, puts back a snapshot of the whole document.
 */
#include "editor/tedswindow/tedsfilemenu.h"

#include "editor/tedswindow/tedsf.h"

#include "core/base/corestate.h"
#include "core/base/message.h"
#include "core/base/settings.h"
#include "core/base/textfile.h"
#include "core/tdl/tdlstate.h"
#include "core/teds/bitfields.h"
#include "core/teds/memoryfile.h"
#include "editor/model/manufacturerlevels.h"
#include "editor/report/rtfwriter.h"
#include "editor/report/tedsreport.h"
#include "editor/tedsnode/memorytexts.h"
#include "platform/base/filedialog.h"
#include "platform/base/messagebox.h"
#include "platform/qt/cp1252.h"
#include "platform/qt/qtfiledialogs.h"
#include "shell/jobs/jobqueue.h"

#include <QLabel>
#include <QLineEdit>
#include <QPrinter>

#include <algorithm>
#include <cctype>

namespace editor {

namespace {

constexpr const char* kFolderKey = "TEDS file dir";
constexpr const char* kTedsFilter = "TEDS files(*.tds)|*.tds|All files|*.*";
constexpr const char* kRtfFilter = "RTF files(*.rtf)|*.rtf|All files|*.*";
constexpr int kCriticalSystemModal = 4112;
// The first five rows hold the basic TEDS; openFile keeps them when the node's application ROM is
// locked.
constexpr int kBasicTedsRows = 5;

// Takes the title by value so it can be lowered in place, which makes the search for "user" ignore
// case.
bool titleHasUser(std::string title)
{
    // The cast to unsigned char keeps CP-1252 bytes above 127 out of tolower's undefined negative
    // range.
    std::transform(title.begin(), title.end(), title.begin(), [](unsigned char c) { return std::tolower(c); });
    return title.find("user") != std::string::npos;
}

// The bits a template uses, less a last field for user data.
int usedBits(const core::TemplateRecord& t)
{
    // A fieldLast outside the field table counts as no user field. Example: lengthBits 256 with a
    // last field titled "User data" of 64 bits gives 192.
    if (t.fieldLast >= 0 && t.fieldLast < core::kFieldsMax) {
        const auto& last = t.fields[static_cast<std::size_t>(t.fieldLast)];
        if (titleHasUser(last.title))
            return t.lengthBits - last.bitCount;
    }
    return t.lengthBits;
}

} // namespace

void TedsFileMenu::run(int item)
{
    switch (item) {
    case 0:
        // With no node window bound, the window itself is passed as the owner of the file.
        openFile(w_.nodeObject ? *w_.nodeObject : w_, false);
        break;
    case 1: saveFile(); break;
    case 3: print(); break;
    case 4: saveRtf(); break;
    // Item 2 is the menu's separator, so it and any unknown item do nothing.
    default: break;
    }
}

// --- Dialogs -----------------------------------------------------------------------------

bool TedsFileMenu::fileDialog(int kind, const std::string& title, const std::string& ext, const std::string& filter,
                       const std::string& errorPrefix, std::string& fullName, std::string& shortName)
{
    platform::FileDialogRequest r;
    r.kind = static_cast<platform::FileDialogKind>(kind);
    r.title = title;
    r.fileName = shortName;
    r.defaultExt = ext;
    r.filter = filter;
    // Index 1 picks the first pair in the filter string, either TEDS files or RTF files.
    r.filterIndex = 1;
    // Only a file being opened must already exist; a save may name a new one.
    r.mustExist = r.kind == platform::FileDialogKind::Open;
    auto& q = shell::jobQueue();
    // The job queue is paused during the modal dialog and restarted after it, whatever the
    // outcome.
    q.TimeoutJobQue();
    // getdefaultDir: the folder of the last file, when the settings file has one.
    std::string dir;
    // A result of 0 means the key was found; otherwise the dialog opens without a starting folder.
    if (core::Inifile_Read_String_Value(core::coreState().IniPath, kFolderKey, dir) == 0)
        r.initialDir = dir;
    const platform::FileDialogResult res = platform::fileDialogs().show(r);
    q.StartJobQue();
    if (res.outcome == platform::FileDialogResult::Cancelled)
        return false;
    if (res.outcome == platform::FileDialogResult::Failed) {
        core::MsgBox(errorPrefix + res.error, kCriticalSystemModal);
        return false;
    }
    // putdefaultDir: the folder of the choice, with its final separator.
    const auto slash = res.path.find_last_of('/');
    if (slash != std::string::npos)
        core::Inifile_CreateKeyWithValue(core::coreState().IniPath, kFolderKey, res.path.substr(0, slash + 1));
    fullName = res.path;
    std::string name = slash == std::string::npos ? res.path : res.path.substr(slash + 1);
    const auto dot = name.find('.');
    shortName = dot == std::string::npos ? name : name.substr(0, dot);
    return true;
}

bool TedsFileMenu::getNameOpen(std::string& fullName, std::string& shortName)
{
    return fileDialog(static_cast<int>(platform::FileDialogKind::Open), "Tedsmith - Read TEDS", ".tds", kTedsFilter,
                      "Read TEDS error: ", fullName, shortName);
}

bool TedsFileMenu::getNameSave(std::string& fullName, std::string& shortName)
{
    return fileDialog(static_cast<int>(platform::FileDialogKind::Save), "Tedsmith - Save File", ".tds", kTedsFilter,
                      "Save TEDS error: ", fullName, shortName);
}

bool TedsFileMenu::saveAsRtf(std::string& fullName, std::string& shortName)
{
    // The report is built before the dialog and cleared at the end, whether or not anything was
    // written.
    buildReport();
    bool ok = fileDialog(static_cast<int>(platform::FileDialogKind::Save), "Tedsmith - Save TEDS as RTF document",
                         ".rtf", kRtfFilter, "Save TEDS as RTF document error: ", fullName, shortName) &&
              !shortName.empty() && mayReplace(fullName);
    if (ok) {
        std::string error;
        ok = editor::saveRtf(report.document(), fullName, &error);
        if (!ok)
            core::MsgBox("Save TEDS as RTF document error: " + error, kCriticalSystemModal);
    }
    report.clear();
    return ok;
}

bool TedsFileMenu::mayReplace(const std::string& path)
{
    // A file that does not exist yet is written without asking.
    if (!core::FileExists(path))
        return true;
    return core::MsgBox(path + " already exists.\r\nDo you want to replace it?", platform::MsgYesNo | platform::MsgExclamation,
                        "Tedsmith") == platform::MsgYes;
}

// --- Report ------------------------------------------------------------------------------

void TedsFileMenu::buildReport()
{
    ReportLabels labels;
    // The captions are taken as the grid currently shows them, converted back to CP-1252 for the
    // report.
    labels.nodeIdCaption = platform::toCp1252(w_.Lbl_ID->text());
    labels.crcCaption = platform::toCp1252(w_.LBLcrc->text());
    editor::BuildTedsReport(report, w_.doc, reportNow(), labels);
}

void TedsFileMenu::print()
{
    buildReport();
    QPrinter printer;
    auto& q = shell::jobQueue();
    q.TimeoutJobQue();
    const auto res = platform::printerChooser().choose(printer, "Tedsmith - Print TEDS", &w_);
    q.StartJobQue();
    if (res.outcome == platform::FileDialogResult::Cancelled)
        return;  // the report stays in the box until the next one
    if (res.outcome == platform::FileDialogResult::Failed) {
        core::MsgBox("Print TEDS error: " + res.error, kCriticalSystemModal);
        return;
    }
    report.print(printer);
    if (printer.printerState() == QPrinter::Error)
        core::MsgBox("Print TEDS error: the printer reported an error", kCriticalSystemModal);
    // The box is emptied only after a print attempt; a cancelled or failed choice of printer
    // leaves it filled.
    report.clear();
}

void TedsFileMenu::saveRtf()
{
    // The proposed name falls back to the TEDS id. saveAsRtf writes the chosen short name back
    // into FileName through the reference, and its result is not used.
    if (w_.FileName.empty())
        w_.FileName = w_.doc.TedsBuf.id;
    std::string full;
    saveAsRtf(full, w_.FileName);
}

// --- Memory files --------------------------------------------------------------------------

bool TedsFileMenu::saveFile()
{
    if (w_.FileName.empty())
        w_.FileName = w_.doc.TedsBuf.id;
    std::string full;
    // The dialog works on a copy, so FileName changes only once a name has been chosen; it is kept
    // even when the replace question is then declined.
    std::string name = w_.FileName;
    if (!getNameSave(full, name))
        return false;
    w_.FileName = name;
    if (!mayReplace(full))
        return false;
    const shell::NodeWindow::MemberScope running(w_);
    // The rows are encoded into TedsBuf before writing, and the grid is refreshed with the result,
    // so the file holds what the window shows.
    w_.doc.updatebuf();
    w_.syncDocument();
    if (!core::SaveMemoryFile(w_.doc.TedsBuf, full))
        return false;
    // The node is told the TEDS was kept only after SaveMemoryFile succeeded.
    w_.noteKept();
    return true;
}

bool TedsFileMenu::openFile(shell::NodeWindow& obj, bool standAlone)
{
    const shell::NodeWindow::MemberScope running(w_);
    // If the keeper refuses to let the current TEDS be replaced, nothing is changed.
    if (!w_.mayReplaceTeds())
        return false;
    const bool linked = w_.doc.LinkedToNode;
    const std::string oldId = linked ? w_.doc.NodeIdText : std::string();
    std::array<std::string, kBasicTedsRows> basic{};
    // The basic rows are saved only for a linked node whose application ROM is locked, so they can
    // be put back after the load.
    const bool keepBasic = w_.AppRomLocked && linked;
    if (keepBasic)
        for (int k = 0; k < kBasicTedsRows; ++k)
            basic[static_cast<std::size_t>(k)] = w_.doc.rows[static_cast<std::size_t>(k)].value;
    // The window is bound to obj and reset before the dialog, so a cancelled dialog still leaves
    // it bound and reset.
    w_.nodeObject = &obj;
    w_.ResetState();
    // A file that is refused leaves the name "Save TEDS as" proposes.
    const std::string previousName = w_.FileName;
    // For a linked node the dialog proposes "<buffer id>.tds".
    if (linked)
        w_.FileName = w_.doc.TedsBuf.id + ".tds";

    bool loaded = false;
    std::string full;
    std::string name = w_.FileName;
    if (getNameOpen(full, name)) {
        w_.FileName = name;
        // Into a copy first: the window changes only when the file fits.
        core::TedsBuf file = w_.doc.TedsBuf;
        // The loaded buffer takes the chosen short name as its id.
        file.id = name;
        if (!core::LoadMemoryFile(file, full)) {
            w_.FileName = previousName;
            return false;  // the loader said why
        }
        // The bytes are decoded into bits, and the buffer is marked not read so it is not taken
        // for data read from the node.
        core::BytesToBits(file);
        file.ReadOK = false;
        file.Status = core::TedsStatusNotRead;

        // The document keeps its manufacturer levels: the copy restores them too.
        const TedsDocument before = w_.doc;
        auto refuse = [&](const std::string& message) {
            w_.doc = before;
            w_.FileName = previousName;
            w_.syncDocument();
            core::ShowMessage(message);
        };
        w_.doc.TedsBuf = file;
        // The template is looked up from the buffer of the file, not from the one the window had
        // before.
        int t = w_.doc.ActualTemplate();
        if (!w_.doc.GetTemplate(t)) {
            refuse("Template unknown");
            return false;
        }
        if (linked) {
            // The node's capacity in bytes must hold the template's used bits. Example: 32 bytes
            // give 256 bits, so a template using 272 bits is refused. Without a library template,
            // used is 0 and the check always passes.
            const int size = ByteSize(w_.doc.TedsBuf.Family, w_.doc.TedsBuf.DraftLayout);
            const auto& lib = core::tdlState();
            const int used = w_.doc.hasLibraryTemplate() ? usedBits(lib.Templates[static_cast<std::size_t>(t)]) : 0;
            if (used > 8 * size) {
                refuse("Requested TEDS too large for this node - no change made");
                return false;
            }
            // The buffer takes the node's size instead of the size stored in the file.
            w_.doc.TedsBuf.Size = size;
        }
        w_.doc.setActualTemplate(t);
        w_.doc.TedsChanged = true;
        w_.noteKept();
        w_.ShowForm();
        w_.reqShow();
        loaded = true;
        // Only the window's own file, opened stand-alone, sets the global loaded flag.
        if (standAlone)
            core::coreState().TedsF_loaded = true;
    }
    // The menus are refreshed on every path that reaches here, including a cancelled dialog.
    w_.UpdateMenuState();
    if (linked) {
        // The message is shown even when no file was loaded, but the saved basic rows are written
        // back only after a load.
        if (keepBasic) {
            core::ShowMessage("Basic TEDS data in application ROM can not be changed !\r\n"
                              "Click OK, to change back to old application ROM data.\r\n"
                              "Node ID will also be changed to actual Node ID.\r\n\r\n"
                              "To program device, click \"Write node\" in \"Node\" menu.");
            if (loaded)
                for (int k = 0; k < kBasicTedsRows; ++k)
                    w_.doc.setRowValue(k, basic[static_cast<std::size_t>(k)]);
        } else {
            core::ShowMessage("Node ID will be changed to actual Node ID.\r\n\r\n"
                              "To program device, click \"Write node\" in \"Node\" menu.");
        }
        // On both paths the node id shown goes back to the one the window had before the read.
        w_.doc.setNodeIdText(oldId);
        w_.syncDocument();
    }
    return loaded;
}

} // namespace editor
