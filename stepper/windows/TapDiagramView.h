#pragma once

#include <QRadioButton>
#include <QWidget>

#include <array>

#include "stepper/TapDiagram.h"

namespace widgets {
class CColorButton;
}

namespace stepper {

// A state's radio button: pressing it previews the move there, releasing it
// makes the move (its click).
class CTapStateButton : public QRadioButton {
    Q_OBJECT
public:
    CTapStateButton(TapState state, const QString& text, QWidget* parent);
    TapState State() const { return m_state; }

signals:
    void pressedDown(stepper::TapState state);
    void releasedUp(stepper::TapState state);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TapState m_state;
};

// The TAP controller's diagram: sixteen state radios on a grid whose unit
// comes from the buttons' size (so it grows with the font), the transition
// lines painted under them in three layers (grey, the last move in blue,
// a held button's preview in the highlight's inverse), and coloured
// captions over the six resting states except the current one. A click on
// a state asks for the move (`moveAsked`); the owner clocks it and calls
// MoveTo.
class CTapDiagramView : public QWidget {
    Q_OBJECT
public:
    // `firstId` numbers the radios' object names ("state197" ...).
    explicit CTapDiagramView(int firstId, QWidget* parent = nullptr);

    const CTapDiagram& Diagram() const { return m_diagram; }
    TapState Current() const { return m_diagram.Current(); }
    // The TAP is known to be here: no last move shown.
    void SetStart(TapState state);
    void MoveTo(TapState state);
    // Where the TAP stands is not known: no state is marked (and no move)
    // until the next SetStart or MoveTo.
    void ClearMark();
    bool Marked() const { return m_marked; }
    CTapStateButton* Button(TapState state) const { return m_buttons[static_cast<int>(state)]; }
    widgets::CColorButton* Caption(TapState state) const { return m_captions[static_cast<int>(state)]; }
    float UnitX() const { return m_unitX; }
    float UnitY() const { return m_unitY; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void moveAsked(stepper::TapState to);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Layout();
    void ShowCaptions(std::optional<TapState> except);
    void Pressed(TapState state);
    void Released(TapState state);
    QPoint Pixel(GridPoint p) const;

    CTapDiagram m_diagram;
    std::array<CTapStateButton*, 16> m_buttons{};
    std::array<widgets::CColorButton*, 16> m_captions{};
    float m_unitX = 1, m_unitY = 1;
    bool m_marked = true;
};

} // namespace stepper
