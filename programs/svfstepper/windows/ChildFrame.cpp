/*
 * Fits the shared split frame to SVF documents through a table of callbacks that make panes and
 * report title and modified state. The constructor hands the table to the base, sets the close
 * question and then builds the frame.
 */
#include "programs/svfstepper/windows/ChildFrame.h"

#include "programs/svfstepper/shell/SvfStepperDoc.h"
#include "programs/svfstepper/windows/SvfStepperView.h"

namespace svfstepper {

namespace {

widgets::CSplitChildFrame::Parts SvfParts(widgets::WidgetHost& host, const std::shared_ptr<CSvfStepperDoc>& document)
{
    widgets::CSplitChildFrame::Parts parts;
    parts.makePane = [&host, document] { return new CSvfStepperView(document, host); };
    // Title and modified state read through a raw pointer, which stays valid while the frame's
    // m_document holds the document.
    CSvfStepperDoc* raw = document.get();
    parts.title = [raw] { return raw->GetTitle(); };
    parts.modified = [raw] { return raw->IsModified(); };
    parts.objectName = "SvfDocumentWindow";
    return parts;
}

} // namespace

CChildFrame::CChildFrame(widgets::WidgetHost& host, std::shared_ptr<CSvfStepperDoc> document, QWidget* parent)
    : widgets::CSplitChildFrame(host, SvfParts(host, document), parent), m_document(std::move(document))
{
    // canClose is looked up at each close, so it may be set after construction; unset, the window
    // closes.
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
