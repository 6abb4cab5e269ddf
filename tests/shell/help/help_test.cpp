// Help pages per topic and the F1 key.

#include "core/base/corestate.h"
#include "core/state/corelayer.h"
#include "editor/compiledialog/expanddefine.h"
#include "editor/nodelist/nodelistmodel.h"
#include "platform/base/scopedhook.h"
#include "server/engine/keywordtable.h"
#include "server/tserver/tserver.h"
#include "shell/help/help.h"
#include "shell/help/helpwindow.h"
#include "shell/infodialogs/about.h"
#include "shell/infodialogs/generalinfo.h"
#include "shell/nodewindows/switchf.h"
#include "shell/nodewindows/temperaturef.h"
#include "tests/support/freshstate.h"
#include "tests/support/qtapp.h"
#include "tests/support/testsupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The shipped pages live in the help folder under the test data folder.
fs::path shippedHelp() { return testing_support::dataDir() / "help"; }

// The whole file is read in binary mode with no newline translation. A file that cannot be opened
// gives an empty string.
std::string fileText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The links of a page: href -> link text, in page order.
std::vector<std::pair<std::string, std::string>> linksOf(const std::string& html)
{
    // Only anchors written exactly as <a href="...">text</a> match, with no other attributes and
    // no tags inside the text. For example, <a href="index.html">All topics</a> gives
    // ("index.html", "All topics").
    std::vector<std::pair<std::string, std::string>> out;
    static const std::regex link(R"re(<a href="([^"]*)">([^<]*)</a>)re");
    for (std::sregex_iterator it(html.begin(), html.end(), link), end; it != end; ++it)
        out.emplace_back((*it)[1].str(), (*it)[2].str());
    return out;
}

// The topic of every window: the windows' own constants where they publish one, the
// rest as the windows set them.
std::set<int> windowTopics()
{
    // A set is returned, so two windows sharing a topic number count once. Numbers that have no
    // published constant are written as literals.
    return {10,                                          // main window
            13, 36, 42,                                  // TEDS window: no TEDS, a TEDS, a node list
            shell::About::kHelpContext, shell::GeneralInfo::kHelpContext,
            editor::ExpandDefine::kHelpTopic,
            20, 40,                                      // create and remap dialog
            editor::NodeListModel::kHelpTopic,
            27, 28, 29, 35,                              // amplifier terminal, window, maintenance, download
            server::T_server::kHelpTopic,
            33,                                          // trace window
            38,                                          // TEDS information
            shell::SwitchF::kHelpContext, shell::TemperatureF::kHelpContext};
}

class Help : public ::testing::Test {
protected:
    // The program folder is an empty temporary folder, so a test sees only the help pages it
    // writes itself.
    Help()
    {
        core::coreState().ProgramFolder = dir.path();
    }

    testing_support::FreshState<core::resetCoreLayer> fresh;
    testing_support::TempDir dir;
    std::vector<std::string> opened;
    // The system's browser: a page opened is recorded.
    std::function<bool(const std::string&)> recordOpened = [this](const std::string& url) {
        opened.push_back(url);
        return true;
    };
    // The recording opener is installed through setHelpOpener for the whole life of the fixture.
    platform::ScopedHook<std::function<bool(const std::string&)>> opener{&shell::setHelpOpener, recordOpened};
};

TEST_F(Help, WithoutTheFolderNothingOpens)
{
    // With no help folder, help is unavailable, showHelp fails and the opener is never called.
    EXPECT_FALSE(shell::helpAvailable());
    EXPECT_FALSE(shell::showHelp(43));
    EXPECT_TRUE(opened.empty());
}

TEST_F(Help, ATopicOpensItsPageOrTheIndex)
{
    dir.write("help/topic-43.html", "<html></html>");
    dir.write("help/index.html", "<html></html>");
    EXPECT_TRUE(shell::showHelp(43));
    EXPECT_TRUE(shell::showHelp(99));
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], "file://" + (dir.path() / "help" / "topic-43.html").string());
    EXPECT_EQ(opened[1], "file://" + (dir.path() / "help" / "index.html").string());
}

TEST_F(Help, TheShippedFolderHasAPageForEveryWindowTopic)
{
    // The program folder points at the shipped data, so helpPage resolves real files. Only the
    // file name is compared.
    core::coreState().ProgramFolder = testing_support::dataDir();
    for (int topic : windowTopics())
        EXPECT_EQ(shell::helpPage(topic).filename().string(), "topic-" + std::to_string(topic) + ".html");
}

TEST_F(Help, TheIndexListsEachTopicOnceAndEveryPageItLinksExists)
{
    const auto links = linksOf(fileText(shippedHelp() / "index.html"));
    std::set<std::string> targets, titles;
    // Each href may appear only once, each link text may name only one topic, and every target
    // must exist as a file.
    for (const auto& [href, text] : links) {
        EXPECT_TRUE(targets.insert(href).second) << href << " listed twice";
        EXPECT_TRUE(titles.insert(text).second) << "\"" << text << "\" names two topics";
        EXPECT_TRUE(fs::is_regular_file(shippedHelp() / href)) << href;
    }
    // Every page of the folder can be reached from the index.
    for (const auto& e : fs::directory_iterator(shippedHelp())) {
        const std::string name = e.path().filename().string();
        if (name != "index.html") {
            EXPECT_TRUE(targets.count(name)) << name << " is not in the index";
        }
    }
    // Every topic number a window can ask for must also have its page listed.
    for (int topic : windowTopics())
        EXPECT_TRUE(targets.count("topic-" + std::to_string(topic) + ".html")) << topic;
}

TEST_F(Help, EveryPageSaysWhatItsWindowIsForAndWhatItsControlsDo)
{
    for (const auto& e : fs::directory_iterator(shippedHelp())) {
        const std::string name = e.path().filename().string();
        SCOPED_TRACE(name);
        const std::string html = fileText(e.path());
        // The help window reads the pages as UTF-8; ASCII reads the same as Windows-1252.
        for (const char c : html)
            ASSERT_EQ(static_cast<unsigned char>(c) & 0x80, 0) << "a byte outside ASCII";
        EXPECT_NE(html.find("<title>"), std::string::npos);
        EXPECT_NE(html.find("<h1>"), std::string::npos);
        // The index needs only a title and a heading. Topic pages also need the sections checked
        // below.
        if (name == "index.html")
            continue;
        EXPECT_NE(html.find("<h2>What it is for</h2>"), std::string::npos);
        // A page may describe its controls, its menus or both, but it needs at least one of the
        // two headings.
        EXPECT_TRUE(html.find("<h2>Controls</h2>") != std::string::npos || html.find("<h2>Menus</h2>") != std::string::npos);
        EXPECT_NE(html.find("<a href=\"index.html\">All topics</a>"), std::string::npos);
        // Links between pages land on pages that exist.
        for (const auto& [href, text] : linksOf(html))
            EXPECT_TRUE(fs::is_regular_file(shippedHelp() / href)) << href;
    }
}

TEST_F(Help, TheServerPageNamesEveryRequestKeywordAndTheProtocolFiles)
{
    // QTextDocument needs a running application.
    testing_support::ensureApplication();
    QTextDocument page;
    page.setHtml(QString::fromStdString(fileText(shippedHelp() / "topic-31.html")));
    // The page is rendered and its plain text is searched, so markup and entities can neither hide
    // a word nor make one up.
    const QString text = page.toPlainText();
    // A word counts only when the text on both sides is the line edge or a character other than an
    // uppercase letter, a digit or an underscore. For example, "AB" is found in "see AB." but not
    // in "AB_C"; lowercase letters count as edges.
    auto names = [&](const QString& word) {
        return text.contains(QRegularExpression("(^|[^A-Z0-9_])" + QRegularExpression::escape(word) + "($|[^A-Z0-9_])"));
    };
    int keywords = 0;
    for (const auto& row : server::keywordRows()) {
        // Rows with an empty keyword are skipped and not counted. The count must pass 20, so a
        // table that is almost empty cannot pass by default.
        if (row.keyword.empty())
            continue;
        ++keywords;
        EXPECT_TRUE(names(QString::fromLatin1(row.keyword.data(), static_cast<qsizetype>(row.keyword.size()))))
            << "no help for the request keyword " << row.keyword;
    }
    EXPECT_GT(keywords, 20);
    // Each of these phrases must appear word for word.
    for (const char* word : {"TEDS_req.txt", "TEDS_ack.txt", "TEDS_res.txt", "T-block server request file version 1.0.0",
                             "0.1 to 65.5 seconds", "Only one program serves a working folder"})
        EXPECT_TRUE(text.contains(word)) << word;
}

TEST_F(Help, WithoutAnOpenerThePageShowsInTheProgramsHelpWindowWithItsLinks)
{
    testing_support::ensureApplication();
    // An empty opener is installed here, so showHelp falls back to the program's own help window.
    platform::ScopedHook<std::function<bool(const std::string&)>> noOpener{&shell::setHelpOpener, {}, recordOpened};
    core::coreState().ProgramFolder = testing_support::dataDir();
    ASSERT_TRUE(shell::showHelp(36));
    shell::HelpWindow* w = shell::currentHelpWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle().toStdString(), "Tedsmith - TEDS window");
    EXPECT_EQ(w->browser->source().fileName().toStdString(), "topic-36.html");
    EXPECT_NE(w->browser->toPlainText().indexOf("shows the TEDS of one memory node"), -1);

    // The page's link "All topics", clicked where it stands.
    w->resize(640, 480);
    QApplication::processEvents();
    // find selects the link text. Moving the cursor two characters into that selection and taking
    // the centre of its rectangle gives a point inside the link, which is then clicked on the
    // viewport as a user would.
    QTextCursor at = w->browser->document()->find("All topics");
    ASSERT_FALSE(at.isNull());
    at.setPosition(at.selectionStart() + 2);
    const QPoint spot = w->browser->cursorRect(at).center();
    QTest::mouseClick(w->browser->viewport(), Qt::LeftButton, {}, spot);
    EXPECT_EQ(w->browser->source().fileName().toStdString(), "index.html");
    EXPECT_EQ(w->windowTitle().toStdString(), "Tedsmith help");
    // Back becomes available once a link has been followed. Back returns to topic 36, and the
    // topics button goes to the index.
    EXPECT_TRUE(w->backButton->isEnabled());
    w->backButton->click();
    EXPECT_EQ(w->browser->source().fileName().toStdString(), "topic-36.html");
    w->topicsButton->click();
    EXPECT_EQ(w->browser->source().fileName().toStdString(), "index.html");

    // The next topic comes up in the same window.
    EXPECT_TRUE(shell::showHelp(43));
    EXPECT_EQ(shell::currentHelpWindow(), w);
    EXPECT_EQ(w->browser->source().fileName().toStdString(), "topic-43.html");
    // After releaseHelpWindow there is no current help window.
    shell::releaseHelpWindow();
    EXPECT_EQ(shell::currentHelpWindow(), nullptr);
}

TEST_F(Help, F1OpensTheTopicOfTheActiveWindow)
{
    testing_support::ensureApplication();
    dir.write("help/topic-44.html", "<html></html>");
    // The key filter sits on the application, so F1 pressed in any widget reaches it.
    qApp->installEventFilter(shell::newHelpKeyFilter(qApp));
    QWidget window;
    window.setProperty("HelpContextID", 44);
    auto* edit = new QLineEdit(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_F1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened[0].find("topic-44.html"), std::string::npos);
    // The line edit has no HelpContextID of its own, yet its topic is 44, the property set on its
    // window.
    EXPECT_EQ(shell::helpTopicOf(edit), 44);
}

// A help page far over the size the help window loads: sparse, so nothing is written.
void makeHuge(const fs::path& p)
{
    // The file is created with mode 0644.
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // 100 << 20 is 104857600 bytes, or 100 MiB. ftruncate grows the file without writing data, and
    // a failed assert simply returns from this void helper.
    ASSERT_EQ(::ftruncate(fd, 100 << 20), 0);
    ::close(fd);
}

TEST_F(Help, AnOversizedPageIsNotLoaded)
{
    testing_support::ensureApplication();
    platform::ScopedHook<std::function<bool(const std::string&)>> noOpener{&shell::setHelpOpener, {}, recordOpened};
    dir.write("help/index.html", "<html><body><a href=\"topic-43.html\">Switch</a></body></html>");
    dir.write("help/topic-36.html", "<html><head><title>T36</title></head><body>TEDS page</body></html>");
    makeHuge(dir / "help" / "topic-43.html");

    // Opened by its topic (F1).
    ASSERT_TRUE(shell::showHelp(43));
    shell::HelpWindow* w = shell::currentHelpWindow();
    ASSERT_NE(w, nullptr);
    // showHelp still succeeds, but the window shows a short "Help not found" page instead, does
    // not take the huge file as its source and keeps its document under 1000 characters.
    EXPECT_TRUE(w->browser->toPlainText().startsWith("Help not found"));
    EXPECT_NE(w->browser->source().fileName().toStdString(), "topic-43.html");
    EXPECT_LT(w->browser->document()->characterCount(), 1000);

    // Followed as a link.
    w->topicsButton->click();
    ASSERT_EQ(w->browser->source().fileName().toStdString(), "index.html");
    // Emitting anchorClicked directly takes the same path as clicking the link, and it meets the
    // same size check.
    emit w->browser->anchorClicked(QUrl("topic-43.html"));
    EXPECT_TRUE(w->browser->toPlainText().startsWith("Help not found"));

    // A page that grew after it was shown, reached again with Back.
    fs::resize_file(dir / "help" / "topic-43.html", 0);
    dir.write("help/topic-43.html", "<html><body>Switch page</body></html>");
    shell::showHelp(43);
    ASSERT_EQ(w->browser->source().fileName().toStdString(), "topic-43.html");
    w->topicsButton->click();
    makeHuge(dir / "help" / "topic-43.html");
    w->backButton->click();
    EXPECT_TRUE(w->browser->toPlainText().startsWith("Help not found"));
    EXPECT_LT(w->browser->document()->characterCount(), 1000);

    // A page of ordinary size still shows.
    shell::showHelp(36);
    EXPECT_EQ(w->browser->toPlainText().toStdString(), "TEDS page");
    shell::releaseHelpWindow();
}

} // namespace
