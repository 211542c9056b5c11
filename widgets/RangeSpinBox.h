#pragma once

#include <QSpinBox>

namespace widgets {

// A number edit with its spin buttons: the edit keeps whatever number the
// user types, so that OK can refuse one outside the range rather than quietly
// put back the old value; the buttons step within the range. An empty edit
// holds -1.
class RangeSpinBox : public QSpinBox {
public:
    RangeSpinBox(QWidget* parent, int least, int most);
    int Least() const { return m_least; }
    int Most() const { return m_most; }
    bool InRange() const { return value() >= m_least && value() <= m_most; }

    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override;
    QValidator::State validate(QString& text, int& pos) const override;
    int valueFromText(const QString& text) const override;
    QString textFromValue(int value) const override;
    void fixup(QString& input) const override;

private:
    QString Digits(const QString& text) const;
    int m_least, m_most;
};

} // namespace widgets
