#include "base/BVariable.h"

#include <cstring>

namespace {

template <typename T>
int Cmp(T a, T b)
{
    if (a < b)
        return -1;
    if (b < a)
        return 1;
    return a == b ? 0 : 3; // NaN: unequal, and neither less nor greater
}

BCString FirstChar(const char* text)
{
    if (text == nullptr || *text == '\0')
        return BCString();
    return BCString(*text);
}

} // namespace

BVariable::BVariable()
{
    std::memset(&m_value, 0, sizeof m_value);
}

#define BVARIABLE_NUMERIC(TYPE, MEMBER, KIND)                                 \
    BVariable::BVariable(TYPE value) : BVariable()                            \
    {                                                                         \
        m_value.MEMBER = value;                                               \
        m_type = KIND;                                                        \
    }                                                                         \
    BVariable::BVariable(const BCString& name, TYPE value) : BVariable(value) \
    {                                                                         \
        m_name = name;                                                        \
    }

BVARIABLE_NUMERIC(char, c, BV_CHAR)
BVARIABLE_NUMERIC(int, i, BV_INT)
BVARIABLE_NUMERIC(float, f, BV_FLOAT)
BVARIABLE_NUMERIC(double, d, BV_DOUBLE)
BVARIABLE_NUMERIC(long, l, BV_LONG)
BVARIABLE_NUMERIC(unsigned long, ul, BV_ULONG)

#undef BVARIABLE_NUMERIC

BVariable::BVariable(const BCString& text) : BVariable()
{
    m_string = text;
    m_type = BV_STRING;
}

BVariable::BVariable(const char* text) : BVariable(FirstChar(text)) {}

BVariable::BVariable(const BCString& name, const BCString& text) : BVariable(text)
{
    m_name = name;
}

BVariable::BVariable(const BCString& name, const char* text) : BVariable(BCString(text))
{
    m_name = name;
}

BVariable::BVariable(const BVariable& other)
    : m_name(other.m_name), m_value(other.m_value), m_string(other.m_string), m_type(other.m_type)
{
}

BVariable::~BVariable() = default;

void BVariable::SetName(const BCString& name)
{
    m_name = name;
}

void BVariable::SetString(const BCString& text)
{
    m_string = text;
}

void BVariable::ClearString()
{
    m_string = BCString();
}

BVariable& BVariable::operator=(const BVariable& other)
{
    if (this != &other) {
        m_value = other.m_value;
        m_string = other.m_string;
        m_type = other.m_type;
    }
    return *this;
}

void BVariable::copy(const BVariable& other)
{
    if (this == &other)
        return;
    *this = other;
    m_name = other.m_name;
}

int BVariable::Order(const BVariable& other) const
{
    if (m_type != other.m_type)
        return 2;
    switch (m_type) {
    case BV_CHAR:
        return Cmp(static_cast<signed char>(m_value.c), static_cast<signed char>(other.m_value.c));
    case BV_INT:
        return Cmp(m_value.i, other.m_value.i);
    case BV_FLOAT:
        return Cmp(m_value.f, other.m_value.f);
    case BV_DOUBLE:
        return Cmp(m_value.d, other.m_value.d);
    case BV_LONG:
        return Cmp(m_value.l, other.m_value.l);
    case BV_ULONG:
        return Cmp(m_value.ul, other.m_value.ul);
    case BV_STRING: {
        const int c = m_string.Compare(other.m_string);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    default:
        return 2;
    }
}

bool BVariable::operator==(const BVariable& other) const { return Order(other) == 0; }
bool BVariable::operator!=(const BVariable& other) const
{
    const int o = Order(other);
    return o == -1 || o == 1 || o == 3;
}
bool BVariable::operator<(const BVariable& other) const { return Order(other) == -1; }
bool BVariable::operator>(const BVariable& other) const { return Order(other) == 1; }
bool BVariable::operator<=(const BVariable& other) const
{
    const int o = Order(other);
    return o == -1 || o == 0;
}
bool BVariable::operator>=(const BVariable& other) const
{
    const int o = Order(other);
    return o == 1 || o == 0;
}
