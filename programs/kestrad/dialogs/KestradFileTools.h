#pragma once

#include "programs/tarkon/dialogs/filetools/FileToolSteps.h"

namespace kestrad {

// Kestrad's words in the file tools: an unreadable comparison report is
// "No OPEN is done.".
inline dialogs::FileToolTexts FileToolTexts()
{
    dialogs::FileToolTexts texts;
    texts.reportNotOpened = "No OPEN is done.";
    return texts;
}

} // namespace kestrad
