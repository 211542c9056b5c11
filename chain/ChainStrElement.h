#pragma once

#include <string>

#include "base/BObject.h"

// An owned text of the chain model: unset (null) until first set, then a copy
// of the caller's text. Getters hand out a borrowed pointer that stays valid
// until the text is set again or the element is destroyed.
class ChainStrElement : public BObject {
public:
    ChainStrElement() = default;
    ChainStrElement(const ChainStrElement&) = delete;
    ChainStrElement& operator=(const ChainStrElement&) = delete;
    ~ChainStrElement() override;

    // Null is ignored; otherwise the held text becomes a copy of the given one.
    void SetString(const char* text);
    // Null while never set.
    const char* GetString() const { return m_set ? m_text.c_str() : nullptr; }

private:
    std::string m_text;
    bool m_set = false;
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

// True when the text is set and holds at least one character.
inline bool NonEmpty(const char* text) { return text && *text; }
} // namespace chain
