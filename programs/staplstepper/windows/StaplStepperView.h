#pragma once

#include <memory>

#include "widgets/TextView.h"

namespace staplstepper {

class CStaplStepperDoc;

// A window on a STAPL document: the editing view over the document's
// buffer (whose dialect colours STAPL), in the fixed system font, without
// a context menu.
class CStaplStepperView : public widgets::CEditView {
    Q_OBJECT
public:
    CStaplStepperView(std::shared_ptr<CStaplStepperDoc> document, widgets::WidgetHost& host,
                      QWidget* parent = nullptr);
    ~CStaplStepperView() override;

    CStaplStepperDoc& Document() { return *m_document; }
    const std::shared_ptr<CStaplStepperDoc>& SharedDocument() const { return m_document; }

protected:
    widgets::CTextBuffer* FindOwnBuffer() override;

private:
    std::shared_ptr<CStaplStepperDoc> m_document;
};

} // namespace staplstepper
