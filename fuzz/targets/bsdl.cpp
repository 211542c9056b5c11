// BSDL files into pin maps.
#include "bsdl/BScanParser.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    BScanParser parser;
    if (parser.Initialize(fuzz::WriteInput("in.bsd", data, size).c_str(), "") < 0)
        return 0;
    // Pairs are fetched only after Read returns 0; a failed read still reaches CloseFile, whereas
    // a failed Initialize returns before it.
    if (parser.Read() == 0) {
        for (int i = 0; i < parser.GetDifferentialPairCount(); ++i)
            parser.GetDifferentialPair(i);
    }
    parser.CloseFile();
    return 0;
}
