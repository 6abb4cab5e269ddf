// TEDS windows and memory files: save and read again for each memory family, the
// dialogs' folder setting and names, Cancel paths, and every refusal of a file leaving
// the window's TEDS as it was.

#include "tedsfixture.h"

#include "core/base/settings.h"
#include "core/teds/bitfields.h"
#include "core/teds/memoryfile.h"
#include "tests/support/documenttext.h"
#include "editor/tedswindow/editorstate.h"
#include "tests/support/scripteddialogs.h"

#include "editor/report/tedsreport.h"
#include "platform/qt/cp1252.h"

#include <QLineEdit>

#include <algorithm>
#include <cstdio>

namespace {

using namespace teds_test;

// Splits a file at CR LF; a last line without CR LF is kept, while a final CR LF adds no empty
// line, so "a\r\nb\r\n" and "a\r\nb" both give {"a", "b"}.
std::vector<std::string> fileLines(const std::filesystem::path& p)
{
    std::vector<std::string> out;
    const std::string s = testing_support::readAll(p);
    std::size_t at = 0;
    while (at < s.size()) {
        const auto end = s.find("\r\n", at);
        if (end == std::string::npos) {
            out.push_back(s.substr(at));
            break;
        }
        out.push_back(s.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

// The neighbours as a program without a request has them (the File menu is the window's own).
struct FileMenu final : editor::StandInTedsNeighbours {};

// Each test runs on the demo network scanned once, with the ini file and saved files in a
// temporary folder, file dialogs answered from dialogs, and the scan's messages dropped.
class TedsFiles : public TedsWindowTest {
protected:
    TedsFiles()
    {
        // dir is a member and already exists when this body runs, so the ini file, and with it the
        // folder setting, lives in the temporary folder.
        core::coreState().IniPath = dir / "QT8061_Inifile.txt";
        loadDemo();
        scan();
        box.clear();
    }
    // The window that belongs to no node, used for the default-window checks.
    editor::TedsF& shared() { return factory.shared(); }
    std::string folderSetting()
    {
        std::string v;
        // v stays empty when the key is absent, which the tests take as "no setting yet".
        core::Inifile_Read_String_Value(core::coreState().IniPath, "TEDS file dir", v);
        return v;
    }
    std::vector<std::uint8_t> bytesOf(const editor::TedsF& w)
    {
        // Only the TEDS bytes 1 to Size; Bytes[0] is not part of them.
        return {w.doc.TedsBuf.Bytes.begin() + 1, w.doc.TedsBuf.Bytes.begin() + 1 + w.doc.TedsBuf.Size};
    }

    FileMenu fileMenu;
    platform::ScopedHook<editor::TedsNeighbours*> fileMenuHook{&editor::setTedsNeighbours, &fileMenu, &neighbours};
    testing_support::TempDir dir;
    testing_support::ScriptedFileDialogs dialogs;
};

TEST_F(TedsFiles, SavedTedsReadsBackForEveryFamily)
{
    ASSERT_NE(window(kApp), nullptr);
    // Registers an older-layout template for the value in bits 0 to 13 of the DS2430A window's
    // TEDS, before the loop reads that TEDS back from a file.
    addOlderLayoutTemplate(static_cast<int>(core::Bits2Val(window(kApp)->doc.TedsBuf, 0, 14).low64()));
    // The DS2430A holds a TEDS of the older layout.
    struct Case { const char* id; int size; const char* layout; };
    for (const Case c : {Case{kSwitch, 124, "IEEE 1451.4"}, Case{kApp, 31, "IEEE P1451.4"},
                         Case{k4k, 496, "IEEE 1451.4"}, Case{k1k, 124, "IEEE 1451.4"}}) {
        SCOPED_TRACE(c.id);
        editor::TedsF* w = window(c.id);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->doc.TedsBuf.Size, c.size);
        const auto path = dir / (std::string(c.id) + ".tds");
        dialogs.choose(dir / c.id);  // the dialog adds ".tds"
        w->mnuFile_Click(1);  // "Save TEDS as"
        ASSERT_TRUE(std::filesystem::exists(path));
        const auto lines = fileLines(path);
        // Three header lines (format, id, layout), then one "&Hxx" line per byte, so 124 bytes
        // give 127 lines.
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(c.size + 3));
        EXPECT_EQ(lines[0], "Memory Fileformat 1.2");
        EXPECT_EQ(lines[1], c.id);
        EXPECT_EQ(lines[2], c.layout);
        // The first byte line holds Bytes[1].
        EXPECT_EQ(lines[3], "&H" + core::ByteToHex2(w->doc.TedsBuf.Bytes[1]));
        EXPECT_EQ(w->FileName, c.id);

        // Into the default window, which belongs to no node.
        dialogs.choose(path);
        // true opens into the default window; its id, layout and bytes must then match the saved
        // window's.
        ASSERT_TRUE(shared().Open_file(shared(), true));
        EXPECT_TRUE(core::coreState().TedsF_loaded);
        EXPECT_EQ(shared().doc.TedsBuf.id, c.id);
        EXPECT_EQ(shared().doc.TedsBuf.DraftLayout, w->doc.TedsBuf.DraftLayout);
        const auto loaded = shared().doc.TedsBuf.Bytes;
        for (int i = 1; i <= c.size; ++i)
            ASSERT_EQ(loaded[static_cast<std::size_t>(i)], w->doc.TedsBuf.Bytes[static_cast<std::size_t>(i)]) << i;
        // The first prompt is streamed only when the check fails, that is, when prompts is not
        // empty.
        EXPECT_TRUE(box.prompts().empty()) << box.prompts().front();
        EXPECT_EQ(dialogs.requests.back().title, "Tedsmith - Read TEDS");
    }
}

TEST_F(TedsFiles, DialogsKeepTheFolderAndCutTheShortName)
{
    editor::TedsF* w = window(kSwitch);
    ASSERT_NE(w, nullptr);
    // No setting yet: the dialog keeps its own initial folder.
    dialogs.cancel();
    w->SaveTedsFile();
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].initialDir, "");
    EXPECT_EQ(dialogs.requests[0].fileName, kSwitch);  // proposes the node id
    EXPECT_EQ(dialogs.requests[0].title, "Tedsmith - Save File");
    EXPECT_EQ(dialogs.requests[0].filter, "TEDS files(*.tds)|*.tds|All files|*.*");
    EXPECT_EQ(dialogs.requests[0].kind, platform::FileDialogKind::Save);
    EXPECT_FALSE(std::filesystem::exists(dir / (std::string(kSwitch) + ".tds")));
    EXPECT_EQ(folderSetting(), "");

    std::filesystem::create_directory(dir / "data");
    // "abc.old.tds" gives the short name "abc", cut at the first dot, and the folder setting ends
    // in "/".
    dialogs.choose(dir / "data" / "abc.old.tds");
    w->SaveTedsFile();
    EXPECT_TRUE(std::filesystem::exists(dir / "data" / "abc.old.tds"));
    EXPECT_EQ(w->FileName, "abc");
    EXPECT_EQ(folderSetting(), (dir / "data").string() + "/");

    // The next dialog starts there and proposes the last short name.
    dialogs.cancel();
    w->SaveTedsFile();
    EXPECT_EQ(dialogs.requests.back().initialDir, (dir / "data").string() + "/");
    EXPECT_EQ(dialogs.requests.back().fileName, "abc");
}

TEST_F(TedsFiles, JobIntakeStopsWhileADialogIsOpen)
{
    editor::TedsF* w = window(kSwitch);
    std::vector<bool> enabled;
    // Records whether job intake is on at the moment each dialog shows: it must be off for both
    // the cancelled save and the failed open, and on again afterwards.
    dialogs.onShow = [&](const platform::FileDialogRequest&) { enabled.push_back(shell::jobQueue().JobsEnabled()); };
    dialogs.cancel();
    w->SaveTedsFile();
    dialogs.fail("disk on fire");
    w->Open_file(*w, false);
    EXPECT_EQ(enabled, (std::vector<bool>{false, false}));
    EXPECT_TRUE(shell::jobQueue().JobsEnabled());
    // Only the dialog's own failure is told; then the linked window's notice.
    ASSERT_GE(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].prompt, "Read TEDS error: disk on fire");
    EXPECT_EQ(box.shown[0].buttons, 4112);
}

TEST_F(TedsFiles, ReplacingAFileIsAsked)
{
    editor::TedsF* w = window(kSwitch);
    const auto path = dir / "old.tds";
    testing_support::TempDir other;
    (void)other;
    dir.write("old.tds", "keep me");
    dialogs.choose(path);
    // No leaves the old file untouched; Yes replaces it with a memory file.
    box.queue(platform::MsgNo);
    w->SaveTedsFile();
    EXPECT_EQ(testing_support::readAll(path), "keep me");
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_NE(box.shown[0].prompt.find("already exists"), std::string::npos);

    dialogs.choose(path);
    box.queue(platform::MsgYes);
    w->SaveTedsFile();
    EXPECT_EQ(fileLines(path)[0], "Memory Fileformat 1.2");
}

TEST_F(TedsFiles, CancelInALinkedWindowTellsAndKeepsTheNodeId)
{
    editor::TedsF* w = window(kSwitch);
    const auto before = w->doc.TedsBuf.Bytes;
    dialogs.cancel();
    // Cancel in a window linked to a node proposes "<id>.tds", shows the node-id notice, and
    // leaves the TEDS, the id and the changed flag as they were.
    EXPECT_FALSE(w->Open_file(*w, false));
    EXPECT_EQ(dialogs.requests.back().fileName, std::string(kSwitch) + ".tds");
    EXPECT_EQ(box.prompts(), std::vector<std::string>{"Node ID will be changed to actual Node ID.\r\n\r\n"
                                                      "To program device, click \"Write node\" in \"Node\" menu."});
    EXPECT_EQ(w->doc.NodeIdText, kSwitch);
    EXPECT_EQ(w->doc.TedsBuf.Bytes, before);
    EXPECT_FALSE(w->doc.TedsChanged);

    // The default window says nothing.
    box.clear();
    dialogs.cancel();
    // The same cancel in the default window shows nothing and does not mark a TEDS as loaded.
    EXPECT_FALSE(shared().Open_file(shared(), true));
    EXPECT_TRUE(box.prompts().empty());
    EXPECT_FALSE(core::coreState().TedsF_loaded);
}

TEST_F(TedsFiles, LoadedFileKeepsTheWindowsNode)
{
    editor::TedsF* w = window(k1k);  // a DS2431 holding a node list
    ASSERT_NE(w, nullptr);
    dialogs.choose(testing_support::dataDir() / "demo-bridge.tds");
    w->mnuFile_Click(0);  // "Read TEDS"
    // Reading a file switches to the grid and takes the file's 124 bytes as unwritten changes,
    // while the document and the label keep the window's own node id.
    EXPECT_EQ(w->doc.display, editor::Display::Grid);
    EXPECT_EQ(w->doc.TedsBuf.Size, 124);
    EXPECT_TRUE(w->doc.TedsChanged);
    EXPECT_TRUE(w->hasUnwrittenChanges());
    EXPECT_EQ(w->doc.NodeIdText, k1k);  // the node's id, written with "Write node"
    EXPECT_EQ(w->LbL_RS->text().toStdString(), k1k);
    EXPECT_EQ(box.prompts().size(), 1u);
}

TEST_F(TedsFiles, LockedApplicationRegisterKeepsTheBasicTeds)
{
    // The accelerometer's TEDS fits a DS2430A; a second file differs in its serial number.
    core::TedsBuf accel = window(k4k)->doc.TedsBuf;
    accel.Size = 39;
    ASSERT_TRUE(core::SaveMemoryFile(accel, dir / "accel.tds"));
    // Bits 40 to 63 get 12345, so the second file differs from the first only there.
    core::Val2Bits(12345, 40, 24, accel);
    ASSERT_TRUE(core::SaveMemoryFile(accel, dir / "accel2.tds"));
    // Empties the simulated network and the node state before building a network of just the
    // locked DS2430A holding accel.tds.
    net->clearNodes();
    shell::resetNodesState();
    shell::collectDeferred();
    load("node 14:000000000201\ntds accel.tds\nlocked\n", dir.path());
    scan();
    const std::string id = platform::sim::RomCode::make(0x14, 0x201).nodeId();
    editor::TedsF* w = window(id);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->AppRomLocked);
    ASSERT_TRUE(w->doc.TedsShown);
    // Rows 0 to 4, the basic TEDS, are kept to compare after the load.
    std::vector<std::string> basic;
    for (int k = 0; k < 5; ++k)
        basic.push_back(w->doc.rows[static_cast<std::size_t>(k)].value);
    box.clear();

    dialogs.choose(dir / "accel2.tds");
    w->mnuFile_Click(0);
    EXPECT_EQ(box.prompts(), std::vector<std::string>{
                                 "Basic TEDS data in application ROM can not be changed !\r\n"
                                 "Click OK, to change back to old application ROM data.\r\n"
                                 "Node ID will also be changed to actual Node ID.\r\n\r\n"
                                 "To program device, click \"Write node\" in \"Node\" menu."});
    // Both the document rows and the labels in Col2 show the old basic values again.
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(w->doc.rows[static_cast<std::size_t>(k)].value, basic[static_cast<std::size_t>(k)]) << k;
        EXPECT_EQ(w->Col2[k]->text().toStdString(), basic[static_cast<std::size_t>(k)]) << k;
    }
    // The load still counts as a change, and the id stays the node's, not the file's.
    EXPECT_TRUE(w->doc.TedsChanged);
    EXPECT_EQ(w->doc.NodeIdText, id);
    // The next encoding pass puts the node's serial number back into the bits.
    w->doc.updatebuf();
    EXPECT_NE(core::Bits2Val(w->doc.TedsBuf, 40, 24).low64(), 12345u);
}

TEST_F(TedsFiles, RefusedFilesLeaveTheTedsAsItWas)
{
    editor::TedsF* w = window(kApp);  // a DS2430A with a TEDS of the older layout: 31 bytes
    ASSERT_NE(w, nullptr);
    const auto bytes = w->doc.TedsBuf.Bytes;
    const auto title = w->doc.Title;
    const int tmpl = w->ActualTemplate();
    const auto rows = w->doc.rows;
    // Checks everything a refused load could touch: bytes, id, size, title, template, title box,
    // every row and the changed flag.
    auto unchanged = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(w->doc.TedsBuf.Bytes, bytes);
        EXPECT_EQ(w->doc.TedsBuf.id, kApp);
        EXPECT_EQ(w->doc.TedsBuf.Size, 31);
        EXPECT_EQ(w->doc.Title, title);
        EXPECT_EQ(w->ActualTemplate(), tmpl);
        EXPECT_EQ(w->TitleBox->text().toStdString(), title);
        for (int k = 0; k < editor::kRowCount; ++k)
            EXPECT_EQ(w->doc.rows[static_cast<std::size_t>(k)].value, rows[static_cast<std::size_t>(k)].value) << k;
        EXPECT_FALSE(w->doc.TedsChanged);
    };
    // A first line other than the format line is refused as an unknown format.
    dir.write("garbage.tds", "Hello\r\n&H01\r\n");
    dialogs.choose(dir / "garbage.tds");
    EXPECT_FALSE(w->Open_file(*w, false));
    EXPECT_EQ(box.prompts(), std::vector<std::string>{"Unknown fileformat"});
    unchanged("unknown format");

    // Manufacturer 0 and nothing else: no template has it.
    std::string zero = "Memory Fileformat 1.2\r\n0000000000000000\r\nIEEE 1451.4\r\n";
    // 39 zero bytes after a valid header: the format passes, but no template matches.
    for (int i = 0; i < 39; ++i)
        zero += "&H00\r\n";
    dir.write("zero.tds", zero);
    box.clear();
    dialogs.choose(dir / "zero.tds");
    EXPECT_FALSE(w->Open_file(*w, false));
    EXPECT_EQ(box.prompts(), std::vector<std::string>{"Template unknown"});
    unchanged("unknown template");

    // The bridge sensor's TEDS needs more than the DS2430A's 31 bytes.
    box.clear();
    // The bridge TEDS is 124 bytes, as LoadedFileKeepsTheWindowsNode shows, far more than 31.
    dialogs.choose(testing_support::dataDir() / "demo-bridge.tds");
    EXPECT_FALSE(w->Open_file(*w, false));
    EXPECT_EQ(box.prompts(), std::vector<std::string>{"Requested TEDS too large for this node - no change made"});
    unchanged("too large");

    // A file larger than any memory file (60 MB, most of it a hole): refused unread.
    box.clear();
    const auto big = dir.write("big.tds", "Memory Fileformat 1.2\r\nID\r\nIEEE 1451.4\r\n");
    // The size alone decides here: the message names the 16384-byte limit, and no row, byte or
    // title changes.
    std::filesystem::resize_file(big, 60'000'000);
    dialogs.choose(big);
    EXPECT_FALSE(w->Open_file(*w, false));
    EXPECT_EQ(box.prompts(), std::vector<std::string>{big.string() + " is no TEDS memory file: it holds more than "
                                                                      "16384 bytes. Nothing was loaded."});
    unchanged("larger than a memory file");
}

} // namespace

namespace {

// The report's lines (Windows-1252, or UTF-8), empty ones left out.
std::vector<std::string> reportLines(editor::TedsF& w, bool utf8 = false)
{
    // The box's text is Windows-1252; it is decoded, split at CR LF, stripped of blank lines and
    // re-encoded as Windows-1252 or UTF-8, so that the lines compare with a converter's output in
    // the same encoding.
    w.BuildTedsReport();
    std::vector<std::string> out;
    const QString text = platform::fromCp1252(w.RichTextBox1.text());
    for (const QString& l : text.split("\r\n"))
        if (!l.trimmed().isEmpty())
            out.push_back(utf8 ? l.toStdString() : platform::toCp1252(l));
    // The box is left empty, so a non-empty box later comes from the save or print under test.
    w.RichTextBox1.clear();
    return out;
}

// Every line found in text, in order (blanks and tabs around and inside counted as one
// blank, as converters lay tabs out).
void expectInOrder(const std::string& text, const std::vector<std::string>& lines)
{
    // Turns each run of blanks, tabs, CR and LF into one space and drops blanks at the start:
    // "\tTEDS  printed\r\n" becomes "TEDS printed ".
    auto squeeze = [](const std::string& s) {
        std::string out;
        for (char c : s) {
            const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
            if (blank) {
                if (!out.empty() && out.back() != ' ')
                    out += ' ';
            } else {
                out += c;
            }
        }
        return out;
    };
    const std::string all = squeeze(text);
    std::size_t at = 0;
    for (const auto& l : lines) {
        const std::string want = squeeze(l);
        // Each line is searched for from the end of the previous match, so lines out of order
        // fail; ASSERT_NE leaves this function at the first missing line.
        const auto found = all.find(want, at);
        ASSERT_NE(found, std::string::npos) << "missing in order: " << want << "\n--- text ---\n" << all;
        at = found + want.size();
    }
}

} // namespace

namespace {

using namespace teds_test;

class TedsReportFiles : public TedsFiles {
protected:
    // A fixed clock makes the report's printed-time line the same on every run.
    platform::ScopedHook<std::function<QDateTime()>> reportClock{
        &editor::setReportClock, [] { return QDateTime(QDate(2026, 3, 7), QTime(9, 5, 3)); }};
    testing_support::ScriptedPrinter printer;
};

TEST_F(TedsReportFiles, RtfDocumentOpensInAnRtfReader)
{
    editor::TedsF* w = window(kSwitch);
    ASSERT_NE(w, nullptr);
    const auto lines = reportLines(*w);
    ASSERT_GT(lines.size(), 20u);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "TEDS printed: Mar 7, 2026 09:05:03"), lines.end());

    dialogs.choose(dir / "report");  // the dialog adds ".rtf"
    // Saving takes the short name "report" and leaves the box empty afterwards.
    w->mnuFile_Click(4);             // "Save TEDS as rtf document"
    const auto path = dir / (std::string("report.rtf"));
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(dialogs.requests.back().title, "Tedsmith - Save TEDS as RTF document");
    EXPECT_EQ(dialogs.requests.back().fileName, kSwitch);
    EXPECT_EQ(w->FileName, "report");
    EXPECT_TRUE(w->RichTextBox1.text().empty());
    const std::string rtf = testing_support::readAll(path);
    // rfind at position 0 returns 0 only when the text starts with the RTF header naming code page
    // 1252.
    EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\ansicpg1252", 0), 0u);
    // Every line ends in CR LF; the micro sign and the superscript two are escaped.
    for (std::size_t i = rtf.find('\n'); i != std::string::npos; i = rtf.find('\n', i + 1))
        ASSERT_EQ(rtf[i - 1], '\r') << i;
    EXPECT_NE(rtf.find("\\'b2"), std::string::npos);
    // The abstract's tab at 1 cm; the value columns follow the texts (reportpaper_test).
    EXPECT_NE(rtf.find("\\tx566"), std::string::npos);

    // unrtf writes the text in Windows-1252.
    const std::string text = testing_support::runCommand("unrtf --text '" + path.string() + "' 2>/dev/null");
    ASSERT_FALSE(text.empty()) << "unrtf gave nothing";
    expectInOrder(text, lines);

    // Cancel: no file, the box emptied, no message.
    box.clear();
    dialogs.cancel();
    w->SaveTedsRtf();
    EXPECT_TRUE(w->RichTextBox1.text().empty());
    EXPECT_TRUE(box.prompts().empty());
}

TEST_F(TedsReportFiles, PrintedPageHoldsTheReport)
{
    editor::TedsF* w = window(kSwitch);
    ASSERT_NE(w, nullptr);
    const auto lines = reportLines(*w, true);
    std::vector<bool> intake;
    printer.onShow = [&] { intake.push_back(shell::jobQueue().JobsEnabled()); };
    // The print dialog writes to a PDF in the temporary folder; intake must be off only while it
    // shows.
    printer.printTo(dir / "report.pdf");
    w->mnuFile_Click(3);  // "Print TEDS"
    EXPECT_EQ(printer.titles, std::vector<std::string>{"Tedsmith - Print TEDS"});
    EXPECT_EQ(intake, std::vector<bool>{false});
    EXPECT_TRUE(shell::jobQueue().JobsEnabled());
    ASSERT_TRUE(std::filesystem::exists(dir / "report.pdf"));
    EXPECT_TRUE(w->RichTextBox1.text().empty());
    // pdftotext's layout output, blanks squeezed, must hold the UTF-8 report lines in order.
    const std::string text = testing_support::pdfLayoutText(dir / "report.pdf");
    ASSERT_FALSE(text.empty()) << "pdftotext gave nothing";
    expectInOrder(text, lines);
    EXPECT_TRUE(box.prompts().empty());

    // Cancel says nothing and keeps the report in the box; a failure is told.
    printer.cancel();
    w->PrintTeds();
    EXPECT_TRUE(box.prompts().empty());
    // After Cancel the box keeps the report, whereas a finished print empties it.
    EXPECT_FALSE(w->RichTextBox1.text().empty());
    printer.fail("no paper");
    w->PrintTeds();
    // A failure shows its reason after "Print TEDS error: ".
    EXPECT_EQ(box.prompts(), std::vector<std::string>{"Print TEDS error: no paper"});
}

} // namespace
