#pragma once

#include <string>

#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace kestradtest {

// The IEEE 1532 example with its READ action chosen, reading the CPLD into
// output, written into the folder (the example's files named from the
// source tree); its path.
inline std::string WriteIscReadChain(const shelltest::TempFolder& folder, const std::string& output)
{
    const std::string source = TARKON_SOURCE_DIR;
    std::string text = shelltest::ReadText(source + "/examples/kestrad1532.xcf");
    const auto replace = [&text](const std::string& from, const std::string& to) {
        const std::size_t at = text.find(from);
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
    };
    for (const char* file : {"cpld1532.bsd", "cpld1532_program.isc"})
        replace(std::string("../sim/boards/") + file, source + "/sim/boards/" + file);
    replace("<Operation>PROGRAM</Operation>", "<Operation>READ</Operation>");
    replace("name=\"PROGRAM\"\tselected=\"TRUE\"", "name=\"PROGRAM\"\tselected=\"FALSE\"");
    replace("name=\"READ\"\tselected=\"FALSE\"", "name=\"READ\"\tselected=\"TRUE\"");
    replace("</ISCDataCRC>", "</ISCDataCRC>\n\t\t\t<ISCOutputDataFile>" + output + "</ISCOutputDataFile>");
    const std::string path = folder.File("kread.xcf");
    shelltest::WriteText(path, text);
    return path;
}

} // namespace kestradtest
