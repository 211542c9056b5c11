#pragma once

#include <QTreeWidget>

#include <string>

namespace widgets {

// A stepper's variables pane: "Variables" and "Value" in two columns, the
// first on light grey. Rows are not selected by the mouse; the context menu
// has "Clear Variables".
class CListBoxView : public QTreeWidget {
    Q_OBJECT
public:
    explicit CListBoxView(QWidget* parent = nullptr);

    // The row of that name gets the value (a new row at the end when none).
    void AddOrUpdateVariable(const std::string& name, const std::string& value);
    void DeleteAllVariables() { clear(); }
    // The value shown for a name; empty when there is no such row.
    std::string Value(const std::string& name) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent*) override {}
    void mouseMoveEvent(QMouseEvent*) override {}
    void contextMenuEvent(QContextMenuEvent* event) override;
};

} // namespace widgets
