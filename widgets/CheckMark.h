#pragma once

#include <QCheckBox>

namespace widgets {

// A read-only check box: one of two pictures of a strip (clear, set) by its
// state, which only the program changes; a click changes nothing.
class CCheckMark : public QCheckBox {
    Q_OBJECT
public:
    explicit CCheckMark(const QString& text = {}, QWidget* parent = nullptr);
    // The strip's pictures, each width pixels wide (the suite paints its own).
    void SetImages(int bitmap, int width);
    // 0 clear, 1 set; a repaint only when it changes.
    void SetState(int state);
    int GetState() const { return m_state; }
    int ImageWidth() const { return m_width; }
    QSize sizeHint() const override;

protected:
    void nextCheckState() override {}
    void checkStateSet() override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_state = 0;
    int m_width = 15;
    int m_bitmap = 0;
};

} // namespace widgets
