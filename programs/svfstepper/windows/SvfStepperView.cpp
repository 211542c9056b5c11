/*
 * Ties an edit pane to the buffer of a document that it co-owns, until the destructor unbinds it.
 */
#include "programs/svfstepper/windows/SvfStepperView.h"

#include <QFontDatabase>

#include "programs/svfstepper/shell/SvfStepperDoc.h"

namespace svfstepper {

CSvfStepperView::CSvfStepperView(std::shared_ptr<CSvfStepperDoc> document, widgets::WidgetHost& host,
                                 QWidget* parent)
    : widgets::CEditView(host, "SvfEdit", parent), m_document(std::move(document))
{
    setObjectName(QStringLiteral("editor"));
    SetBaseFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    BindBuffer(nullptr);
}

CSvfStepperView::~CSvfStepperView()
{
    // Blocked first, so no slot hears from a pane that is going away; m_document still lives here,
    // as members are destroyed after this body.
    blockSignals(true);
    Editor().BindBuffer(nullptr);
}

widgets::CTextBuffer* CSvfStepperView::FindOwnBuffer()
{
    return &m_document->Buffer();
}

} // namespace svfstepper
