#include "algorithm/SvpEngine.h"

#include <vector>

#include "base/BFile.h"

namespace svpport {

bool CableChosen()
{
    const char* cable = fnGetCable();
    return cable && *cable;
}

namespace {

using Setter = void (*)(int, const unsigned char*, bool);

Setter SetterOf(ChainRegister reg)
{
    switch (reg) {
    case ChainRegister::HDR:
    case ChainRegister::UHDR: return fnSetHDR;
    case ChainRegister::HIR: return fnSetHIR;
    case ChainRegister::TDR: return fnSetTDR;
    case ChainRegister::TIR: return fnSetTIR;
    }
    return fnSetHDR;
}

} // namespace

void SetEngineRegister(ChainRegister reg, int bits, const BByteBuffer* data)
{
    if (!data) {
        SetterOf(reg)(bits, nullptr, true);
        return;
    }
    const long bytes = bits > 0 ? (static_cast<long>(bits) + 7) / 8 : 0;
    const long total = static_cast<long>(data->GetTotalSize());
    std::vector<unsigned char> row(static_cast<size_t>(bytes) + 1, 0); // never empty: "bits given"
    for (long k = 0; k < bytes; ++k) {
        const long i = total - bytes + k;
        if (i >= 0)
            row[static_cast<size_t>(k)] = data->ReadData(static_cast<int>(i));
    }
    SetterOf(reg)(bits, row.data(), true);
}

void SetEngineEndState(bool ir, eStates state)
{
    if (ir)
        fnSetEndIR(state);
    else
        fnSetEndDR(state);
}

void SetEngineLength(ChainRegister reg, int bits)
{
    SetterOf(reg)(bits, nullptr, false);
}

bool AppendToLog(const std::string& text)
{
    const char* name = fnGetLogFileName();
    if (!name || !*name)
        return false;
    BFile file;
    if (file.Open(name, "a", true) != 0)
        return false;
    const int written = file.Write(static_cast<int>(text.size()), reinterpret_cast<const unsigned char*>(text.data()));
    return file.Close() == 0 && written == 0;
}

void ShowInHost(const std::string& text)
{
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back('\0');
    fnExportDLLMessage(copy.data());
}

} // namespace svpport
