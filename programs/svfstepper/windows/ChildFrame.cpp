#include "programs/svfstepper/windows/ChildFrame.h"

#include <QVBoxLayout>

#include "programs/svfstepper/shell/SvfStepperDoc.h"
#include "programs/svfstepper/windows/SvfStepperView.h"
#include "widgets/DescView.h"

namespace svfstepper {

namespace {

widgets::CSplitChildFrame::Parts SvfParts(widgets::WidgetHost& host, const std::shared_ptr<CSvfStepperDoc>& document,
                                          widgets::CDescView* status)
{
    widgets::CSplitChildFrame::Parts parts;
    parts.makePane = [&host, document] { return new CSvfStepperView(document, host); };
    CSvfStepperDoc* raw = document.get();
    parts.title = [raw] { return raw->GetTitle(); };
    parts.modified = [raw] { return raw->IsModified(); };
    parts.objectName = "SvfDocumentWindow";
    // The status window starts a few lines high; the panes take the rest.
    auto* below = new QWidget;
    auto* layout = new QVBoxLayout(below);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(status);
    status->setObjectName(QStringLiteral("status"));
    status->setMinimumHeight(status->fontMetrics().height() * 5);
    parts.below = below;
    return parts;
}

} // namespace

CChildFrame::CChildFrame(widgets::WidgetHost& host, std::shared_ptr<CSvfStepperDoc> document, QWidget* parent)
    : CChildFrame(host, std::move(document), new widgets::CDescView, parent)
{
}

CChildFrame::CChildFrame(widgets::WidgetHost& host, std::shared_ptr<CSvfStepperDoc> document,
                         widgets::CDescView* status, QWidget* parent)
    : widgets::CSplitChildFrame(host, SvfParts(host, document, status), parent), m_document(std::move(document)),
      m_status(status)
{
    m_status->activateChainView = [this] { GetEditView()->setFocus(); };
    canCloseFrame = [this](widgets::CSplitChildFrame&) { return !canClose || canClose(*this); };
    Build();
}

CChildFrame::~CChildFrame() = default;

CSvfStepperDoc& CChildFrame::Document() const
{
    return *m_document;
}

CSvfStepperView* CChildFrame::GetEditView() const
{
    return static_cast<CSvfStepperView*>(ActivePane());
}

std::vector<CSvfStepperView*> CChildFrame::Panes() const
{
    std::vector<CSvfStepperView*> panes;
    for (widgets::CTextView* pane : AllPanes())
        panes.push_back(static_cast<CSvfStepperView*>(pane));
    return panes;
}

} // namespace svfstepper
