/*
 * Builds a chain window from two nested splitters and lets the device tree pane follow the width
 * of its rows while no width is kept. The tree and the status pane are set up before the chain
 * view factory runs, because the view may fill rows and write status text while it is being made.
 * Row changes go to QueueTreeFit, which posts one FitTreePane for a whole burst. The destructor
 * writes both bar positions to the profile, where resizeEvent and the next window read them.
 */
#include "programs/tarkon/shell/windows/ChildFrame.h"

#include <QHeaderView>

#include <algorithm>
#include <utility>
#include <QResizeEvent>
#include <QTableWidget>
#include <QTreeWidget>

#include "programs/tarkon/shell/windows/ColumnTreeView.h"
#include "programs/tarkon/shell/windows/StatusPane.h"
#include "widgets/BiSplitterWnd.h"
#include "widgets/DescView.h"
#include "widgets/QtText.h"
#include "widgets/models/BiSplitLayout.h"
#include "widgets/models/WidgetHost.h"

namespace tarkon {
namespace {

constexpr std::uint32_t kOuterStyle = widgets::BSS_STACKED | widgets::BSS_KEEP_FIRST | widgets::BSS_3D;       // 0x26
constexpr std::uint32_t kNestedStyle = widgets::BSS_SIDE_BY_SIDE | widgets::BSS_KEEP_FIRST | widgets::BSS_3D; // 0x25
constexpr std::uint32_t kTreePaneStyle = 0x315; // thin border, caption frame, small caption, hot close button
constexpr const char* kPosition = "Position";
// Serves as the tree pane's width when none is kept and as the lower limit in FitTreePane.
constexpr int kTreePaneWidth = 152;

QWidget* EmptyGrid(const std::vector<std::string>& columns)
{
    auto* grid = new QTableWidget(0, static_cast<int>(columns.size()));
    grid->setObjectName(QStringLiteral("ChainGrid"));
    grid->setAccessibleName(QStringLiteral("Device List"));
    QStringList titles;
    for (const std::string& c : columns)
        titles << widgets::ToQt(c);
    grid->setHorizontalHeaderLabels(titles);
    // Each title whole; the last column takes the room that is left.
    grid->resizeColumnsToContents();
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

} // namespace

// Cuts at the last forward slash: "jobs/board.cdf" gives "board.cdf", and a name without a slash
// is shown whole.
QString CChildFrame::TitleOf(const std::string& chainFile)
{
    if (chainFile.empty())
        return QStringLiteral("Chain configuration");
    const std::size_t slash = chainFile.rfind('/');
    return widgets::PathToQt(slash == std::string::npos ? chainFile : chainFile.substr(slash + 1));
}

CChildFrame::CChildFrame(widgets::WidgetHost& host, const std::string& chainFile,
                         const std::vector<std::string>& columns, const ChainViewFactory& factory, QWidget* parent)
    : widgets::CMDIChildWndEx(host, "ChildWnd", parent), m_host(host), m_chainFile(chainFile)
{
    setObjectName(QStringLiteral("ChainWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(TitleOf(chainFile));

    m_wndSplitter = new widgets::CBiSplitterWnd(kOuterStyle);
    m_wndSplitter->setObjectName(QStringLiteral("OuterSplitter"));
    m_nested = m_wndSplitter->CreateSplitter(kNestedStyle);
    m_nested->setObjectName(QStringLiteral("InnerSplitter"));
    m_desc = new widgets::CDescView;
    m_wndSplitter->SetPane(0, 2, std::string(), m_nested);
    m_wndSplitter->SetPane(1, 2, std::string(), m_desc);

    m_tree = new CColumnTreeView;
    m_tree->activateChainView = [this] { ActivateChainView(); };
    m_nested->SetPane(0, kTreePaneStyle, "Device List", m_tree);
    // The status pane is ready before the chain view is made: it may write.
    m_desc->activateChainView = [this] { ActivateChainView(); };
    m_desc->hideTreeTip = [this] { m_tree->HideToolTip(); };
    m_pane = StatusPaneText::Make(m_desc->m_editStatus);
    // The edit holds this callback and is destroyed with the child widgets, after the frame's own
    // members. The weak pointer keeps the callback from extending the pane text's life and turns a
    // late call into a no-op.
    std::weak_ptr<StatusPaneText> pane = m_pane;
    m_desc->m_editStatus->clearText = [pane] {
        if (const auto p = pane.lock())
            p->Replace(0, std::string::npos, std::string());
    };
    // Without a width of its own yet, the tree pane widens to its rows as
    // they come, the chain view's first ones included, until the user moves
    // its bar.
    if (m_host.GetProfileInt(kPosition, "TreeWnd", 0) < 1) {
        // A value above 0 switches the following on. The connections must be in place before the
        // factory below runs, or the rows it inserts would go unnoticed.
        m_fittedTreeWidth = kTreePaneWidth;
        QTreeWidget* rows = GetTreeCtrl();
        const auto fit = [this] { QueueTreeFit(); };
        connect(rows->model(), &QAbstractItemModel::rowsInserted, this, fit);
        connect(rows->model(), &QAbstractItemModel::dataChanged, this, fit);
        connect(rows, &QTreeWidget::itemExpanded, this, fit);
        // The user's bar wins.
        connect(m_nested, &QSplitter::splitterMoved, this, [this] { m_fittedTreeWidth = 0; });
    }
    // The factory gets a frame still under construction: tree and status pane are ready, but
    // m_view is null, so ActivateChainView returns null until the factory is done.
    m_view = factory ? factory(*this, chainFile) : nullptr;
    if (!m_view)
        m_view = EmptyGrid(columns);
    m_nested->SetPane(1, 1, std::string(), m_view);

    setWidget(m_wndSplitter);
    resize(720, 480);
    m_wndSplitter->SetSplitterPos(200);
    const int tree = m_host.GetProfileInt(kPosition, "TreeWnd", 0);
    m_nested->SetSplitterPos(tree >= 1 ? tree : kTreePaneWidth);
    // Up to here resizeEvent leaves the bars alone, so the sizes set during construction do not
    // trigger its profile lookup.
    m_bInitialized = true;
    ActivateChainView();
}

CChildFrame::~CChildFrame()
{
    // The splitters are child widgets and outlive this body, so their positions can still be read
    // here.
    SavePositions();
}

void CChildFrame::SavePositions()
{
    m_wndSplitter->RecalcLayout();
    m_host.WriteProfileInt(kPosition, "ViewWnd", m_wndSplitter->GetSplitterPos());
    m_host.WriteProfileInt(kPosition, "TreeWnd", m_nested->GetSplitterPos());
}

void CChildFrame::resizeEvent(QResizeEvent* event)
{
    widgets::CMDIChildWndEx::resizeEvent(event);
    if (!m_bInitialized || isMinimized())
        return;
    // The position comes from the profile, not from the bar as it stands. With nothing kept, a
    // splitter 480 high puts the bar at 380.
    const int view = m_host.GetProfileInt(kPosition, "ViewWnd", 0);
    m_wndSplitter->SetSplitterPos(view >= 1 ? view : m_wndSplitter->height() - 100);
    QueueTreeFit();
}

QTreeWidget* CChildFrame::GetTreeCtrl() const
{
    return &m_tree->GetTreeCtrl();
}

QPlainTextEdit* CChildFrame::GetStatusEdit() const
{
    return m_desc->m_editStatus;
}

void CChildFrame::ShowTreePane(bool show)
{
    if (show)
        m_nested->ShowView(m_tree);
    else
        m_nested->HideView(m_tree);
}

// Once the rows of one fill are in, or the window has its size.
void CChildFrame::QueueTreeFit()
{
    // The pending flag is raised only while the pane follows its rows. Five hundred inserted rows
    // thus post one call, which runs from the event loop once the fill has returned there.
    if (m_fittedTreeWidth > 0 && !std::exchange(m_fitPending, true))
        QMetaObject::invokeMethod(this, [this] { FitTreePane(); }, Qt::QueuedConnection);
}

void CChildFrame::FitTreePane()
{
    // Lowered first, so that a change after this fit can queue another one. The width is tested
    // again because the user may have moved the bar since the call was posted.
    m_fitPending = false;
    if (m_fittedTreeWidth < 1)
        return;
    const int wanted = m_tree->RowsWidth() + 12;
    // Half the window is the upper limit, but never below 152, since std::clamp needs its bounds
    // in order. In a window 720 wide the limit is 360: a wanted 100 becomes 152, 300 stays and 500
    // becomes 360.
    const int most = std::max(kTreePaneWidth, width() / 2);
    const int fitted = std::clamp(wanted, kTreePaneWidth, most);
    if (fitted == m_fittedTreeWidth)
        return;
    m_nested->SetSplitterPos(fitted);
    m_fittedTreeWidth = fitted;
}

bool CChildFrame::TreePaneShown() const
{
    return m_nested->IsPaneVisible(0);
}

QWidget* CChildFrame::ActivateChainView()
{
    if (!m_view)
        return nullptr;
    m_view->setFocus();
    m_view->update();
    return m_view;
}

void CChildFrame::OnClearStatusWindow()
{
    m_desc->m_editStatus->Clear();
    ActivateChainView();
}

} // namespace tarkon
