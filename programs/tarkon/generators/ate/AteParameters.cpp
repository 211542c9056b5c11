/*
 * Moves the tester options between the settings store and an AteParameters record. Reading starts
 * from the record's defaults and the caller's vector count, and replaces only what the store
 * holds. Writing runs the range check first and touches the store only if it finds no problem. One
 * table pairs entry names with members, so reading and writing use the same names.
 */
#include "programs/tarkon/generators/ate/AteParameters.h"

#include <cctype>

#include "platform/system/SettingsCheck.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"

namespace ate {

namespace {

const char* const kSection = "ATE Parameters";

// An entry name is also the key of values already stored: changing it here makes reading fall back
// to the default.
struct Key {
    const char* entry;
    std::string AteParameters::*text;
};
const Key kTextKeys[] = {
    {"TCK node name", &AteParameters::tckNode},
    {"TMS node name", &AteParameters::tmsNode},
    {"TDI node name", &AteParameters::tdiNode},
    {"TDO node name", &AteParameters::tdoNode},
    {"TRST node name", &AteParameters::trstNode},
    {"QOREN/BSCAN node name", &AteParameters::qorenNode},
    {"ENABLE node name", &AteParameters::enableNode},
    {"Vector Cycle value", &AteParameters::vectorCycle},
    {"Vector Delay value", &AteParameters::vectorDelay},
};

// A whole number of at most ten digits, or false.
bool Number(const std::string& text, unsigned long long& value)
{
    // Ten digits at most keep the sum below far inside unsigned long long. A sign, a blank or a
    // decimal point is refused by the digit test, and value is meaningful only when true is
    // returned.
    if (text.empty() || text.size() > 10)
        return false;
    value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return true;
}

} // namespace

AteParameters ReadAteParameters(tarkon::ShellContext& context, unsigned long callerMaxVectors)
{
    AteParameters p;
    p.maxVectors = callerMaxVectors;
    unsigned long long stored = 0;
    // A count that is missing, not a number or above the limit leaves the caller's count:
    // "200000000" parses but is not taken.
    if (Number(tarkon::ReadSetting(context, kSection, "Max Vectors"), stored) && stored <= 100000000ULL)
        p.maxVectors = static_cast<unsigned long>(stored);
    for (const Key& k : kTextKeys) {
        // The text is taken as stored; its range is checked in AteParametersProblem, not here.
        const std::string value = tarkon::ReadSetting(context, kSection, k.entry);
        if (!value.empty())
            p.*k.text = value;
    }
    const std::string split = tarkon::ReadSetting(context, kSection, "Auto Split file option");
    p.splitWithoutInit = split.empty() || split == "TRUE";
    return p;
}

std::string AteParametersProblem(const AteParameters& p)
{
    if (p.maxVectors > 100000000UL)
        return "Maximum number of vectors per file: enter a number from 0 to 100000000.";
    const std::pair<const char*, const std::string*> timings[] = {{"Vector Cycle Value", &p.vectorCycle},
                                                                 {"Receive Delay Value", &p.vectorDelay}};
    for (const auto& [label, text] : timings) {
        unsigned long long value = 0;
        if (!Number(*text, value) || value > 10000)
            return std::string(label) + ": enter a number from 0 to 10000.";
    }
    return {};
}

std::string WriteAteParameters(tarkon::ShellContext& context, const AteParameters& p)
{
    std::string problem = AteParametersProblem(p);
    if (!problem.empty())
        return problem;
    // Made before the first write and asked after the last, so that its message covers them all.
    const platform::SettingsCheck stored;
    tarkon::WriteSetting(context, kSection, "Max Vectors", std::to_string(p.maxVectors));
    for (const Key& k : kTextKeys)
        tarkon::WriteSetting(context, kSection, k.entry, p.*k.text);
    tarkon::WriteSetting(context, kSection, "Auto Split file option", p.splitWithoutInit ? "TRUE" : "FALSE");
    return stored.Message();
}

} // namespace ate
