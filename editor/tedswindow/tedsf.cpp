// TedsF: the widgets, showing the document and the menu state, editing and closing.

#include "editor/tedswindow/tedsf.h"

#include "core/base/corestate.h"
#include "platform/qt/cp1252.h"
#include "platform/qt/textfit.h"
#include "shell/jobs/jobqueue.h"
#include "shell/menuview/menuitemview.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace editor {

namespace {

// Turns CP-1252 bytes from the document or the menu table into a QString; every caption and title
// the window shows passes through it.
QString text(const std::string& s) { return platform::fromCp1252(s); }

} // namespace

TedsF::TedsF(QWidget* parent) : QMainWindow(parent)
{
    setObjectName("TedsF");
    doc.setObserver(this);
    buildUi();
    connectControls();
    // Form_Load runs last because its syncMenus reads the menus and the DoDebug button that
    // buildUi creates.
    Form_Load();
}

TedsF::~TedsF()
{
    // The observer is detached first so the document stops calling back into a window that is
    // being destroyed.
    doc.setObserver(nullptr);
    // The grid reports to this window: it goes first.
    delete GridScroll;
}

void TedsF::buildUi()
{
    setWindowTitle(" Tedsmith - TEDS");
    mnuFileMenu = menuBar()->addMenu("&File");
    mnuNodeMenu = menuBar()->addMenu("&Node");
    mnuTemplateMenu = menuBar()->addMenu("&Template");
    // File item 2 is a separator, so its caption in the table is not used; syncMenus skips that
    // slot too.
    for (std::size_t i = 0; i < mnuFile.size(); ++i)
        mnuFile[i] = i == 2 ? mnuFileMenu->addSeparator() : mnuFileMenu->addAction(text(menus.mnuFile[i].caption));
    for (std::size_t i = 0; i < mnuNode.size(); ++i)
        mnuNode[i] = mnuNodeMenu->addAction(text(menus.mnuNode[i].caption));
    for (std::size_t i = 0; i < mnuTemplate.size(); ++i)
        mnuTemplate[i] = mnuTemplateMenu->addAction(text(menus.mnuTemplate[i].caption));
    // Only these two Template items carry a tick, and syncMenus sets it from the menu state.
    mnuTemplate[TemplateReadOnly]->setCheckable(true);
    mnuTemplate[TemplateShowDescription]->setCheckable(true);

    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* top = new QVBoxLayout(central);
    TitleBox = new QLineEdit(central);
    TitleBox->setObjectName("Title");
    TitleBox->setReadOnly(true);
    top->addWidget(TitleBox);

    // The grid was created in the member initializer and is only placed here; stretch 1 gives it
    // the spare height.
    top->addWidget(GridScroll, 1);

    auto* buttons = new QHBoxLayout;
    ShowMemData = new QPushButton("Show memory data", central);
    DoDebug = new QPushButton("update debug window", central);
    // A flat 1x1 button that parkFocus moves the focus to. Taking the focus away from a value box
    // makes the box lose focus, which is what commits an edit.
    nofocus = new QPushButton(central);
    nofocus->setObjectName("nofocus");
    nofocus->setFixedSize(1, 1);
    nofocus->setFlat(true);
    buttons->addWidget(ShowMemData);
    buttons->addWidget(DoDebug);
    buttons->addStretch(1);
    buttons->addWidget(nofocus);
    top->addLayout(buttons);
    TEDS_toolTips = new QLabel(central);
    TEDS_toolTips->hide();  // nothing writes it: no empty line under the buttons
    ZQ_text = new QLabel("Tedsmith", central);
    top->addWidget(TEDS_toolTips);
    top->addWidget(ZQ_text);
}

void TedsF::connectControls()
{
    // Each lambda captures its own index i, so one handler per menu gets the item number as int.
    for (int i = 0; i < static_cast<int>(mnuFile.size()); ++i)
        connect(mnuFile[static_cast<std::size_t>(i)], &QAction::triggered, this, [this, i] { mnuFile_Click(i); });
    for (int i = 0; i < static_cast<int>(mnuNode.size()); ++i)
        connect(mnuNode[static_cast<std::size_t>(i)], &QAction::triggered, this, [this, i] { mnuNode_Click(i); });
    for (int i = 0; i < static_cast<int>(mnuTemplate.size()); ++i)
        connect(mnuTemplate[static_cast<std::size_t>(i)], &QAction::triggered, this, [this, i] { mnuTemplate_Click(i); });
    connect(ShowMemData, &QPushButton::clicked, this, [this] { ShowMemData_Click(); });
    connect(DoDebug, &QPushButton::clicked, this, [this] { DoDebug_Click(); });
}

void TedsF::Form_Load()
{
    // The help id 36 is set again on every load; F1 reads it through the Q_PROPERTY.
    HelpContextID = 36;
    menus.load();
    doc.LinkedToNode = false;
    ActualNodeID = "Not assigned";
    FormLoaded = true;
    // The buffer is marked not read and given no id, so a freshly loaded window holds no TEDS.
    doc.TedsBuf.Status = core::TedsStatusNotRead;
    doc.TedsBuf.id.clear();
    syncMenus();
}

// --- State and display ---------------------------------------------------------------

void TedsF::syncMenus()
{
    // Returns early when buildUi has not yet made the menus.
    if (!mnuFileMenu)
        return;
    // The one place the tick of "Read only mode" is set from: the lock the grid shows.
    menus.showLock(doc.lockState());
    mnuFileMenu->menuAction()->setVisible(menus.fileVisible);
    mnuNodeMenu->menuAction()->setVisible(menus.nodeVisible);
    mnuTemplateMenu->menuAction()->setVisible(menus.templateVisible);
    for (std::size_t i = 0; i < mnuFile.size(); ++i)
        if (i != 2)
            shell::showMenuItem(*mnuFile[i], menus.mnuFile[i]);
    for (std::size_t i = 0; i < mnuNode.size(); ++i)
        shell::showMenuItem(*mnuNode[i], menus.mnuNode[i]);
    for (std::size_t i = 0; i < mnuTemplate.size(); ++i)
        shell::showMenuItem(*mnuTemplate[i], menus.mnuTemplate[i]);
    DoDebug->setVisible(menus.doDebugVisible);
}

void TedsF::syncDocument()
{
    GridScroll->showDocument();
    // The title is set only when it changed, so an unchanged title is not scrolled back to its
    // start.
    if (TitleBox->text() != text(doc.Title)) {
        TitleBox->setText(text(doc.Title));
        platform::showFromStart(*TitleBox);
    }
    // The window is sized to the width the title needs.
    fitToContent();
}

void TedsF::fitToContent() { GridScroll->fitWindow(*this, platform::lineEditWidthFor(*TitleBox, TitleBox->text())); }

void TedsF::parkFocus()
{
    // Focus is moved only while the window is visible.
    if (isVisible())
        nofocus->setFocus();
}

void TedsF::reqShow()
{
    // Nothing is shown until the document is marked TedsShown.
    if (!doc.TedsShown)
        return;
    show();
    fitToContent();  // the window's frame is known once it is shown
    raise();
    activateWindow();
    // No value box is left with the focus after the window comes up.
    parkFocus();
}

// Queues the job with this window as its target and a parameter of 0.
void TedsF::postJob(TedsJob job) { shell::jobQueue().Insert_In_JobQue(*this, job, 0LL); }

// --- Editing and closing -------------------------------------------------------------------

void TedsF::Col2_LostFocus(int k)
{
    const MemberScope running(*this);
    // commitRow returns true only when the row changed the document; only then is the view
    // refreshed.
    if (GridScroll->commitRow(k))
        syncDocument();
}

void TedsF::commitTypedRows()
{
    if (GridScroll->commitTypedRows())
        syncDocument();
}

void TedsF::closeEvent(QCloseEvent* e)
{
    Form_QueryUnload(0);
    // The close is always ignored: Form_QueryUnload hides the window instead, so the window object
    // stays alive.
    e->ignore();
}

void TedsF::Form_QueryUnload(int unloadMode)
{
    // If the keeper takes over the close because of unwritten work, nothing more happens here.
    if (keeper.closeKept())
        return;
    if (FormLoaded) {
        // Only a window not linked to a node clears the global TedsF_loaded flag.
        if (!doc.LinkedToNode)
            core::coreState().TedsF_loaded = false;
        ResetState();
        hide();
    }
    (void)unloadMode;
}

void TedsF::onUnload()
{
    // The node is told it is gone before the window hides.
    node.nodeGone();
    hide();
}

void TedsF::viewKeptFrom(const std::string& id)
{
    // The kept work is marked orphaned and held, and the id it came from is added to the title.
    keeper.orphan = true;
    keeper.held = true;
    setWindowTitle(platform::fromCp1252(" Tedsmith - TEDS - kept from " + id));
}

} // namespace editor
