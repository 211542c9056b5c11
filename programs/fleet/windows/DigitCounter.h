#pragma once

#include <QColor>
#include <QLabel>

namespace fleet {

// A counter of the station's form: a value in a fixed number of digits
// with leading zeros, its last digits kept.
class CDigitCounter : public QLabel {
    Q_OBJECT
public:
    CDigitCounter(int digits, const QColor& ink, const QColor& face, QWidget* parent = nullptr);
    void SetValue(int value);
    int Value() const { return m_value; }

private:
    int m_digits;
    int m_value = 0;
};

} // namespace fleet
