// The shell's reader of one BSDL item (the entity's name, an attribute's
// value, the physical pin map) over any file. The first byte picks the item
// (bits 0-2) and the form: bit 3 Kestrad's, which matches words as written
// and answers with messages. Lines and values of any length.
#include <string>

#include "fuzz/FuzzSupport.h"
#include "programs/tarkon/shell/data/FileUtilities.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const char* const kItems[] = {"NAME",           "INSTRUCTION_LENGTH", "IDCODE_REGISTER",
                                         "USERCODE_REGISTER", "BOUNDARY_LENGTH",  "PHYSICAL_PIN_MAP",
                                         "INSTRUCTION_OPCODE", "BOUNDARY_REGISTER"};
    const unsigned mode = data[0];
    const std::string item = kItems[mode & 7];
    BsdlItemForm form;
    form.caseSensitive = (mode & 8) != 0;
    form.messages = form.caseSensitive;
    const std::string file = fuzz::WriteInput("in.bsd", data + 1, size - 1);
    const std::string value = GetBsdlAttribute(file, item, form);
    // A value is made of the file's own bytes; a message names the file.
    const std::size_t message = 2 * file.size() + item.size() + 64;
    fuzz::Require(value.size() <= size + message, "a value is no longer than the file");
    fuzz::Require(value != "File given not found or cannot opened: " + file, "a file that exists is read");
    return 0;
}
