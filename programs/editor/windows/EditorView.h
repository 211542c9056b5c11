#pragma once

#include <memory>

#include "widgets/TextView.h"

namespace editor {

class CTDoc;

// A pane on a data file: the editing view over the document's buffer with
// qorEditor's colours (the data-file colouring, red error lines), F2 and
// Shift+F2 going from error line to error line, and no context menu.
class CTView : public widgets::CEditView {
    Q_OBJECT
public:
    CTView(std::shared_ptr<CTDoc> document, widgets::WidgetHost& host, QWidget* parent = nullptr);
    ~CTView() override;

    CTDoc& Document() { return *m_document; }
    const std::shared_ptr<CTDoc>& SharedDocument() const { return m_document; }

    bool OnCommand(int id) override;
    bool IsCommandEnabled(int id) const override;
    bool HandlesCommand(int id) const override;
    QColor ColorOfIndex(int index) const override;
    // The cursor to the next (previous) error line; false when there is none.
    bool GoToErrorLine(bool forward);
    bool HasErrorLines() const;

protected:
    widgets::CTextBuffer* FindOwnBuffer() override;
    bool LineColorsOf(int line, QColor& background, QColor& text) const override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::shared_ptr<CTDoc> m_document;
};

} // namespace editor
