/*
 * A spin box whose typed value may lie outside the range that its buttons keep to. QSpinBox itself
 * gets the wide range -1 to kMostTyped, so it doesn't correct such a value; InRange tells the
 * caller, and -1 and the empty text stand for each other.
 */
#include "widgets/RangeSpinBox.h"

#include <algorithm>

namespace widgets {

namespace {

constexpr int kTypedDigits = 8;
constexpr int kMostTyped = 99999999;

} // namespace

RangeSpinBox::RangeSpinBox(QWidget* parent, int least, int most) : QSpinBox(parent), m_least(least), m_most(most)
{
    setRange(-1, kMostTyped);
}

void RangeSpinBox::stepBy(int steps)
{
    // An empty or outside value steps from m_least: in 1 to 10, one step up from empty gives 2.
    // The sum is long long so that it can't overflow before the clamp.
    const long long stepped = static_cast<long long>(InRange() ? value() : m_least) + steps;
    setValue(static_cast<int>(std::clamp<long long>(stepped, m_least, m_most)));
    selectAll();
}

QAbstractSpinBox::StepEnabled RangeSpinBox::stepEnabled() const
{
    StepEnabled enabled = StepNone;
    if (value() < m_most)
        enabled |= StepUpEnabled;
    if (value() > m_least)
        enabled |= StepDownEnabled;
    return enabled;
}

QValidator::State RangeSpinBox::validate(QString& text, int& /*pos*/) const
{
    const QString digits = Digits(text);
    if (digits.size() > kTypedDigits)
        return QValidator::Invalid;
    for (QChar c : digits)
        if (!c.isDigit())
            return QValidator::Invalid;
    return QValidator::Acceptable;
}

int RangeSpinBox::valueFromText(const QString& text) const
{
    const QString digits = Digits(text);
    return digits.isEmpty() ? -1 : digits.toInt();
}

QString RangeSpinBox::textFromValue(int value) const
{
    return value < 0 ? QString() : QString::number(value);
}

void RangeSpinBox::fixup(QString& /*input*/) const {}

QString RangeSpinBox::Digits(const QString& text) const
{
    QString digits = text;
    if (!suffix().isEmpty() && digits.endsWith(suffix()))
        digits.chop(suffix().size());
    return digits.trimmed();
}

} // namespace widgets
