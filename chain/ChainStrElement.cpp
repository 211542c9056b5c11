#include "chain/ChainStrElement.h"

ChainStrElement::~ChainStrElement() = default;

void ChainStrElement::SetString(const char* text)
{
    if (!text)
        return;
    m_text = text;
    m_set = true;
}
