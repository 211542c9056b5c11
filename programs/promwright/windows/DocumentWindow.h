#pragma once

#include <QMdiSubWindow>

#include <functional>
#include <memory>
#include <string>

#include "programs/promwright/app/Documents.h"
#include "widgets/models/TextBuffer.h"

class QMdiArea;

namespace widgets {
class WidgetHost;
} // namespace widgets

namespace promwright {

class QEditor;

// A document's window: its file read-only in the shared text view, read
// when first shown and again when the file changed and the user wants it.
// It joins the workspace when first shown; closing only hides it (the
// document stays in the list).
class CDocumentWindow : public QMdiSubWindow, public DocumentView {
    Q_OBJECT
public:
    CDocumentWindow(CTextDoc& doc, QMdiArea& workspace, widgets::WidgetHost& host);
    ~CDocumentWindow() override;

    CTextDoc* Document() const { return m_doc; }
    QEditor& View() { return *m_view; }
    // Shown maximised, reading the file as the document says; a text read
    // takes the font the main window's font controls give.
    void ShowDocument();
    void SetTextFont(const QFont& font);
    void SetFontSource(std::function<QFont()> source) { m_fontSource = std::move(source); }

    // DocumentView
    bool CloseView() override;
    bool IsShown() const override { return isVisible(); }
    void Reshow() override;
    void ShowAndSelect(const std::string& text, int line, int column) override;
    void PathChanged() override;
    void DocumentDeleted() override;

signals:
    void documentHidden();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Load(const std::string& text);

    CTextDoc* m_doc;
    QMdiArea& m_workspace;
    widgets::CTextBuffer m_buffer;
    QEditor* m_view;
    std::function<QFont()> m_fontSource;
};

} // namespace promwright
