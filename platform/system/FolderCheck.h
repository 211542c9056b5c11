#pragma once

#include <functional>
#include <string>

namespace platform {

// What a folder check tells the user and asks: an information box, the
// logged message (both with the same text) and a Yes/No question.
struct FolderCheckUi {
    std::function<void(const std::string&)> messageBox;
    std::function<void(const std::string&)> message;
    std::function<bool(const std::string&)> askYesNo;
};

// The check of a folder that the user confirms in a folder chooser: true
// accepts it (it exists, or the user agreed and one level was created),
// false keeps the chooser open after telling the user why. A name with any
// of * ? | < > or the double quote is no valid path; "/" is the separator
// and is accepted. Nothing else changes: no current directory, no case.
bool CheckChosenFolder(const std::string& folder, const FolderCheckUi& ui);

} // namespace platform
