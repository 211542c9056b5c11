#pragma once

#include <string>
#include <vector>

// One key of a BHash and its values in insertion order (duplicates allowed).
// Copies are deep.
class BHashElement {
public:
    explicit BHashElement(const char* key);
    BHashElement(const BHashElement& other) = default;
    BHashElement& operator=(const BHashElement& other) = default;
    virtual ~BHashElement();

    const char* getKey() const { return m_key.c_str(); }
    // Appends a copy of the value; a null value is ignored.
    void setValue(const char* value);
    // The value at the index (borrowed); null outside 0 to count - 1.
    const char* getValue(int index) const;
    int getValueCount() const { return static_cast<int>(m_values.size()); }
    // Removes every value equal to the text (exact); the others keep their order.
    void removeValue(const char* value);
    // Removes the value at the index; an index out of range removes nothing.
    void removeValue(int index);
    // Empties the key and removes all values.
    void clear();

private:
    std::string m_key;
    std::vector<std::string> m_values;
};

// A small multi-map from text keys to ordered value lists, keys kept in the
// order of creation and found by a linear search (tables hold a few dozen
// keys). Entries are held by value: a pointer or reference to an entry stays
// valid only until the next createKey that adds a key, clear or assignment.
// Copies are deep.
class BHash {
public:
    BHash() = default;
    BHash(const BHash& other) = default;
    BHash& operator=(const BHash& other) = default;
    virtual ~BHash();

    // The entry with that key, appended (without values) when there is none.
    BHashElement& createKey(const char* key);
    // The entry whose key equals the text exactly; null when none or null.
    BHashElement* getKey(const char* key);
    const BHashElement* getKey(const char* key) const;
    // The entry at the index in creation order; null outside 0 to count - 1.
    BHashElement* getKey(int index);
    const BHashElement* getKey(int index) const;
    int getKeyCount() const { return static_cast<int>(m_entries.size()); }
    void clear() { m_entries.clear(); }
    // Total number of values over all entries.
    int getValueCount() const;
    // The n-th value counting the values of all entries in entry order; null
    // when n is negative or not below the total.
    const char* operator[](int n) const;

private:
    std::vector<BHashElement> m_entries;
};
