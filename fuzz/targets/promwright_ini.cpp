// Promwright's ini file: any text read as the file, then written back and
// read again, which must give the same text.
#include <cstdlib>
#include <string>

#include "programs/promwright/app/Inifile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Inifile ini;
    ini.ReadText(std::string(reinterpret_cast<const char*>(data), size));
    const std::string written = ini.WrittenText();
    Inifile again;
    again.ReadText(written);
    if (again.WrittenText() != written)
        std::abort();
    return 0;
}
