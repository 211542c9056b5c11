#include "stepper/StepperOptions.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/system/SettingsCheck.h"
#include "widgets/models/WidgetHost.h"

namespace stepper {

namespace {

std::string Trim(const std::string& text)
{
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    auto b = std::find_if_not(text.begin(), text.end(), blank);
    auto e = std::find_if_not(text.rbegin(), std::string::const_reverse_iterator(b), blank).base();
    return std::string(b, e);
}

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// A length edit as a number: a text that is no plain number reads as 0;
// none above a signed 32-bit count is taken.
std::optional<long> Length(const std::string& text)
{
    const std::string t = Trim(text);
    if (t.empty() || !std::all_of(t.begin(), t.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
        return 0;
    if (t.size() > 10)
        return std::nullopt;
    const unsigned long long value = std::strtoull(t.c_str(), nullptr, 10);
    if (value >= 2147483648ULL)
        return std::nullopt;
    return static_cast<long>(value);
}

const char* Bool(bool on) { return on ? "TRUE" : "FALSE"; }

} // namespace

const StepperOptionsKind& StaplOptionsKind()
{
    static const StepperOptionsKind kind{
        "Stapl Stepper Options", {"JTAG STANDARD", "BRENVOK", "ALTERA", "XILINX"}, "STAPL Vendor is not Valid.",
        "Ignore IR and DR Header/Trailer in STAPL File"};
    return kind;
}

bool InOptionList(const std::vector<std::string>& list, const std::string& text)
{
    const std::string t = Trim(text);
    return std::any_of(list.begin(), list.end(), [&](const std::string& item) { return SameIgnoringCase(item, t); });
}

std::string OptionListItem(const std::vector<std::string>& list, const std::string& text)
{
    const std::string t = Trim(text);
    const auto it =
        std::find_if(list.begin(), list.end(), [&](const std::string& item) { return SameIgnoringCase(item, t); });
    return it != list.end() ? *it : text;
}

StepperOptionsFields ReadStepperOptions(widgets::WidgetHost& host, const StepperOptionsKind& kind)
{
    const auto read = [&](const char* key) { return host.GetProfileString(kind.section, key, ""); };
    StepperOptionsFields f;
    const std::string frequency = read("frequency");
    if (!frequency.empty())
        f.frequency = std::find(kOptionFrequencies.begin(), kOptionFrequencies.end(), frequency) !=
                              kOptionFrequencies.end()
                          ? frequency
                          : std::string();
    const std::string vendor = read("Vendor");
    f.vendor = vendor.empty() ? kind.vendors.front() : vendor;
    const std::string start = read("StartTAP Option");
    f.startState = start.empty() ? kOptionStartStates.front() : start;
    for (auto [key, field] : {std::pair{"HIR", &f.hir}, {"TIR", &f.tir}, {"HDR", &f.hdr}, {"TDR", &f.tdr}}) {
        const std::string value = read(key);
        if (!value.empty())
            *field = value;
    }
    f.ignoreHeaderTrailer = read("Ignore Data Option") == "TRUE";
    f.continueOnError = read("ContinueOnError Option") == "TRUE";
    return f;
}

std::optional<std::string> ApplyStepperOptions(widgets::WidgetHost& host, const StepperOptionsKind& kind,
                                               const StepperOptionsFields& fields)
{
    const platform::SettingsCheck stored;
    const auto save = [&](const char* key, const std::string& value) { host.WriteProfileString(kind.section, key, value); };
    struct Choice {
        const std::string& text;
        const std::vector<std::string>& list;
        const char* key;
        std::string message;
    };
    const Choice choices[] = {
        {fields.frequency, kOptionFrequencies, "frequency", "Default frequency is not Valid."},
        {fields.vendor, kind.vendors, "Vendor", kind.vendorMessage},
        {fields.startState, kOptionStartStates, "StartTAP Option", "JTAG TAP machine starting state  is not Valid."},
    };
    for (const Choice& c : choices) {
        if (!InOptionList(c.list, c.text))
            return c.message;
        save(c.key, Trim(c.text));
    }
    struct Count {
        const std::string& text;
        const char* key;
        const char* message;
    };
    const Count counts[] = {
        {fields.tir, "TIR", "Instruction Trailer is not Valid."},
        {fields.tdr, "TDR", "Data Trailer is not Valid."},
        {fields.hir, "HIR", "Instruction Header is not Valid."},
        {fields.hdr, "HDR", "Data Header is not Valid."},
    };
    for (const Count& c : counts) {
        const std::optional<long> value = Length(c.text);
        if (!value)
            return std::string(c.message);
        save(c.key, std::to_string(*value));
    }
    save("Ignore Data Option", Bool(fields.ignoreHeaderTrailer));
    save("ContinueOnError Option", Bool(fields.continueOnError));
    if (!stored.Stored())
        return stored.Message();
    return std::nullopt;
}

} // namespace stepper
