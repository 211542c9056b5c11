#pragma once

#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

#include "widgets/models/ProportionParts.h"
#include "widgets/models/ResizeRules.h"

namespace widgets {

// A push button whose arrow part at the right drops its menu under it
// (the menu's commands go to the owner through the chosen action).
class CMenuButton : public QToolButton {
    Q_OBJECT
public:
    explicit CMenuButton(QWidget* parent = nullptr);
    // The menu that drops down; the button keeps it. Null detaches it.
    bool SetMenu(QMenu* menu);
    bool HasMenu() const { return menu() != nullptr; }
    // Drops the menu under the button; false without one.
    virtual bool TrackMenu();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A push button with an optional picture and, once items were added, a
// drop-down arrow for its menu.
class CDropMenuButton : public CMenuButton {
    Q_OBJECT
public:
    explicit CDropMenuButton(QWidget* parent = nullptr) : CMenuButton(parent) {}
    QAction* AddMenuItem(int command, const std::string& text);
    void AddSeparator();
    void SetImage(const QPixmap& picture);
signals:
    void menuCommand(int command);

private:
    QMenu* Ensure();
};

// A 16 by 16 signal light: colour 0 red, 16 green, 32 yellow, 48 blue;
// state 0 lit, 1 unlit, 2 disabled; shape 0 round, 64 square.
class CLed : public QWidget {
    Q_OBJECT
public:
    explicit CLed(QWidget* parent = nullptr);
    void SetLed(int colour, int state, int shape);
    void Ping(int ms); // flashes lit for ms, then back
    // StaplStepper's forms: the state at once, and a flash that ends dark
    // (a second one before the first ends makes one longer flash).
    void SetState(int colour, int state, int shape) { SetLed(colour, state, shape); }
    void Flash(int ms);
    int m_nColour = 0, m_nState = 1, m_nShape = 0;
    bool m_bFlashing = false;
    QSize sizeHint() const override { return {16, 16}; }
    static QPixmap Picture(int colour, int state, int shape);
    // What a screen reader hears of the light: "Green, lit", "Red, dark",
    // "Greyed". Its name is the owner's (what the light stands for).
    static QString StateText(int colour, int state);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void Changed();
    QTimer m_flash;
    int m_savedState = 1;
    bool m_endDark = false;
    QString m_heard; // the state a screen reader was last told
};

// An etched line along the middle: horizontal unless taller than wide.
class CChildWndBase : public QWidget {
    Q_OBJECT
public:
    explicit CChildWndBase(QWidget* parent = nullptr);
    void Draw(QPainter& p) const;

protected:
    void paintEvent(QPaintEvent*) override;
};

// A title banner: a gradient from black to the button face, the text at
// the left and a large embossed caption at the right.
class CFontStatic : public QLabel {
    Q_OBJECT
public:
    explicit CFontStatic(QWidget* parent = nullptr);
    void SetCaption(const std::string& caption);
    const std::string& Caption() const { return m_caption; }
    void SetFont(const std::string& face, int height, int weight);
    void SetTextColor(const QColor& c);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::string m_caption;
    QColor m_text;
};

// An edit with its own text and background colours.
class CKeyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CKeyEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}
    void SetBkColor(const QColor& c);
    void SetTextColor(const QColor& c);

private:
    void Apply();
    QColor m_text = Qt::black;
    QColor m_back;
};

// A picture button that counts the second click of a double click too: the
// double click shows it pressed and the release that follows clicks it.
class CDblClkButton : public QPushButton {
    Q_OBJECT
public:
    explicit CDblClkButton(QWidget* parent = nullptr) : QPushButton(parent) {}

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_doubleClicked = false;
};

// The open dialog for many files at once; the chosen paths, any length.
std::vector<std::string> ChooseManyFiles(QWidget* parent, const std::string& title, const std::string& filter,
                                         const std::string& folder, QFileDialog** open = nullptr);

// A bar of parts sized by their values; dragging a border trades between
// its two parts and reports each move.
class CProportionBar : public QWidget {
    Q_OBJECT
public:
    enum Style { Vertical = 0x01, TurnedLabels = 0x02, ReadOnly = 0x04, ClipLabels = 0x08, Ellipsis = 0x10 };
    explicit CProportionBar(QWidget* parent = nullptr);
    ProportionParts& Parts() { return m_parts; }
    void SetBarStyle(int flags) { m_style = flags; }

signals:
    void percentageChanged(int border);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    int Along(QPointF p) const;
    int Extent() const;
    ProportionParts m_parts;
    int m_style = ClipLabels;
};

// Moves and sizes a dialog's controls by the edge rules at each resize.
class CControlResizer : public QObject {
    Q_OBJECT
public:
    // The parent's controls by id, and the rules naming those ids.
    void Init(QWidget* parent, const std::vector<std::pair<ResizeRule, QWidget*>>& controls);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Apply();
    QWidget* m_parent = nullptr;
    std::vector<QWidget*> m_widgets;
    ResizeLayout m_layout;
};

// A section caption with a triangle: a click on the triangle folds away
// the controls between the caption and its end control, moves those below
// up and shrinks the dialog (the caption's parent), animated.
class CCollapsiblePanel : public QWidget {
    Q_OBJECT
public:
    CCollapsiblePanel(const QString& caption, QWidget* parent = nullptr);
    // The first control below the section; none (or one that is not the
    // dialog's) lets the section reach the dialog's bottom.
    void SetEndControl(QWidget* end);
    void ComputeHeight();
    // The caption's top and the end control's top, in the dialog.
    std::pair<int, int> GetSectionRange() const;
    int SectionHeight() const { return m_height; }
    void Collapse();
    void Expand();
    void SetCollapsed(bool collapsed) { collapsed ? Collapse() : Expand(); }
    bool IsCollapsed() const { return m_collapsed; }
    // Changes the drawn caption; the separator stays where it was laid out.
    void SetCaption(const QString& caption);
    QString Caption() const { return m_caption; }
    const CChildWndBase* Separator() const { return m_line; }

    // How a window's edges move: left by dx, top by dy, right by dx + dw,
    // bottom by dy + dh. The dialog's own entry is in screen coordinates.
    struct Delta {
        int dx = 0, dy = 0, dw = 0, dh = 0;
    };
    using Moves = std::vector<std::pair<QWidget*, Delta>>;
    // Moves the windows over the given time, the program's events running
    // between frames; a hidden dialog gets its final places at once.
    virtual void AnimateMoves(const Moves& moves, float seconds);
    // The frames of an animation of that length.
    static int FrameCount(float seconds) { return seconds == 0 ? 35 : static_cast<int>(seconds * 35 + 0.5f); }
    static QRect Step(const QRect& from, const Delta& d, double fraction);

signals:
    void toggled(bool collapsed);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;

private:
    QWidget* Dialog() const { return parentWidget(); }
    QString m_caption;
    CChildWndBase* m_line;
    int m_lineLeft = 16;
    bool m_collapsed = false;
    bool m_animating = false;
    QPointer<QWidget> m_end;
    int m_height = 0;
    // The section's controls at the last collapse: their distance below
    // the caption's top, and whether expanding shows them again.
    struct Folded {
        QPointer<QWidget> w;
        int distance = 0;
        bool show = true;
    };
    std::vector<Folded> m_hidden;
    // The controls the last collapse moved up, moved down again by expanding.
    std::vector<QPointer<QWidget>> m_moved;
};

// Makes a dialog open compact (up to its divider's bottom right) and grow
// to its full size by its toggle button. A change of state moves the focus
// on to the tab stop after the toggle (the part it folded away, or the
// disabled toggle, would otherwise keep it), and the grown dialog is kept on
// its screen.
class CExpandingDialog : public QObject {
    Q_OBJECT
public:
    CExpandingDialog(QWidget* dialog, QWidget* divider, QPushButton* toggle, const QString& expandText,
                     const QString& collapseText, bool collapsible);
    // A widget of the part beyond the divider: hidden while compact, so that
    // no key reaches what cannot be seen.
    void FoldAlso(QWidget* part);
    void Expand(bool expand);
    bool IsExpanded() const { return m_expanded; }

private:
    void Show(bool expand);
    void FocusAfterToggle();
    void KeepOnScreen();

    QWidget* m_dialog;
    QWidget* m_divider;
    QPushButton* m_toggle;
    QString m_expandText, m_collapseText;
    bool m_collapsible;
    bool m_expanded = true;
    QSize m_full;
    std::vector<QPointer<QWidget>> m_parts;
};

// A dialog that opens folded up to its marker and unfolds by its toggle:
// the same helper under the steppers' name.
using CFoldingDialog = CExpandingDialog;

} // namespace widgets
