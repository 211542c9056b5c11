/*
 * Frames a document window whose text panes stand in one or two rows and columns. Build makes the
 * first pane and must run before ActivePane is used; later changes come from SplitCommand or from
 * a bar let go at a pane's edge, which TrackBars turns into Remove, and both end in Split. m_panes
 * holds the panes row by row, and m_active follows the keyboard focus through the event filter.
 */
#include "widgets/SplitChildFrame.h"

#include <algorithm>

#include <QCloseEvent>
#include <QMetaObject>
#include <QSplitter>

#include "widgets/QtText.h"
#include "widgets/TextView.h"

namespace widgets {

namespace {

constexpr int kMinimumPane = 30;

} // namespace

CSplitChildFrame::CSplitChildFrame(WidgetHost& host, Parts parts, QWidget* parent)
    : CMDIChildWndEx(host, "ChildWnd", parent), m_parts(std::move(parts))
{
    setObjectName(QString::fromLatin1(m_parts.objectName.c_str()));
    setAttribute(Qt::WA_DeleteOnClose);
    m_rowsSplitter = new QSplitter(Qt::Vertical);
    m_rowsSplitter->setObjectName(QStringLiteral("splitter"));
    TrackBars(m_rowsSplitter);
    if (!m_parts.below) {
        setWidget(m_rowsSplitter);
        return;
    }
    auto* outer = new QSplitter(Qt::Vertical);
    outer->addWidget(m_rowsSplitter);
    outer->addWidget(m_parts.below);
    // When the frame is resized, the text panes take the change in height and the part below keeps
    // its own.
    outer->setStretchFactor(0, 1);
    outer->setStretchFactor(1, 0);
    setWidget(outer);
}

CSplitChildFrame::~CSplitChildFrame() = default;

void CSplitChildFrame::Build()
{
    Split(1, 1);
    UpdateTitle();
}

CTextView* CSplitChildFrame::ActivePane() const
{
    return m_active ? m_active : m_panes.front();
}

CTextView* CSplitChildFrame::MakePane()
{
    CTextView* view = m_parts.makePane();
    view->setMinimumSize(kMinimumPane, kMinimumPane);
    // The filter sees the pane's FocusIn, which is how m_active learns of a change.
    view->installEventFilter(this);
    connect(view, &CTextView::stateChanged, this, &CSplitChildFrame::UpdateTitle);
    return view;
}

void CSplitChildFrame::Split(int rows, int columns)
{
    rows = rows == 2 ? 2 : 1;
    columns = columns == 2 ? 2 : 1;
    // Read before panes go, so that new ones open at the active pane's cursor; the first call has
    // no pane and uses a default position.
    const TextPos at = m_panes.empty() ? TextPos{} : ActivePane()->Editor().GetCursorPos();
    std::vector<CTextView*> old = m_panes;
    std::vector<CTextView*> next;
    // The first pane stays; the others are made anew where needed.
    for (int i = 0; i < rows * columns; ++i) {
        if (i < static_cast<int>(old.size())) {
            next.push_back(old[static_cast<std::size_t>(i)]);
        } else {
            CTextView* pane = MakePane();
            pane->Editor().PlaceCursor(at);
            next.push_back(pane);
        }
    }
    for (std::size_t i = next.size(); i < old.size(); ++i) {
        if (m_active == old[i])
            m_active = nullptr;
        // Deletion waits for the event loop, but setParent takes the pane out of its splitter now,
        // so the sizes set below count only panes that stay.
        old[i]->deleteLater();
        old[i]->setParent(nullptr);
    }
    for (std::size_t r = m_rowSplitters.size(); r < static_cast<std::size_t>(rows); ++r) {
        auto* row = new QSplitter(Qt::Horizontal);
        row->setObjectName(QStringLiteral("row%1").arg(r));
        TrackBars(row);
        m_rowsSplitter->addWidget(row);
        m_rowSplitters.push_back(row);
    }
    // Adding a pane moves it out of its former row. This has to come before surplus rows are
    // deleted, or the panes still in them would be deleted too. With two columns, pane 2 goes to
    // row 2 / 2 = 1.
    for (int i = 0; i < rows * columns; ++i)
        m_rowSplitters[static_cast<std::size_t>(i / columns)]->addWidget(next[static_cast<std::size_t>(i)]);
    while (static_cast<int>(m_rowSplitters.size()) > rows) {
        m_rowSplitters.back()->deleteLater();
        m_rowSplitters.back()->setParent(nullptr);
        m_rowSplitters.pop_back();
    }
    m_panes = next;
    m_rows = rows;
    m_columns = columns;
    // A split shares the room evenly.
    m_rowsSplitter->setSizes(QList<int>(rows, 1000));
    for (QSplitter* row : m_rowSplitters)
        row->setSizes(QList<int>(columns, 1000));
    for (std::size_t i = 0; i < m_panes.size(); ++i)
        m_panes[i]->setObjectName(i == 0 ? QStringLiteral("editor") : QStringLiteral("editor%1").arg(i));
    if (!m_active)
        m_active = m_panes.front();
    setFocusProxy(m_active);
    emit panesChanged();
}

void CSplitChildFrame::SplitCommand()
{
    // Four panes become one; one or two become four.
    const int n = m_rows * m_columns == 4 ? 1 : 2;
    Split(n, n);
}

// A bar moves when it is let go, and one let go past a pane's minimum size
// takes that pane's row or column away: four panes become two, two one.
void CSplitChildFrame::TrackBars(QSplitter* splitter)
{
    splitter->setOpaqueResize(false);
    splitter->setChildrenCollapsible(true);
    connect(splitter, &QSplitter::splitterMoved, this, [this, splitter] {
        const QList<int> sizes = splitter->sizes();
        // A collapsed child has size 0; the result is its index, or -1 when none is collapsed.
        const int gone = static_cast<int>(sizes.indexOf(0));
        if (splitter == m_rowsSplitter) {
            // Remove is queued because it takes widgets out of the splitter whose signal is still
            // being handled.
            if (gone >= 0 && m_rows == 2)
                QMetaObject::invokeMethod(this, [this, gone] { Remove(gone, -1); }, Qt::QueuedConnection);
            return;
        }
        if (gone >= 0 && m_columns == 2) {
            QMetaObject::invokeMethod(this, [this, gone] { Remove(-1, gone); }, Qt::QueuedConnection);
            return;
        }
        // A column bar runs through both rows.
        for (QSplitter* row : m_rowSplitters)
            if (row != splitter)
                row->setSizes(sizes);
    });
}

void CSplitChildFrame::Remove(int row, int column)
{
    // The call was queued, so the split may have changed since; a row or column is removed only
    // while there are two. -1 means that none is to go.
    if ((row >= 0 && m_rows != 2) || (column >= 0 && m_columns != 2))
        return;
    // The panes that stay first, in their order; Split keeps those.
    std::vector<CTextView*> kept, going;
    for (std::size_t i = 0; i < m_panes.size(); ++i) {
        // In a 2x2 split, removing column 1 drops panes 1 and 3. The order becomes 0, 2, 1, 3, and
        // Split(2, 1) keeps the first two.
        const int r = static_cast<int>(i) / m_columns, c = static_cast<int>(i) % m_columns;
        (r == row || c == column ? going : kept).push_back(m_panes[i]);
    }
    if (std::find(going.begin(), going.end(), m_active) != going.end())
        m_active = nullptr;
    m_panes = kept;
    m_panes.insert(m_panes.end(), going.begin(), going.end());
    Split(row >= 0 ? 1 : m_rows, column >= 0 ? 1 : m_columns);
}

bool CSplitChildFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        for (CTextView* pane : m_panes)
            if (pane == watched) {
                m_active = pane;
                // Focus given to the frame goes on to the pane used last.
                setFocusProxy(pane);
            }
    }
    return CMDIChildWndEx::eventFilter(watched, event);
}

void CSplitChildFrame::UpdateTitle()
{
    // Qt shows the modified mark at the [*] placeholder, which setWindowModified needs in the
    // title.
    setWindowTitle(PathToQt(m_parts.title()) + QStringLiteral("[*]"));
    setWindowModified(m_parts.modified());
}

void CSplitChildFrame::closeEvent(QCloseEvent* event)
{
    // With no canCloseFrame set the frame closes; an accepted close also deletes it, through
    // WA_DeleteOnClose.
    if (canCloseFrame && !canCloseFrame(*this)) {
        event->ignore();
        return;
    }
    CMDIChildWndEx::closeEvent(event);
}

} // namespace widgets
