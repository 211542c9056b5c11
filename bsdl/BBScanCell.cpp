#include "bsdl/BBScanCell.h"

#include <string_view>

#include "bsdl/BsdlText.h"

namespace {

constexpr std::string_view kFunctionNames[] = {
    "INPUT", "CLOCK", "OUTPUT2", "OUTPUT3", "CONTROL", "CONTROLR",
    "INTERNAL", "BIDIR", "BIDIR_IN", "BIDIR_OUT", "OBSERVE_ONLY",
};

} // namespace

BBScanCell::~BBScanCell() = default;

CellType BBScanCell::ConvertCellTypeToEnum(const char* text)
{
    if (text == nullptr)
        return eBC_Other;
    const std::string_view t(text);
    if (t.size() == 4 && bsdl::EqualsNoCase(t.substr(0, 3), "BC_") && t[3] >= '0' && t[3] <= '7')
        return static_cast<CellType>(t[3] - '0');
    return eBC_Other;
}

void BBScanCell::SetCellType(const char* text)
{
    if (text != nullptr)
        m_type = ConvertCellTypeToEnum(text);
}

CellFunction BBScanCell::ConvertFunctionToEnum(const char* text)
{
    if (text == nullptr)
        return eFunctionNone;
    for (int i = 0; i < static_cast<int>(std::size(kFunctionNames)); ++i)
        if (bsdl::EqualsNoCase(text, kFunctionNames[i]))
            return static_cast<CellFunction>(i);
    return eFunctionNone;
}

void BBScanCell::SetFunction(const char* text)
{
    const CellFunction f = ConvertFunctionToEnum(text);
    if (f != eFunctionNone)
        m_function = f;
}

void BBScanCell::SetOriginalPinName(const char* name)
{
    if (name != nullptr)
        m_originalPinName = name;
}
