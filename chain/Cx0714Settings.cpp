/*
 * Builds the cipher constants by starting from the defaults and replacing each value the settings
 * override. Every key register and tap row is looked up on its own, so one malformed row leaves
 * the others in effect.
 */
#include "chain/Cx0714Settings.h"

#include <optional>
#include <string>

#include "platform/system/Settings.h"

namespace chain {
namespace {

// "32,22,2,1": positions 1 to 32, at most five; none when malformed.
std::optional<std::array<std::uint16_t, 5>> ParseTaps(const std::string& text)
{
    std::array<std::uint16_t, 5> row{};
    std::size_t count = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        std::string item = text.substr(start, comma - start);
        while (!item.empty() && (item.front() == ' ' || item.front() == '\t'))
            item.erase(item.begin());
        while (!item.empty() && (item.back() == ' ' || item.back() == '\t'))
            item.pop_back();
        const std::optional<std::uint64_t> v = platform::Settings::ParseUnsigned(item);
        // The range is checked on the 64-bit value, before the cast could truncate it. A sixth
        // item rejects the whole row. Unused places keep their zero, which ends the row:
        // "32,22,2,1" gives {32, 22, 2, 1, 0}.
        if (!v || *v < 1 || *v > 32 || count == row.size())
            return std::nullopt;
        row[count++] = static_cast<std::uint16_t>(*v);
        start = comma + 1;
    }
    return row;
}

} // namespace

CipherConstants ReadCipherConstants(const platform::Settings& settings)
{
    CipherConstants c = kDefaultCipherConstants;
    for (std::size_t i = 0; i < c.keyRegisters.size(); ++i) {
        const std::string key = "KeyRegister" + std::to_string(i);
        c.keyRegisters[i] = settings.Get<std::uint64_t>(kCipherSettingsSection, key, c.keyRegisters[i]);
    }
    for (std::size_t i = 0; i < c.taps.size(); ++i) {
        const std::optional<std::string> text = settings.GetText(kCipherSettingsSection, "Taps" + std::to_string(i));
        if (!text)
            continue;
        if (const auto row = ParseTaps(*text))
            c.taps[i] = *row;
    }
    return c;
}

const CipherConstants& CipherConstantsInUse()
{
    // Initialised on the first call, once even with several threads; settings changed later have
    // no effect in this process.
    static const CipherConstants constants = ReadCipherConstants(platform::Settings::ForUser());
    return constants;
}

} // namespace chain
