#pragma once

#include <memory>
#include <vector>

#include "base/BObject.h"

// An ordered list of BObject pointers with indexed access. It never owns the
// objects: whoever fills a list deletes its elements. Copies share the objects.
class BObjList : public BObject {
public:
    BObjList() = default;
    BObjList(const BObjList& other);
    BObjList& operator=(const BObjList& other);
    ~BObjList() override;

    int GetCount() const { return static_cast<int>(m_elements.size()); }
    // Null for an index outside 0 to count - 1.
    BObject* GetAt(int index) const;
    // An index outside 0 to count - 1 changes nothing.
    void SetAt(int index, BObject* element);
    void AddTail(BObject* element);
    BObject* GetTail() const;
    // Removes the last element (not deleted) and returns it; null when empty.
    BObject* RemoveTail();
    bool IsEmpty() const { return m_elements.empty(); }
    // Inserts before the element at the index; any other index appends. Always 0.
    int Insert(int index, BObject* element);
    // Removes and returns the non-null element at the index (not deleted);
    // null, removing nothing, for an index out of range or a null element.
    BObject* Delete(int index);

private:
    std::vector<BObject*> m_elements;
};

// A last-in, first-out stack of BObject pointers; owns its list, not the
// objects pushed on it. Not copyable: no caller copies one.
class BStack : public BObject {
public:
    BStack();
    BStack(const BStack&) = delete;
    BStack& operator=(const BStack&) = delete;
    ~BStack() override;

    void Push(BObject* element);
    BObject* Pop();             // null when empty
    int IsEmpty() const;        // 1 when empty, else 0
    int GetStackElement() const; // number of elements

private:
    std::unique_ptr<BObjList> m_list;
};
