#pragma once

#include <functional>
#include <string>

namespace stepper {

// Whether the last window of a document may close: a modified one asks
// "Save changes to <title>?" (1 Yes, 0 No, -1 Cancel); Yes closes only
// when the save went through.
template <class Doc, class Save>
bool MayCloseDocument(const Doc& document, const std::function<int(const std::string& question)>& askSave, Save save)
{
    if (!document.IsModified())
        return true;
    const int answer = askSave("Save changes to " + document.GetTitle() + "?");
    if (answer < 0)
        return false;
    return answer == 0 || save();
}

} // namespace stepper
