/*
 * Tests that node windows removed with Remove_transducer are not destroyed at once but queued, and
 * that collectDeferred destroys them and returns how many it destroyed. It destroys nothing while
 * a window's MemberScope is open, while a nested modal event loop runs, or from inside a scan's
 * bus step. The fixture makes sure a QCoreApplication exists, so event loops and posted events
 * work. The last test passes a null collect scheduler, so removal posts the collection to the Qt
 * event queue and processEvents performs it.
 */
#include "tests/support/nodefakes.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

using namespace nodetest;

namespace {

class Graveyard : public NodesFixture {
protected:
    // The argument count and array are static because QCoreApplication keeps references to them
    // beyond this call. An application made by an earlier suite is reused.
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "test";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
    }
};

TEST_F(Graveyard, AWindowWhoseMemberRunsOutlivesItsRecord)
{
    add(nodeId(0x10, 1), 0x10);
    {
        // While this scope is open the window counts as running a member, so removal only queues
        // it. Once the block closes, one collection destroys it.
        shell::NodeWindow::MemberScope running(*window(0));
        shell::Remove_transducer(nodeId(0x10, 1));
        EXPECT_EQ(shell::collectDeferred(), 0);
        EXPECT_EQ(factory.counters.destroyed, 0);
    }
    EXPECT_EQ(shell::collectDeferred(), 1);
    EXPECT_EQ(factory.counters.destroyed, 1);
}

TEST_F(Graveyard, NothingIsDestroyedInsideAModalLoopOrAScanStep)
{
    add(nodeId(0x10, 1), 0x10);
    shell::Remove_transducer(nodeId(0x10, 1));
    // The program's own loop, and a modal one inside it.
    int inModal = -1;
    QEventLoop main;
    // The outer lambda runs once the main loop is going and opens a modal loop. The inner lambda
    // runs inside that modal loop, so the collection is tried two loops deep.
    QTimer::singleShot(0, [&] {
        QEventLoop modal;
        QTimer::singleShot(0, [&] {
            inModal = shell::collectDeferred();
            modal.quit();
        });
        modal.exec();
        main.quit();
    });
    main.exec();
    EXPECT_EQ(inModal, 0);

    // A bus step that finds nothing still runs inside the scan.
    struct CollectingBus final : shell::ScanBus {
        shell::SearchStep findNext() override
        {
            collected = shell::collectDeferred();
            return {};
        }
        std::optional<shell::TemperatureReading> readTemperature(int) override { return std::nullopt; }
        int collected = -1;
    } collecting;
    // Swaps the scan bus for the collecting one while the hook lives.
    platform::ScopedHook<shell::ScanBus*> collectingBus{&shell::setScanBus, &collecting, &bus};
    bool more = true;
    // With more set, Doscan runs a bus step. findNext returns an empty step, so nothing is found,
    // yet the collection inside it still yields 0. The queued window is destroyed only after
    // Doscan returns.
    shell::Doscan(more);
    EXPECT_EQ(collecting.collected, 0);
    EXPECT_EQ(shell::collectDeferred(), 1);
}

TEST_F(Graveyard, WithAQtApplicationTheCollectionIsPostedByItself)
{
    // A null scheduler leaves the collection to the Qt application: removal posts it as an event,
    // so nothing is destroyed until processEvents runs that event.
    platform::ScopedHook<std::function<void(int)>> qtScheduler{&shell::setCollectScheduler, nullptr, [](int) {}};
    add(nodeId(0x10, 1), 0x10);
    shell::Remove_transducer(nodeId(0x10, 1));
    EXPECT_EQ(factory.counters.destroyed, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(factory.counters.destroyed, 1);
}

} // namespace
