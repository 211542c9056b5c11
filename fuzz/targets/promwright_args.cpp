// Promwright's input-file records: the argument vector, one argument a
// line, parsed for "-if" records with their encryption options and PROM
// sector addresses.
#include <string>
#include <vector>

#include "programs/promwright/app/CommandLine.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/app/PromwrightUi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> args{"promwright"};
    std::string arg;
    for (size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == '\n') {
            args.push_back(arg);
            arg.clear();
        } else {
            arg += static_cast<char>(data[i]);
        }
    }
    promwright::RecordingUi ui;
    PromwrightMainWindow window(ui);
    window.StoreArguments(args);
    std::vector<CCommandLineFile> files;
    window.ParseEncryptionOptions(files);
    window.ReportUnusedArguments();
    for (const std::string& a : args) {
        int address = 0;
        std::string error;
        promwright::ParseSectorAddress(a, address, error);
    }
    return 0;
}
