#pragma once

#include <QCheckBox>
#include <QPixmap>

namespace widgets {

// A lamp before its word-wrapped text: a grey lamp while clear, a green one
// while set. The state is the program's: a click changes nothing. A screen
// reader hears it as a check box, checked while the lamp is lit.
class CCheckMark : public QCheckBox {
    Q_OBJECT
public:
    explicit CCheckMark(const QString& text = {}, QWidget* parent = nullptr);
    // The lamp strip: cells of width pixels, off then on (the suite paints
    // its own pictures); the text moves right of a cell wider than its
    // offset.
    void SetImages(int bitmap, int width);
    // 0 clear, else set; a repaint only when it changes.
    void SetState(int state);
    int GetState() const { return m_state; }
    int ImageWidth() const { return m_width; }
    int TextOffset() const { return m_nTextOffset; }
    // The names the lamp button goes by.
    void SetImage(int bitmap, int width) { SetImages(bitmap, width); }
    void SetCheck(int check) { SetState(check); }
    int GetCheck() const { return m_state; }
    // The lamp picture of a cell width pixels square, at the screen ratio.
    static QPixmap Lamp(bool on, int width, qreal ratio = 1.0);
    QSize sizeHint() const override;

protected:
    void nextCheckState() override {}
    void checkStateSet() override;
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint&) const override { return false; }

private:
    int m_state = 0;
    int m_width = 15;
    int m_bitmap = 0;
    int m_nTextOffset = 20;
};

// The lamp button is the same control.
using CLampButton = CCheckMark;

} // namespace widgets
