#include "chain/ChainStrElement.h"

#include <cstring>
#include <new>

namespace {

// The empty text is the most common one; all elements share this one and
// never count it.
constexpr char kNoChars[] = "";

} // namespace

ChainStrElement::~ChainStrElement()
{
    Release(m_text);
}

void ChainStrElement::Release(Text* text) noexcept
{
    if (text == nullptr || text->chars == kNoChars)
        return;
    if (text->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        text->~Text();
        ::operator delete(text);
    }
}

void ChainStrElement::SetString(const char* text)
{
    if (!text)
        return;
    static Text empty{{1}, kNoChars};
    Text* held = &empty;
    if (*text != '\0') {
        // The characters follow the header in the same block.
        const std::size_t length = std::strlen(text);
        void* block = ::operator new(sizeof(Text) + length + 1);
        char* chars = static_cast<char*>(block) + sizeof(Text);
        std::memcpy(chars, text, length + 1);
        held = new (block) Text{{1}, chars};
    }
    Release(m_text);
    m_text = held;
}

void ChainStrElement::ShareString(const ChainStrElement& other)
{
    if (&other == this)
        return;
    Text* held = other.m_text;
    if (held != nullptr && held->chars != kNoChars)
        held->refs.fetch_add(1, std::memory_order_relaxed);
    Release(m_text);
    m_text = held;
}
