#pragma once

#include <string>

class CSettings;

namespace promwright {

// The output codes of the single bitstream formats: 100-102 the hex kinds,
// 103 ASCII and 104 binary bitstreams, with their extensions for the
// operations "Program", "Read", "Read_Mask" and their announcements.
struct SingleOutput {
    int code;
    const char* name;
    const char* extensions[3];
    const char* announce;
};

const SingleOutput& SingleOutputOf(int code);
// 102 for a name that is none of the five.
int SingleOutputCodeOf(const std::string& name);
bool IsSingleOutputName(const std::string& name);
// The output rule's extension for the code and operation (null item:
// "Program"); null for an operation of no rule.
const char* SingleOutputExtension(int code, const CSettings* operation);
// 1 for "ON", 2 for "OFF", 0 for anything else or no item.
int OnOffMode(const CSettings* item);

} // namespace promwright
