#pragma once

#include <memory>

#include "widgets/TextView.h"

namespace svfstepper {

class CSvfStepperDoc;

// A pane on an SVF document: the editing view over the document's buffer
// (whose dialect colours SVF), in the fixed system font.
class CSvfStepperView : public widgets::CEditView {
    Q_OBJECT
public:
    CSvfStepperView(std::shared_ptr<CSvfStepperDoc> document, widgets::WidgetHost& host, QWidget* parent = nullptr);
    ~CSvfStepperView() override;

    CSvfStepperDoc& Document() { return *m_document; }
    const std::shared_ptr<CSvfStepperDoc>& SharedDocument() const { return m_document; }

protected:
    widgets::CTextBuffer* FindOwnBuffer() override;

private:
    std::shared_ptr<CSvfStepperDoc> m_document;
};

} // namespace svfstepper
