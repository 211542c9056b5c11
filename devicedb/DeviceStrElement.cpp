#include "devicedb/DeviceStrElement.h"

DeviceStrElement::~DeviceStrElement() = default;

void DeviceStrElement::SetString(const char* text)
{
    if (!text)
        return;
    // assign() copes with text pointing into m_text itself.
    m_text.assign(text);
    m_set = true;
}
