#pragma once

#include "programs/tarkon/dialogs/filetools/FileToolSteps.h"

namespace kestrad {

// Kestrad's words in the file tools: an unreadable comparison report is
// "No OPEN is done.", and the converter's labels are worded its own way.
inline dialogs::FileToolTexts FileToolTexts()
{
    dialogs::FileToolTexts texts;
    texts.reportNotOpened = "No OPEN is done.";
    texts.iscFileLabel = "&ISC Data File (*.ISC)";
    texts.overwriteUsercode = "Over&write Usercode in ISC data file with CRC";
    return texts;
}

} // namespace kestrad
