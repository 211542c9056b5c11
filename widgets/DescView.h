#pragma once

#include <QPlainTextEdit>
#include <QWidget>

#include <functional>
#include <string>

namespace widgets {

// The read-only report edit of a document window's status pane (Tarkon's
// chain windows, the steppers' documents): black on white like an editable
// one, with a context menu that clears it.
class CColorEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CColorEdit(QWidget* parent = nullptr);

    // Removes all text (through clearText when set, so that the pane's own
    // copy empties too).
    virtual void ClearStatus();
    void Clear() { ClearStatus(); }
    std::function<void()> clearText;
    std::function<void()> activate;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

// The status pane: a caption band "Status" (20 pixels; a double click in it
// folds it to 5 and back) above the report edit.
class CDescView : public QWidget {
    Q_OBJECT
public:
    explicit CDescView(QWidget* parent = nullptr);

    std::string m_strCaption = "Status";
    bool m_bShowCaption = true;
    CColorEdit* m_editStatus;
    // A click makes the window's main view active (a chain window's list);
    // the pointer over the pane hides a tip of another pane (its device
    // tree's). Either may stay empty.
    std::function<void()> activateChainView;
    std::function<void()> hideTreeTip;

    int BandHeight() const { return m_bShowCaption ? 20 : 5; }
    QRect CaptionRect() const { return QRect(0, 0, width(), BandHeight()); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void PlaceEdit();
    void Activate();
};

} // namespace widgets
