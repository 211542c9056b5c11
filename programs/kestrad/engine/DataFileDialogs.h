#pragma once

#include <string>

#include "programs/kestrad/engine/KestradUi.h"

namespace kestrad {

// What decides the data file dialog of an ordinary device.
struct DataFileCase {
    std::string family;
    std::string patterns; // the family's data file patterns ("*.jed;*.isc"), empty for none
    bool readAndSave = false;
    bool burst = false;
    bool narv = false;
    bool fpga = false;
};

// The dialog for the data file: a save dialog for a read-and-save
// operation, an open dialog otherwise.
FileRequest DataFileRequest(const DataFileCase& c);

// The instruction length text of a BSDL file's INSTRUCTION_LENGTH
// attribute; -1 with the message when it is not a number of 1 to 256 bits.
int IrLengthOfBsdlValue(const std::string& value, std::string& message);

} // namespace kestrad
