#include "programs/kestrad/dialogs/KestradBsdlItem.h"

#include "programs/tarkon/shell/data/FileUtilities.h"

namespace kestrad {

std::string GetBsdlAttribute(const std::string& path, const std::string& item)
{
    ::BsdlItemForm form;
    form.caseSensitive = true;
    form.messages = true;
    return ::GetBsdlAttribute(path, item, form);
}

} // namespace kestrad
