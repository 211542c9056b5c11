#include "widgets/SplitChildFrame.h"

#include <QCloseEvent>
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
    m_rowsSplitter->setChildrenCollapsible(false);
    setWidget(m_rowsSplitter);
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
    view->installEventFilter(this);
    connect(view, &CTextView::stateChanged, this, &CSplitChildFrame::UpdateTitle);
    return view;
}

void CSplitChildFrame::Split(int rows, int columns)
{
    rows = rows == 2 ? 2 : 1;
    columns = columns == 2 ? 2 : 1;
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
        old[i]->deleteLater();
        old[i]->setParent(nullptr);
    }
    for (std::size_t r = m_rowSplitters.size(); r < static_cast<std::size_t>(rows); ++r) {
        auto* row = new QSplitter(Qt::Horizontal);
        row->setObjectName(QStringLiteral("row%1").arg(r));
        row->setChildrenCollapsible(false);
        m_rowsSplitter->addWidget(row);
        m_rowSplitters.push_back(row);
    }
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

bool CSplitChildFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        for (CTextView* pane : m_panes)
            if (pane == watched) {
                m_active = pane;
                setFocusProxy(pane);
            }
    }
    return CMDIChildWndEx::eventFilter(watched, event);
}

void CSplitChildFrame::UpdateTitle()
{
    setWindowTitle(PathToQt(m_parts.title()) + QStringLiteral("[*]"));
    setWindowModified(m_parts.modified());
}

void CSplitChildFrame::closeEvent(QCloseEvent* event)
{
    if (canCloseFrame && !canCloseFrame(*this)) {
        event->ignore();
        return;
    }
    CMDIChildWndEx::closeEvent(event);
}

} // namespace widgets
