#pragma once

#include <cstdint>

#include "base/BCString.h"

// A named value of one of seven kinds (char, int, float, double, long,
// unsigned long, string). The numeric kinds share one 8-byte storage; the
// getters and conversions read it as the asked type without conversion.
// Comparisons between variables of different kinds are all false. Within a
// kind they compare at the kind's own width (long and unsigned long are 64
// bits here), so no value is cut before it is compared.
class BVariable {
public:
    enum VALTYPE : int32_t {
        BV_NONE = -1, // a default-constructed variable holds no kind yet
        BV_CHAR = 0,
        BV_INT = 1,
        BV_FLOAT = 2,
        BV_DOUBLE = 3,
        BV_LONG = 4,
        BV_ULONG = 5,
        BV_STRING = 6,
    };

    BVariable();
    BVariable(char value);
    BVariable(int value);
    BVariable(float value);
    BVariable(double value);
    BVariable(long value);
    BVariable(unsigned long value);
    BVariable(const BCString& text);
    // Holds only the first character of the text (an empty string for null).
    BVariable(const char* text);
    BVariable(const BCString& name, char value);
    BVariable(const BCString& name, int value);
    BVariable(const BCString& name, float value);
    BVariable(const BCString& name, double value);
    BVariable(const BCString& name, long value);
    BVariable(const BCString& name, unsigned long value);
    BVariable(const BCString& name, const BCString& text);
    // Holds the whole text (an empty string for null).
    BVariable(const BCString& name, const char* text);
    BVariable(const BVariable& other);
    ~BVariable();

    const char& GetChar() const { return m_value.c; }
    const int& GetInteger() const { return m_value.i; }
    const long& GetLong() const { return m_value.l; }
    const unsigned long& GetUnsignedLong() const { return m_value.ul; }
    const float& GetFloat() const { return m_value.f; }
    const double& GetDouble() const { return m_value.d; }
    const BCString& GetString() const { return m_string; }
    const BCString& GetName() const { return m_name; }
    const VALTYPE& GetBVariableType() const { return m_type; }

    operator char() const { return m_value.c; }
    operator int() const { return m_value.i; }
    operator long() const { return m_value.l; }
    operator unsigned long() const { return m_value.ul; }
    operator float() const { return m_value.f; }
    operator double() const { return m_value.d; }
    operator char*() const { return m_string; }
    operator const char*() const { return m_string.c_str(); }

    void SetName(const BCString& name);
    void SetString(const BCString& text); // the kind stays as it is
    void ClearString();                   // the kind stays as it is
    // Copies value, string and kind; the variable keeps its own name.
    BVariable& operator=(const BVariable& other);
    // Copies name, value, string and kind.
    void copy(const BVariable& other);

    bool operator==(const BVariable& other) const;
    bool operator!=(const BVariable& other) const;
    bool operator<(const BVariable& other) const;
    bool operator>(const BVariable& other) const;
    bool operator<=(const BVariable& other) const;
    bool operator>=(const BVariable& other) const;

private:
    // -1, 0, 1 for less, equal, greater; 2 when the kinds differ; 3 unordered (NaN).
    int Order(const BVariable& other) const;

    BCString m_name;
    union Value {
        char c;
        int i;
        float f;
        double d;
        long l;
        unsigned long ul;
        unsigned char raw[8];
    } m_value;
    BCString m_string;
    VALTYPE m_type = BV_NONE;
};
