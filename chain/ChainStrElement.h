#pragma once

#include <atomic>
#include <cstddef>

// An owned text of the chain model: unset (null) until first set, then a copy
// of the caller's text. Getters hand out a borrowed pointer that stays valid
// until the text is set again or the element is destroyed.
//
// A chain holds tens of thousands of devices, each with some thirty texts,
// and the generators work on copies of it: the element is one pointer (no
// virtual table) to an immutable, counted text, which copies of the model
// share.
class ChainStrElement {
public:
    ChainStrElement() = default;
    ChainStrElement(const ChainStrElement&) = delete;
    ChainStrElement& operator=(const ChainStrElement&) = delete;
    ~ChainStrElement();

    // Null is ignored; otherwise the held text becomes a copy of the given one.
    void SetString(const char* text);
    // Holds the same text as the other element (unset where it is unset);
    // the text is shared, not copied.
    void ShareString(const ChainStrElement& other);
    // Null while never set.
    const char* GetString() const { return m_text ? m_text->chars : nullptr; }

private:
    struct Text {
        std::atomic<std::size_t> refs;
        const char* chars;
    };
    static void Release(Text* text) noexcept;

    Text* m_text = nullptr;
};

namespace chain {
// A text field whose default is the empty text rather than unset.
class EmptyText : public ChainStrElement {
public:
    EmptyText() { SetString(""); }
};

// The "null to empty" setter form shared by the model classes.
inline void SetOrEmpty(ChainStrElement& element, const char* text)
{
    element.SetString(text ? text : "");
}

// The same with the text of another element, shared.
inline void ShareOrEmpty(ChainStrElement& element, const ChainStrElement& other)
{
    if (other.GetString())
        element.ShareString(other);
    else
        element.SetString("");
}

// True when the text is set and holds at least one character.
inline bool NonEmpty(const char* text) { return text && *text; }
} // namespace chain
