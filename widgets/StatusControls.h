#pragma once

#include <QColor>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>

class QPainter;

namespace widgets {

// A push button that paints itself in its own text, face and edge colours
// (the coloured state captions of a TAP state diagram): a raised edge, a
// sunken one while pressed (the caption one pixel further right, and with
// the top or bottom style one pixel lower), a black outline when it is the
// default or has the focus, and an engraved caption when disabled. The
// button styles place the caption: left, right or both (centred), top,
// bottom or both (as neither: centred), and the multi-line style splits it
// at line feeds; without it the caption is one line.
class CColorButton : public QPushButton {
    Q_OBJECT
public:
    // The button style bits the caption follows, as the window styles give them.
    static constexpr int kStyleLeft = 0x100, kStyleRight = 0x200, kStyleCenter = 0x300, kStyleTop = 0x400,
                         kStyleBottom = 0x800, kStyleVCenter = 0xC00, kStyleMultiLine = 0x2000;

    explicit CColorButton(const QString& text = QString(), QWidget* parent = nullptr);
    CColorButton(const QString& text, const QColor& textColour, const QColor& face, QWidget* parent = nullptr);

    // The style bits above (others are kept and mean nothing here); the
    // button repaints.
    void SetButtonStyle(int style);
    int ButtonStyle() const { return m_style; }

    void SetColors(const QColor& text, const QColor& face);
    void SetColors(const QColor& text, const QColor& face, const QColor& disabledFace);
    void SetColors(const QColor& text, const QColor& face, const QColor& disabledFace, const QColor& light,
                   const QColor& highlight, const QColor& shadow, const QColor& darkShadow);
    QColor TextColor() const { return m_text; }
    QColor FaceColor() const { return m_face; }
    // The rectangle the caption is drawn into: the button's own when
    // pressed, one pixel left and up of it when released.
    QRect CaptionRect(bool pressed) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void DrawCaption(QPainter& p, const QRect& area, const QColor& colour) const;

    QColor m_text, m_face, m_disabledFace, m_light, m_highlight, m_shadow, m_darkShadow;
    int m_style = 0;
};

// A number shown as a row of digit pictures cut from one strip of twelve
// (0 to 9, a blank, a minus sign): the authored strip unless another is
// given. The window is as wide as its places (1 to 10) and grows to the
// right or left, down or up, as its alignment says.
class CDigitDisplay : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGrowRight = 4, kGrowDown = 8;

    explicit CDigitDisplay(QWidget* parent = nullptr);

    // A strip of twelve equal pictures; a null one is refused and changes
    // nothing.
    bool SetBitmap(const QPixmap& strip, int digits);
    void SetValue(int value, bool redraw = true);
    void Increment(bool redraw = true) { SetValue(m_value + 1, redraw); }
    void Decrement(bool redraw = true) { SetValue(m_value - 1, redraw); }
    // Counts of 1 to 10 are taken, others ignored; refit fits the window
    // to the count held either way.
    void SetDigits(int digits, bool refit = true);
    void SetAlignment(int bits, bool refit = true);
    void SetLeadingZeros(bool on, bool redraw = true);
    int Value() const { return m_value; }
    int Digits() const { return m_digits; }
    int Alignment() const { return m_alignment; }
    bool LeadingZeros() const { return m_leadingZeros; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Refit();

    QPixmap m_strip;
    int m_digitWidth = 0, m_digitHeight = 0;
    int m_digits = 2;
    int m_value = 0;
    bool m_leadingZeros = false;
    int m_alignment = kGrowRight | kGrowDown;
};

} // namespace widgets
