#pragma once

#include <QDialog>

#include <functional>
#include <string>

#include "programs/editor/DataCompare.h"

class QLineEdit;
class QPushButton;

namespace widgets {
class WidgetHost;
}

namespace editor {

struct EditorContext;

// Data Files comparison (modal): the first and second data file, an
// optional mask and the report; OK runs the comparison and ends the dialog
// once one ran, so that the report is opened.
class CCompareDlg : public QDialog {
    Q_OBJECT
public:
    CCompareDlg(const EditorContext& context, widgets::WidgetHost& host, QWidget* parent = nullptr);

    CompareFields Fields() const;
    // The report, as typed, once the dialog ended with OK.
    const std::string& Output() const { return m_output; }

    // The file a Browse button's box gives (empty: cancelled): its title,
    // filter ("Name (*.a;*.b)|*.a;*.b||" form) and whether it saves; tests
    // put their own here.
    std::function<std::string(const std::string& title, const std::string& filter, bool save)> chooseFile;

    void BrowseFirst();
    void BrowseSecond();
    void BrowseMask();
    void BrowseOutput();
    void accept() override;

private:
    void EnableMask(bool on);

    const EditorContext& m_context;
    widgets::WidgetHost& m_host;
    QLineEdit *m_first, *m_second, *m_mask, *m_report;
    QPushButton* m_maskBrowse;
    std::string m_output;
};

// "Name (*.a;*.b)|*.a;*.b||" as the toolkit's filter text.
QString QtFilter(const std::string& filter);

} // namespace editor
