#include "base/BHash.h"

#include <algorithm>
#include <cstring>
#include <utility>

BHashElement::BHashElement(const char* key) : m_key(key ? key : "") {}

BHashElement::~BHashElement() = default;

void BHashElement::setValue(const char* value)
{
    if (value)
        m_values.emplace_back(value);
}

const char* BHashElement::getValue(int index) const
{
    if (index < 0 || index >= getValueCount())
        return nullptr;
    return m_values[static_cast<std::size_t>(index)].c_str();
}

void BHashElement::removeValue(const char* value)
{
    if (!value)
        return;
    std::erase(m_values, std::string(value));
}

void BHashElement::removeValue(int index)
{
    if (index < 0 || index >= getValueCount())
        return;
    m_values.erase(m_values.begin() + index);
}

void BHashElement::clear()
{
    m_key.clear();
    m_values.clear();
}

BHash::~BHash() = default;

BHashElement& BHash::createKey(const char* key)
{
    if (BHashElement* found = getKey(key ? key : ""))
        return *found;
    return m_entries.emplace_back(key);
}

BHashElement* BHash::getKey(const char* key)
{
    return const_cast<BHashElement*>(std::as_const(*this).getKey(key));
}

const BHashElement* BHash::getKey(const char* key) const
{
    if (!key)
        return nullptr;
    for (const BHashElement& e : m_entries)
        if (std::strcmp(e.getKey(), key) == 0)
            return &e;
    return nullptr;
}

BHashElement* BHash::getKey(int index)
{
    return const_cast<BHashElement*>(std::as_const(*this).getKey(index));
}

const BHashElement* BHash::getKey(int index) const
{
    if (index < 0 || index >= getKeyCount())
        return nullptr;
    return &m_entries[static_cast<std::size_t>(index)];
}

int BHash::getValueCount() const
{
    int total = 0;
    for (const BHashElement& e : m_entries)
        total += e.getValueCount();
    return total;
}

const char* BHash::operator[](int n) const
{
    if (n < 0)
        return nullptr;
    for (const BHashElement& e : m_entries) {
        if (n < e.getValueCount())
            return e.getValue(n);
        n -= e.getValueCount();
    }
    return nullptr;
}
