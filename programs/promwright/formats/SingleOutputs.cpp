/*
 * Looks up the five single bitstream formats in one constant table, by code or by exact name, and
 * picks the output extension for a device operation. Unknown codes and unknown names both fall
 * back to the Extended Tektronix entry, so the two lookups agree.
 */
#include "programs/promwright/formats/SingleOutputs.h"

#include "programs/promwright/app/CommandLine.h"
#include "programs/promwright/app/Settings.h"

namespace promwright {

namespace {

const SingleOutput kOutputs[] = {
    {100, "Intel Hex", {".mcs", ".mcs", ".mcs"}, "Generating Intel Hex....."},
    {101, "Motorola Hex", {".exo", ".exo", ".exo"}, "Generating Motorola Hex....."},
    {102, "Extended Tektronix Hex", {".xtek", ".xtek", ".xtek"}, "Generating Extended Tektronix Hex....."},
    {103, "Bitstream ASCII", {".rbt", ".rbka", ".mska"}, "Generating ASCII Bitstream....."},
    {104, "Bitstream Binary", {".bit", ".rbk", ".msk"}, "Generating Binary Bitstream....."},
};

} // namespace

const SingleOutput& SingleOutputOf(int code)
{
    for (const SingleOutput& o : kOutputs)
        if (o.code == code)
            return o;
    // kOutputs[2] is the entry of code 102, so the table's order matters here.
    return kOutputs[2];
}

int SingleOutputCodeOf(const std::string& name)
{
    for (const SingleOutput& o : kOutputs)
        if (name == o.name)
            return o.code;
    return 102;
}

bool IsSingleOutputName(const std::string& name)
{
    for (const SingleOutput& o : kOutputs)
        if (name == o.name)
            return true;
    return false;
}

const char* SingleOutputExtension(int code, const CSettings* operation)
{
    // Case is ignored: "Read_Mask" becomes index 2, which for code 104 yields ".msk"; -1 marks an
    // operation without a rule.
    const std::string op = operation ? ToLower(operation->GetValue()) : "program";
    const int index = op == "program" ? 0 : op == "read" ? 1 : op == "read_mask" ? 2 : -1;
    return index < 0 ? nullptr : SingleOutputOf(code).extensions[index];
}

int OnOffMode(const CSettings* item)
{
    if (!item)
        return 0;
    return item->GetValue() == "ON" ? 1 : item->GetValue() == "OFF" ? 2 : 0;
}

} // namespace promwright
