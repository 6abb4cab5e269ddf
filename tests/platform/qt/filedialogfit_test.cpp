// Qt's file dialog as the program sets it up: in the detail view, a folder with a long
// file name shows that name whole in its column, and every column beside it, and a place
// with a long name shows it whole, on a desktop's screen.

#include "platform/qt/qtfiledialogs.h"
#include "tests/support/qtapp.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QListView>
#include <QTest>
#include <QTreeView>
#include <QUrl>

#include <filesystem>

#include <gtest/gtest.h>

namespace {

TEST(FileDialogFit, TheDetailColumnsShowTheirEntriesWhole)
{
    testing_support::ensureApplicationOnScreen(1920, 1080);
    testing_support::TempDir dir;
    const QString longName = "Bridge sensor of the left wing root, calibrated at the second test bench.tds";
    QFile f(QString::fromStdString((dir / longName.toStdString()).string()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Memory Fileformat 1.2\r\n");
    f.close();

    const auto place = dir / "Calibration certificates of the left wing";
    std::filesystem::create_directory(place);

    QFileDialog d(nullptr, "Read TEDS");
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setSidebarUrls({QUrl::fromLocalFile(QString::fromStdString(place.string()))});
    d.setViewMode(QFileDialog::Detail);
    auto* tree = d.findChild<QTreeView*>("treeView");
    ASSERT_NE(tree, nullptr);
    platform::fitFileDialog(d);
    d.show();
    d.setDirectory(QString::fromStdString(dir.path().string()));
    // The folder is listed by the model's own thread; the dialog fits its columns once the
    // view has the entries.
    const QFontMetrics fm(tree->font());
    EXPECT_TRUE(QTest::qWaitFor([&] { return tree->columnWidth(0) > fm.horizontalAdvance(longName); }, 20000));
    QCoreApplication::processEvents();

    int columns = 0;
    for (int c = 0; c < tree->header()->count(); ++c) {
        if (tree->isColumnHidden(c))
            continue;
        SCOPED_TRACE(c);
        EXPECT_GE(tree->columnWidth(c), static_cast<const QAbstractItemView*>(tree)->sizeHintForColumn(c));
        columns += tree->columnWidth(c);
    }
    ASSERT_GE(tree->model()->rowCount(tree->rootIndex()), 1);
    // Side by side in the list, none pushed out of sight.
    EXPECT_LE(columns, tree->viewport()->width());
    // The places beside the list show their names whole.
    auto* places = d.findChild<QListView*>("sidebar");
    ASSERT_NE(places, nullptr);
    ASSERT_EQ(places->model()->rowCount(), 1);
    EXPECT_GE(places->viewport()->width(), static_cast<const QAbstractItemView*>(places)->sizeHintForColumn(0));
}

} // namespace
