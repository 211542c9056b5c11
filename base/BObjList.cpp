#include "base/BObjList.h"

BObjList::BObjList(const BObjList& other) : BObject(other), m_elements(other.m_elements) {}

BObjList& BObjList::operator=(const BObjList& other)
{
    if (this != &other)
        m_elements = other.m_elements;
    return *this;
}

BObjList::~BObjList() = default;

BObject* BObjList::GetAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_elements[static_cast<size_t>(index)];
}

void BObjList::SetAt(int index, BObject* element)
{
    if (index < 0 || index >= GetCount())
        return;
    m_elements[static_cast<size_t>(index)] = element;
}

void BObjList::AddTail(BObject* element)
{
    m_elements.push_back(element);
}

BObject* BObjList::GetTail() const
{
    return m_elements.empty() ? nullptr : m_elements.back();
}

BObject* BObjList::RemoveTail()
{
    if (m_elements.empty())
        return nullptr;
    BObject* tail = m_elements.back();
    m_elements.pop_back();
    return tail;
}

int BObjList::Insert(int index, BObject* element)
{
    if (index < 0 || index >= GetCount())
        m_elements.push_back(element);
    else
        m_elements.insert(m_elements.begin() + index, element);
    return 0;
}

BObject* BObjList::Delete(int index)
{
    BObject* element = GetAt(index);
    if (element == nullptr)
        return nullptr;
    m_elements.erase(m_elements.begin() + index);
    return element;
}

BStack::BStack() : m_list(std::make_unique<BObjList>()) {}

BStack::~BStack() = default;

void BStack::Push(BObject* element)
{
    m_list->AddTail(element);
}

BObject* BStack::Pop()
{
    return m_list->RemoveTail();
}

int BStack::IsEmpty() const
{
    return m_list->IsEmpty() ? 1 : 0;
}

int BStack::GetStackElement() const
{
    return m_list->GetCount();
}
