#pragma once

#include <iosfwd>
#include <string>
#include <type_traits>

// The owning text value of the libraries: a buffer of 8-bit characters with a
// stored length (zero bytes may lie inside it), always followed by a zero byte.
// Deep-copied. A string reserved with the capacity constructor or Reallocate
// is filled piecewise with AddString.
class BCString {
public:
    BCString();
    explicit BCString(int capacity);
    BCString(const std::string& text);
    BCString(const char* text);
    BCString(char c);
    BCString(const BCString& other);
    ~BCString();

    int GetLength() const { return m_length; }
    const char* c_str() const { return m_buf.data(); }
    // One buffer under three conversion names; the text is borrowed.
    operator char*() const { return m_buf.data(); }
    operator const char*() const { return m_buf.data(); }

    // Index equal to the length: the terminator; beyond it: the last character.
    // A template, so that any integral index beats the built-in subscript of
    // the pointer conversion.
    template <typename I, std::enable_if_t<std::is_integral_v<I>, int> = 0>
    char& operator[](I index) { return m_buf[Clamp(static_cast<long long>(index), true)]; }
    template <typename I, std::enable_if_t<std::is_integral_v<I>, int> = 0>
    char operator[](I index) const { return m_buf[Clamp(static_cast<long long>(index), true)]; }
    // Index at or beyond the length: the last character; an empty string gives 0.
    char GetAt(int index) const;
    // Declared const as callers use it on borrowed strings; changes the buffer.
    bool SetAt(int index, char c) const;
    bool IsEmpty() const { return m_length == 0; } // true for the empty string

    bool operator==(const BCString& other) const;
    bool operator!=(const BCString& other) const;
    bool operator==(const char* text) const;  // false for null
    bool operator!=(const char* text) const;  // true for null
    bool operator<(const BCString& other) const;
    bool operator>(const BCString& other) const;
    bool operator<=(const BCString& other) const;
    bool operator>=(const BCString& other) const;
    int Compare(const BCString& other) const;
    int CompareNoCase(const BCString& other) const;

    // Searches: 0-based index or -1; every search in an empty string gives -1.
    int Find(const char* text) const;
    int Find(const BCString& text) const;
    int Find(char c) const;
    int FindOneOf(const char* set) const;
    int FindOneOf(const BCString& set) const;
    int ReverseFind(const char* text) const;
    int ReverseFind(const BCString& text) const;
    int ReverseFind(char c) const;
    int ReverseFindOneOf(const char* set) const;
    int ReverseFindOneOf(const BCString& set) const;

    BCString Left(int count) const;
    BCString Right(int count) const;
    BCString Mid(int start, int count) const;
    BCString operator+(const BCString& other) const;

    BCString& operator=(const BCString& other);
    BCString& operator+=(const BCString& other);
    void MakeUpper();
    void MakeLower();
    void MakeReverse();
    void TrimLeft();
    void TrimRight();
    void RemoveWhiteSpaces();
    void Reallocate(int capacity);
    // Appends up to count characters of text to a reserved buffer; the buffer,
    // or null when nothing was added.
    const char* AddString(int count, const char* text);

private:
    // Index into the buffer for operator[] (withTerminator) and GetAt.
    int Clamp(long long index, bool withTerminator) const;
    void Assign(const char* data, int length);

    // m_length characters and a terminating zero byte; mutable because SetAt
    // and the char* conversion hand out or change the buffer of a const string.
    mutable std::string m_buf;
    int m_length = 0;
    int m_fill = 0;
};

const char* BTEXT(const BCString& s);
// Writes the text up to its first zero byte (streams and test messages).
std::ostream& operator<<(std::ostream& os, const BCString& s);
