// SVF_Plus algorithm files: any bytes through the reader, and the operations
// of what reads listed as the processor lists them.
#include "algorithm/SvpReader.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SvpReader reader;
    if (reader.InitSVPFile(nullptr, fuzz::WriteInput("in.svp", data, size).c_str(), fuzz::ProgramDir(), "READ") < 0)
        return 0;
    if (reader.Read() == 0) {
        for (int list = 0; list < reader.GetOperationListCount(); ++list) {
            reader.GetOperationListLabel(list);
            for (int op = 0; op < reader.GetNumberOfOperations(list); ++op) {
                const char* name = reader.GetOperationName(list, op);
                for (int f = 0; f < reader.GetNumberOfFunctions(list, name); ++f) {
                    reader.GetOperationFunction(list, name, f);
                    reader.GetOperationType(list, name, f);
                    reader.GetOperationComment(list, name, f);
                }
            }
        }
    }
    reader.CloseFile();
    return 0;
}
