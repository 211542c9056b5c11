/*
 * Builds a document window from two nested splitters and keeps the editor's height in the profile.
 * The constructor fills the panes from the outside in, and the title follows the view's state
 * changes. The view holds the document, so title and modified mark are read through it. Each later
 * resize applies the stored height, and an accepted close writes the current one.
 */
#include "programs/staplstepper/windows/ChildFrame.h"

#include <QCloseEvent>
#include "widgets/ListBoxView.h"
#include <QResizeEvent>

#include "programs/staplstepper/shell/StaplStepperDoc.h"
#include "programs/staplstepper/windows/StaplStepperView.h"
#include "widgets/BiSplitterWnd.h"
#include "widgets/DescView.h"
#include "widgets/QtText.h"
#include "widgets/models/BiSplitLayout.h"
#include "widgets/models/WidgetHost.h"

namespace staplstepper {

namespace {

constexpr std::uint32_t kOuterStyle = widgets::BSS_STACKED | widgets::BSS_KEEP_FIRST | widgets::BSS_3D;       // 0x26
constexpr std::uint32_t kInnerStyle = widgets::BSS_SIDE_BY_SIDE | widgets::BSS_KEEP_FIRST | widgets::BSS_3D; // 0x25
constexpr std::uint32_t kInfoPaneStyle = 0x315; // thin border, caption frame, small caption, hot close button
constexpr const char* kPosition = "Position";

} // namespace

CChildFrame::CChildFrame(widgets::WidgetHost& host, std::shared_ptr<CStaplStepperDoc> document, QWidget* parent)
    : widgets::CMDIChildWndEx(host, "ChildWnd", parent), m_host(host)
{
    setObjectName(QStringLiteral("StaplDocumentWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_outer = new widgets::CBiSplitterWnd(kOuterStyle);
    // The document moves into the view and the window keeps no pointer of its own: Document()
    // works only once this view exists.
    m_view = new CStaplStepperView(std::move(document), host);
    m_inner = m_outer->CreateSplitter(kInnerStyle);
    m_outer->SetPane(0, 2, std::string(), m_view);
    m_outer->SetPane(1, 2, std::string(), m_inner);
    // Only a starting value: the first resize that passes the checks in resizeEvent replaces it.
    m_outer->SetSplitterPos(200);
    m_status = new widgets::CDescView;
    m_status->setObjectName(QStringLiteral("status"));
    m_status->activateChainView = [this] { m_view->setFocus(); };
    m_info = new widgets::CListBoxView;
    m_info->setObjectName(QStringLiteral("variables"));
    m_inner->SetPane(0, 1, std::string(), m_status);
    m_inner->SetPane(1, kInfoPaneStyle, "Debugging Information", m_info);
    m_inner->SetSplitterPos(600);
    setWidget(m_outer);
    setFocusProxy(m_view);
    // Set once both splitters have their panes, so that a resize arriving during construction
    // leaves the positions alone.
    m_panesCreated = true;
    // A new window starts with the variables pane hidden.
    if (m_inner->IsPaneVisible(0))
        m_inner->HidePane(1);
    else
        m_inner->ShowPane(1);
    connect(m_view, &widgets::CTextView::stateChanged, this, &CChildFrame::UpdateTitle);
    UpdateTitle();
}

CChildFrame::~CChildFrame() = default;

CStaplStepperDoc& CChildFrame::Document() const
{
    return m_view->Document();
}

bool CChildFrame::InfoPaneShown() const
{
    return m_inner && m_inner->IsPaneVisible(1);
}

void CChildFrame::ToggleInfoPane()
{
    if (InfoPaneShown())
        m_inner->HidePane(1);
    else
        m_inner->ShowPane(1);
}

void CChildFrame::UpdateTitle()
{
    // Qt shows its modified mark in place of "[*]" while setWindowModified is true, and nothing
    // there otherwise.
    setWindowTitle(widgets::PathToQt(Document().GetTitle()) + QStringLiteral("[*]"));
    setWindowModified(Document().IsModified());
}

void CChildFrame::resizeEvent(QResizeEvent* event)
{
    widgets::CMDIChildWndEx::resizeEvent(event);
    // A minimized window is too low to give a useful position.
    if (!m_panesCreated || isMinimized() || !m_outer)
        return;
    const int kept = m_host.GetProfileInt(kPosition, "ViewWnd", 0);
    // A stored value of 0 or less counts as none, and 100 pixels are then left for the lower
    // panes: a height of 500 puts the splitter at 400.
    m_outer->SetSplitterPos(kept > 0 ? kept : m_outer->height() - 100);
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    // With no canClose set the window closes unasked; a refusal leaves the profile as it was.
    if (canClose && !canClose(*this)) {
        event->ignore();
        return;
    }
    if (m_outer)
        m_host.WriteProfileInt(kPosition, "ViewWnd", m_outer->GetSplitterPos());
    widgets::CMDIChildWndEx::closeEvent(event);
}

} // namespace staplstepper
