#pragma once

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <string>

#include "widgets/models/ButtonShades.h"
#include "widgets/models/Progress.h"

namespace widgets {

// Off-screen painting for painted controls: paint into the buffer, and the
// finished picture reaches the target in one step when the object goes.
// Qt widgets are double-buffered already; the buffer matters for printers
// and images, where drawing goes straight to the target.
class CMemoryDC {
public:
    CMemoryDC(QPainter& target, const QRect& area);
    ~CMemoryDC();
    QPainter& Painter() { return m_buffered ? m_painter : m_target; }
    bool Buffered() const { return m_buffered; }

private:
    QPainter& m_target;
    QRect m_area;
    QImage m_image;
    QPainter m_painter;
    bool m_buffered;
};

// A row of segments: one bounces from end to end while the program is busy
// (a timer steps it), or they fill in proportion to a position.
class CBusyProgressCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CBusyProgressCtrl(QWidget* parent = nullptr, int segments = 10);
    BusySegments& Segments() { return m_model; }
    void SetInterval(int ms);
    void Start(); // bounce mode only
    void Stop();
    void Step();
    bool IsRunning() const { return m_timer.isActive(); }
    QSize sizeHint() const override { return {200, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BusySegments m_model;
    QTimer m_timer;
};

// A progress bar that paints its percentage (or a text) over itself in
// inverse colours.
class CPercentProgressCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CPercentProgressCtrl(QWidget* parent = nullptr);
    void SetRange(int lower, int upper)
    {
        m_lower = lower;
        m_upper = upper;
    }
    // Repaints only when the filled width changes; the previous position.
    int SetPos(int pos);
    int StepIt() { return SetPos(m_pos + m_step); }
    int OffsetPos(int n) { return SetPos(m_pos + n); }
    int SetStep(int n)
    {
        const int old = m_step;
        m_step = n;
        return old;
    }
    void ShowPercent(bool show);
    // The four colours, taken from the system when built; a new colour
    // shows at the next repaint.
    CPercentProgressCtrl& SetBarColour(const QColor& c) { m_barColour = c; return *this; }
    CPercentProgressCtrl& SetBgColour(const QColor& c) { m_backColour = c; return *this; }
    CPercentProgressCtrl& SetTextBarColour(const QColor& c) { m_textBarColour = c; return *this; }
    CPercentProgressCtrl& SetTextBgColour(const QColor& c) { m_textBackColour = c; return *this; }
    QColor GetBarColour() const { return m_barColour; }
    QColor GetBgColour() const { return m_backColour; }
    QColor GetTextBarColour() const { return m_textBarColour; }
    QColor GetTextBgColour() const { return m_textBackColour; }
    // A new text (empty: the percentage again) repaints at once.
    void SetText(const std::string& text);
    std::string Text() const;
    // What the control shows now, as a user reads it.
    std::string ShownText() const;
    int RepaintRequests() const { return m_repaints; }
    QSize sizeHint() const override { return {200, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int m_pos = 0, m_step = 1, m_upper = 100, m_lower = 0;
    std::string m_text;
    bool m_showText = true;
    int m_barWidth = -1;
    int m_repaints = 0;
    QColor m_barColour, m_backColour, m_textBackColour, m_textBarColour;
};

// The shades of a raised bar from one base colour, with the system's
// shadows, and the painting of a rectangle as that bar.
class CButtonShades {
public:
    CButtonShades();
    const ButtonShadesModel& Shades() const { return m_shades; }
    void DrawBar(QPainter& painter, const QRect& rect) const;

private:
    ButtonShadesModel m_shades;
};

// One frame of a horizontal strip of equal frames, the next on each tick
// of its timer.
class CAnimatedBitmap : public QWidget {
    Q_OBJECT
public:
    explicit CAnimatedBitmap(QWidget* parent = nullptr);
    void SetBitmap(const QPixmap& strip, int frameWidth, int frameHeight);
    int GetFrameCount() const;
    int Frame() const { return m_frame; }
    void Start(int intervalMs);
    // True when a timer was stopped.
    bool Stop();
    // One tick of the timer (tests step it by hand).
    void Tick();
    QSize sizeHint() const override { return {m_frameWidth, m_frameHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_strip;
    QTimer m_timer;
    int m_frame = -1;
    int m_frameWidth = 0, m_frameHeight = 0;
};

// Lit seven-segment digits, light green on black, the unlit segments
// dimmed behind them, and, when asked for, a bar under them filled in
// proportion to the value. A left click steps the value down, a right
// click up, and a sideways drag changes it.
class CTextProgressCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CTextProgressCtrl(QWidget* parent = nullptr);
    void SetDigitCount(int n) { m_digits = n; update(); }
    void SetRange(float min, float max);
    void SetFormat(const std::string& format);
    // The value formatted by the format; a format with no conversion for
    // it shows as it stands.
    void SetText(int value, bool newFormat = false, const std::string& format = {});
    void SetFloatText(float value, bool newFormat = false, const std::string& format = {});
    // A text shown as it stands (a time of day, say): never a format.
    void SetDisplayText(const std::string& text);
    void SetValue(int value, bool setRange = false, float min = 0, float max = 100);
    float Value() const { return m_value; }
    const std::string& Text() const { return m_text; }
    void SetEditable(bool editable) { m_editable = editable; }
    // The bar under the digits (off by default).
    void SetShowBar(bool show) { m_showBar = show; update(); }
    // The width the bar's filled part takes of a bar that wide.
    int FilledWidth(int width) const;
    QSize sizeHint() const override { return {180, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void ShowValue();
    std::string m_text = "0";
    std::string m_format = "%.3d";
    float m_min = 0, m_max = 100, m_value = 0;
    int m_digits = 0;
    int m_lastX = 0, m_dragDelta = 0;
    bool m_leftDown = false, m_rightDown = false;
    bool m_editable = true;
    bool m_float = false;
    bool m_showUnlit = true;
    bool m_showBar = false;
    CButtonShades m_shades;
};

// A picture of a window laid over it that fades to a grey scale, so the
// window looks dimmed while the program is busy; a left click closes it
// when it may close itself.
class CFadeWnd : public QWidget {
    Q_OBJECT
public:
    CFadeWnd(QWidget* target, QColor light = Qt::white, QColor dark = QColor(128, 128, 128));
    ~CFadeWnd() override;
    // Grabs the target and fades over it; false without a target.
    bool Fade(bool autoDelete = true);
    int LastPercent() const { return m_percent; }
    const QImage& Picture() const { return m_faded; }
    void Close();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QPointer<QWidget> m_target;
    FadeRamp m_ramp;
    QImage m_screen, m_faded;
    int m_percent = 0;
    bool m_autoDelete = false;
    bool m_going = false; // being destroyed: the focus may leave
};

} // namespace widgets
