#include "programs/svfstepper/windows/ChildFrame.h"

#include <QCloseEvent>
#include <QSplitter>
#include <QVBoxLayout>

#include "programs/svfstepper/shell/SvfStepperDoc.h"
#include "programs/svfstepper/windows/SvfStepperView.h"
#include "widgets/DescView.h"
#include "widgets/QtText.h"

namespace svfstepper {

namespace {

constexpr int kMinimumPane = 30;

} // namespace

CChildFrame::CChildFrame(widgets::WidgetHost& host, std::shared_ptr<CSvfStepperDoc> document, QWidget* parent)
    : widgets::CMDIChildWndEx(host, "ChildWnd", parent), m_host(host), m_document(std::move(document))
{
    setObjectName(QStringLiteral("SvfDocumentWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_rowsSplitter = new QSplitter(Qt::Vertical);
    m_rowsSplitter->setObjectName(QStringLiteral("splitter"));
    m_rowsSplitter->setChildrenCollapsible(false);
    auto* outer = new QSplitter(Qt::Vertical);
    outer->addWidget(m_rowsSplitter);
    m_status = new widgets::CDescView;
    m_status->setObjectName(QStringLiteral("status"));
    m_status->activateChainView = [this] { GetEditView()->setFocus(); };
    // The status window starts a few lines high; the editor takes the rest.
    auto* status = new QWidget;
    auto* statusLayout = new QVBoxLayout(status);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->addWidget(m_status);
    m_status->setMinimumHeight(m_status->fontMetrics().height() * 5);
    outer->addWidget(status);
    outer->setStretchFactor(0, 1);
    outer->setStretchFactor(1, 0);
    setWidget(outer);
    Split(1, 1);
    UpdateTitle();
}

CChildFrame::~CChildFrame() = default;

CSvfStepperDoc& CChildFrame::Document() const
{
    return *m_document;
}

CSvfStepperView* CChildFrame::GetEditView() const
{
    return m_active ? m_active : m_panes.front();
}

CSvfStepperView* CChildFrame::MakePane()
{
    auto* view = new CSvfStepperView(m_document, m_host);
    view->setMinimumSize(kMinimumPane, kMinimumPane);
    view->installEventFilter(this);
    connect(view, &widgets::CTextView::stateChanged, this, &CChildFrame::UpdateTitle);
    return view;
}

void CChildFrame::Split(int rows, int columns)
{
    rows = rows == 2 ? 2 : 1;
    columns = columns == 2 ? 2 : 1;
    const widgets::TextPos at = m_panes.empty() ? widgets::TextPos{} : GetEditView()->Editor().GetCursorPos();
    std::vector<CSvfStepperView*> old = m_panes;
    std::vector<CSvfStepperView*> next;
    // The first pane stays; the others are made anew where needed.
    for (int i = 0; i < rows * columns; ++i) {
        if (i < static_cast<int>(old.size())) {
            next.push_back(old[static_cast<std::size_t>(i)]);
        } else {
            CSvfStepperView* pane = MakePane();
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

bool CChildFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        for (CSvfStepperView* pane : m_panes)
            if (pane == watched) {
                m_active = pane;
                setFocusProxy(pane);
            }
    }
    return widgets::CMDIChildWndEx::eventFilter(watched, event);
}

void CChildFrame::UpdateTitle()
{
    setWindowTitle(widgets::PathToQt(Document().GetTitle()) + QStringLiteral("[*]"));
    setWindowModified(Document().IsModified());
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    if (canClose && !canClose(*this)) {
        event->ignore();
        return;
    }
    widgets::CMDIChildWndEx::closeEvent(event);
}

} // namespace svfstepper
