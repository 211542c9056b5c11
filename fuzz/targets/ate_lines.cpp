// Tester program lines decoded into the common pin-state text: the first
// byte chooses the tester form and the pin configuration, the rest is the
// file's lines.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "programs/tarkon/generators/ate/AteVectorText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const int type = 1 + data[0] % 6;
    static const std::vector<std::vector<std::string>> kConfigurations = {
        {"TMS", "TCK", "TDI", "TDO"},
        {"TMS", "TCK", "TDI", "TDO", "TRST"},
        {"QOREN", "TMS", "TCK", "TDI", "TDO"},
        {"QOREN", "TRST", "TMS", "TCK", "TDI", "TDO"},
    };
    const ate::PinColumns pins = ate::ReadPinNames(kConfigurations[(data[0] / 6) % 4]);
    ate::LineDecoder decoder(type, pins);
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::size_t from = 0;
    while (from <= text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(from, end - from);
        decoder.WrongForm(line);
        const std::string decoded = decoder.Decode(line);
        if (ate::IsWaitLine(decoded))
            fuzz::Require(ate::WaitMilliseconds(decoded) >= 0, "a wait is never negative");
        // The stateful forms make their vectors in the configuration's width.
        if (type != ate::kGenericVector && type != ate::kGenRad && ate::IsVectorLine(decoded) && decoded != line)
            fuzz::Require(decoded.size() == static_cast<std::size_t>(pins.Width()), "a vector has every column");
        fuzz::Require(decoder.CurrentState().size() == static_cast<std::size_t>(pins.Width()),
                      "the state has every column");
        from = end + 1;
    }
    return 0;
}
