/*
 * Reads and stores the option rows that belong to SvfStepper alone, and describes its variant of
 * the common options dialog. Values pass through the widget host's profile strings under one
 * section, with boxes held as the texts TRUE and FALSE. Applying the rows saves the boxes first,
 * then checks the composite path in stages and stores it last, so that a path that fails a check
 * or that the user declines is not stored.
 */
#include "programs/svfstepper/shell/SvfOptions.h"

#include <algorithm>
#include <cctype>

#include "base/FileDoor.h"
#include "platform/system/SettingsCheck.h"
#include "programs/svfstepper/shell/SvfOptionSnapshot.h"
#include "widgets/models/WidgetHost.h"

namespace svfstepper {

namespace {

// The backward search stops at b, so a text of blanks alone gives b equal to e and an empty result
// instead of a reversed range.
std::string Trim(const std::string& text)
{
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    auto b = std::find_if_not(text.begin(), text.end(), blank);
    auto e = std::find_if_not(text.rbegin(), std::string::const_reverse_iterator(b), blank).base();
    return std::string(b, e);
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

const char* Bool(bool on)
{
    return on ? "TRUE" : "FALSE";
}

} // namespace

const stepper::StepperOptionsKind& SvfOptionsKind()
{
    static const stepper::StepperOptionsKind kind{kOptionsSection,
                                                  {"JTAG STANDARD", "BRENVOK", "ALTERA", "XILINX"},
                                                  "SVF Vendor is not Valid.",
                                                  "Ignore IR and DR Header/Trailer in SVF", "Continue on Error"};
    return kind;
}

SvfOptionExtras ReadSvfOptionExtras(widgets::WidgetHost& host)
{
    // The comparison is exact: a missing key, or a text such as "true", reads as off.
    const auto on = [&](const char* key) { return host.GetProfileString(kOptionsSection, key, "") == "TRUE"; };
    SvfOptionExtras e;
    e.mixedChain = on("Mix Chain Option");
    e.syntaxChecker = on("SyntaxChecker Option");
    e.writeComposite = on("Write Composite file");
    if (e.writeComposite)
        e.compositeFile = host.GetProfileString(kOptionsSection, "Composite Filename", "");
    return e;
}

ExtrasResult ApplySvfOptionExtras(widgets::WidgetHost& host, const SvfOptionExtras& extras,
                                  const std::function<bool(const std::string& path)>& exists)
{
    // Made before the first write and asked after the last one, so that its answer covers the
    // writes between.
    const platform::SettingsCheck stored;
    const auto save = [&](const char* key, const std::string& value) {
        host.WriteProfileString(kOptionsSection, key, value);
    };
    const auto result = [&]() -> ExtrasResult {
        if (stored.Stored())
            return {};
        return {ExtrasResult::kRefused, stored.Message() + "\r\n"};
    };
    save("Mix Chain Option", Bool(extras.mixedChain));
    save("SyntaxChecker Option", Bool(extras.syntaxChecker));
    save("Write Composite file", Bool(extras.writeComposite));
    // With the box off the path is neither checked nor stored, so a name saved earlier stays in
    // the settings; ReadSvfOptionExtras leaves it out while the box is off.
    if (!extras.writeComposite)
        return result();
    const std::string path = Trim(extras.compositeFile);
    if (path.empty() || Lower(path).find(".cmp") == std::string::npos)
        return {ExtrasResult::kRefused, "File" + path + ": Not Found or Invalid.\r\n"};
    // A file in use (an open document, a settings file, a log) would be
    // replaced by the next play: said before the question to overwrite.
    if (const std::string refused = bkit::FilesInUse::Check(path); !refused.empty())
        return {ExtrasResult::kRefused, refused + ".\r\n"};
    // The user is asked only when the file exists; a no gives kKept with an empty message.
    if (exists(path) && !host.AskYesNo(path + "\r\nThis file already exists\r\nOverwrite existing file?"))
        return {ExtrasResult::kKept, {}};
    save("Composite Filename", path);
    return result();
}

} // namespace svfstepper
