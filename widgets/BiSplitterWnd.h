#pragma once

#include <QSplitter>
#include <QSplitterHandle>

#include <cstdint>
#include <string>

#include "widgets/models/BiSplitLayout.h"

namespace widgets {

class BiSplitterPane;

// A splitter of exactly two panes, side by side or stacked. Each pane
// draws its own border and may carry a caption with a close button; the
// bar may carry a button per pane that collapses the pane and brings it
// back. Hiding a splitter's last pane hides the splitter inside its parent
// splitter, whose other pane then takes the space. The owner keeps the
// split position; a resize keeps pane 0's extent, pane 1's, or the
// proportion, as the split style says.
class CBiSplitterWnd : public QSplitter {
    Q_OBJECT
public:
    explicit CBiSplitterWnd(std::uint32_t splitStyle, QWidget* parent = nullptr);
    ~CBiSplitterWnd() override;

    bool SetPane(int pane, std::uint32_t style, const std::string& caption, QWidget* window);
    CBiSplitterWnd* CreateSplitter(std::uint32_t splitStyle);
    std::uint32_t GetSplitStyle() const { return m_pos.splitStyle; }
    void ModifySplitStyle(std::uint32_t remove, std::uint32_t add);
    std::uint32_t GetPaneStyle(int pane) const;
    void ModifyPaneStyle(int pane, std::uint32_t remove, std::uint32_t add);
    void RecalcLayout();
    void HideView(QWidget* window);
    void ShowView(QWidget* window);
    void HidePane(int pane);
    void ShowPane(int pane);
    void ToggleCollapse(int pane);
    void SetActivePane(int pane);
    int GetActivePane() const { return m_nActivePane; }
    bool IsPaneVisible(int pane) const;
    bool IsShown() const { return !isHidden(); }
    bool IsCollapsed(int pane) const;
    QWidget* GetPane(int pane) const;
    std::string GetPaneCaption(int pane) const;
    void SetPaneCaption(int pane, const std::string& caption);
    int GetBarWidth() const { return m_pos.barWidth; }
    void SetBarWidth(int width);
    int GetSplitterPos() const { return m_pos.pos; }
    void SetSplitterPos(int position);

    // Where the buttons are, in this splitter's coordinates (empty: none).
    QRect CloseButtonRect(int pane) const;
    QRect BarButtonRect(int pane) const;

protected:
    QSplitterHandle* createHandle() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class BiSplitterBar;
    bool Stacked() const { return (m_pos.splitStyle & BSS_STACKED) != 0; }
    int Extent() const { return Stacked() ? height() : width(); }
    BiSplitterPane* Frame(int pane) const { return m_panes[pane == 0 ? 0 : 1]; }
    void Apply();
    void OnMoved(int position);
    void ShowSelf();

    BiSplitterPane* m_panes[2];
    BiSplitPosition m_pos;
    int m_nActivePane = -1;
    bool m_applying = false;
};

// The bar between the panes, with the collapse buttons.
class BiSplitterBar : public QSplitterHandle {
    Q_OBJECT
public:
    BiSplitterBar(Qt::Orientation orientation, CBiSplitterWnd* parent);
    // The button of the pane in the bar's coordinates (empty: none).
    QRect ButtonRect(int pane) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int HitButton(const QPoint& p) const;
    CBiSplitterWnd& m_owner;
    int m_hot = -1;
    int m_pressed = -1;
};

} // namespace widgets
