#include "platform/qt/qtfiledialogs.h"

#include "platform/qt/cp1252.h"
#include "platform/qt/textfit.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QSplitter>
#include <QStringList>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace platform {

QString qtNameFilters(const std::string& filter)
{
    const QStringList parts = fromCp1252(filter).split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString caption = parts[i];
        // "TEDS files(*.tds)": Qt reads the patterns from the last parentheses.
        const int open = caption.lastIndexOf('(');
        if (open > 0 && caption.endsWith(')'))
            caption = caption.left(open).trimmed();
        out << caption + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
    }
    return out.join(";;");
}

void fitFileDialog(QFileDialog& d)
{
    // The parts of Qt's own dialog (a native dialog has none of them).
    auto* tree = d.findChild<QTreeView*>("treeView");
    auto* folder = d.findChild<QComboBox*>("lookInCombo");
    auto* name = d.findChild<QLineEdit*>("fileNameEdit");
    auto* places = d.findChild<QListView*>("sidebar");
    auto* split = d.findChild<QSplitter*>("splitter");
    const auto fit = [&d, tree, folder, name, places, split] {
        const int room = screenWidthFor(d);
        int grow = 0;  // what the dialog lacks of its width
        if (places && places->model()) {
            // The places' names whole beside their icons (as the list draws its entries),
            // within a third of the screen.
            const int entries = static_cast<const QAbstractItemView*>(places)->sizeHintForColumn(0);
            const int want = std::min(entries + 2 * places->frameWidth() + places->verticalScrollBar()->sizeHint().width(), room / 3);
            places->setMinimumWidth(want);
            if (split && split->count() == 2 && d.isVisible()) {
                QList<int> sizes = split->sizes();
                if (sizes[0] < want) {
                    grow += want - sizes[0];
                    sizes[1] += want - sizes[0];
                    sizes[0] = want;
                    split->setSizes(sizes);
                }
            }
        }
        if (folder)
            fitComboToEntries(*folder);
        if (name)
            fitLineEditToText(*name);
        if (tree && tree->model()) {
            int columns = 0;
            for (int c = 0; c < tree->header()->count(); ++c) {
                if (tree->isColumnHidden(c))
                    continue;
                tree->resizeColumnToContents(c);
                tree->setColumnWidth(c, std::min(tree->columnWidth(c), room));
                columns += tree->columnWidth(c);
            }
            grow += std::max(0, columns + tree->verticalScrollBar()->sizeHint().width() + 2 * tree->frameWidth() - tree->width());
        }
        if (grow > 0 && d.isVisible())
            d.resize(std::min(d.width() + grow, room), d.height());
    };
    // Once the entries of a folder came or changed, after the view has taken them (one fit
    // for many changes).
    auto* soon = new QTimer(&d);
    soon->setSingleShot(true);
    soon->setInterval(0);
    QObject::connect(soon, &QTimer::timeout, &d, fit);
    const auto fitSoon = [soon] { soon->start(); };
    if (auto* model = d.findChild<QFileSystemModel*>())
        QObject::connect(model, &QFileSystemModel::directoryLoaded, soon, fitSoon);
    if (tree && tree->model()) {
        QObject::connect(tree->model(), &QAbstractItemModel::rowsInserted, soon, fitSoon);
        QObject::connect(tree->model(), &QAbstractItemModel::layoutChanged, soon, fitSoon);
    }
    fit();
    fitSoon();  // once shown
}

FileDialogResult QtFileDialogs::show(const FileDialogRequest& r)
{
    QFileDialog d(nullptr, fromCp1252(r.title));
    if (!r.initialDir.empty())
        d.setDirectory(fromCp1252(r.initialDir));
    FileDialogResult res;
    switch (r.kind) {
    case FileDialogKind::Folder:
        d.setFileMode(QFileDialog::Directory);
        d.setOption(QFileDialog::ShowDirsOnly, true);
        break;
    case FileDialogKind::Open:
        d.setAcceptMode(QFileDialog::AcceptOpen);
        d.setFileMode(r.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        break;
    case FileDialogKind::Save:
        d.setAcceptMode(QFileDialog::AcceptSave);
        d.setFileMode(QFileDialog::AnyFile);
        // The caller asks before replacing a file.
        d.setOption(QFileDialog::DontConfirmOverwrite, true);
        break;
    }
    if (r.kind != FileDialogKind::Folder) {
        const QString filters = qtNameFilters(r.filter);
        if (!filters.isEmpty()) {
            d.setNameFilters(filters.split(";;"));
            const QStringList list = d.nameFilters();
            if (r.filterIndex >= 1 && r.filterIndex <= list.size())
                d.selectNameFilter(list[r.filterIndex - 1]);
        }
        if (r.defaultExt.size() > 1)
            d.setDefaultSuffix(fromCp1252(r.defaultExt.substr(1)));
        if (!r.fileName.empty())
            d.selectFile(fromCp1252(r.fileName));
    }
    fitFileDialog(d);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return res;
    res.outcome = FileDialogResult::Chosen;
    res.path = toCp1252(d.selectedFiles().first());
    if (r.kind == FileDialogKind::Folder && !res.path.empty() && res.path.back() != '/')
        res.path += '/';
    return res;
}

FileDialogResult QtPrinterChooser::choose(QPrinter& printer, const std::string& title, QWidget* parent)
{
    QPrintDialog d(&printer, parent);
    d.setWindowTitle(fromCp1252(title));
    // No page range and no selection.
    d.setOption(QAbstractPrintDialog::PrintSelection, false);
    d.setOption(QAbstractPrintDialog::PrintPageRange, false);
    FileDialogResult res;
    if (d.exec() == QDialog::Accepted)
        res.outcome = FileDialogResult::Chosen;
    return res;
}

namespace {

class NoPrinter final : public PrinterChooser {
public:
    FileDialogResult choose(QPrinter&, const std::string&, QWidget*) override { return {}; }
};
NoPrinter noPrinter;
PrinterChooser* chooser = nullptr;

} // namespace

PrinterChooser& printerChooser() { return chooser ? *chooser : noPrinter; }
void setPrinterChooser(PrinterChooser* c) { chooser = c; }

} // namespace platform
