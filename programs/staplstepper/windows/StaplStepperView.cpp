/*
 * Ties an editing view to one STAPL document, whose ownership it shares so that the buffer lives
 * as long as the view needs it.
 */
#include "programs/staplstepper/windows/StaplStepperView.h"

#include <QFontDatabase>

#include "programs/staplstepper/shell/StaplStepperDoc.h"

namespace staplstepper {

CStaplStepperView::CStaplStepperView(std::shared_ptr<CStaplStepperDoc> document, widgets::WidgetHost& host,
                                     QWidget* parent)
    : widgets::CEditView(host, "STAPLEdit", parent), m_document(std::move(document))
{
    setObjectName(QStringLiteral("editor"));
    SetBaseFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    BindBuffer(nullptr);
}

CStaplStepperView::~CStaplStepperView()
{
    blockSignals(true);
    // Unbound in the body because m_document is released right after it, before the base class
    // goes.
    Editor().BindBuffer(nullptr);
}

widgets::CTextBuffer* CStaplStepperView::FindOwnBuffer()
{
    return &m_document->Buffer();
}

} // namespace staplstepper
