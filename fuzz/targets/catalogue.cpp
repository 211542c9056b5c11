// The message catalogue: any "ErrorList.txt", loaded whole and by group, and
// errors recorded through it.
#include "base/ErrorHandler.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::WriteInput("ErrorList.txt", data, size);
    ErrorHandler handler;
    handler.SetDefaultDir(fuzz::WorkDir().c_str());
    // The file's own first byte also picks the group, from -1 to 10: byte 11 gives 10, byte 12
    // wraps to -1, as does empty input.
    const int group = size > 0 ? static_cast<int>(data[0] % 12) - 1 : -1;
    if (handler.Initialize("ErrorList.txt", group) < 0)
        return 0;
    handler.GetErrorList(-1);
    // Negative codes wrap in the cast, so -1 is looked up as 65535; codes without an element are
    // skipped.
    for (unsigned short g = 0; g < 10; ++g)
        for (int n : {-1, -2, -38, -40, -500, 0, 1})
            if (ErrorElement* e = handler.GetErrorElement(static_cast<unsigned short>(n), g))
                handler.SetErrorOccured(e->GetErrorMessage(), static_cast<unsigned short>(n), g);
    for (int i = 0; i < handler.GetNumberOfErrorOccured(); ++i)
        handler.GetErrorOccured(i);
    return 0;
}
