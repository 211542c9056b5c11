#include "rules/TKEProperties.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

#include "base/BCString.h"
#include "base/BString.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "devicedb/TextLists.h"
#include "rules/CharFileUtil.h"
#include "rules/ConverterRunner.h"
#include "rules/EmbeddedChainRules.h"
#include "rules/OperationRules.h"

namespace rules {

const char* const kTKEVersions[14] = {
    "TarkonE V12",   "TarkonE V11",   "TarkonE V10",   "TarkonE V9",  "TarkonE V8",
    "Slim TKE V1.3", "Slim TKE V1.2", "Slim TKE V1.1", "SSPI V1.0",   "SSPI V2.0",
    "SSPI V3.0",     "SSPI V4.0",     "I2C V1.0",      nullptr,
};

namespace {

std::string Str(const char* text) { return text ? text : ""; }

// A converter command line: the text shown in the log, and the same
// arguments as the vector the converter is started with.
struct CommandLine {
    std::string text;
    std::vector<std::string> args;

    void Add(std::string_view shown, std::initializer_list<std::string> pieces)
    {
        text += shown;
        args.insert(args.end(), pieces);
    }
    void Quoted(std::string_view before, const std::string& value)
    {
        text += before;
        text += '"';
        text += value;
        text += '"';
        args.push_back(value);
    }
};

enum class Converter { None, V8, V9, V10, V11 };

Converter ConverterOf(const std::string& version)
{
    if (version == "TarkonE V11")
        return Converter::V11;
    if (version == "TarkonE V10")
        return Converter::V10;
    if (version == "TarkonE V9")
        return Converter::V9;
    if (version == "TarkonE V8")
        return Converter::V8;
    return Converter::None;
}

std::string ConverterPath(Converter c, const std::string& folder)
{
    switch (c) {
    case Converter::V11: return folder + "/TarkonEmbedded/Version11/svf2tke11";
    case Converter::V10: return folder + "/TarkonEmbedded/Version10/svf2tke10";
    case Converter::V9: return folder + "/TarkonEmbedded/Version9/svf2tke9";
    case Converter::V8: return folder + "/TarkonEmbedded/Version8/svf2tke8";
    case Converter::None: break;
    }
    return {};
}

std::string Successful(const std::string& file) { return "Build chain TKE file " + file + " is successful."; }
std::string Unsuccessful(const std::string& file) { return "Build chain TKE file " + file + " is unsuccessful."; }

// The TCK clock of an SVF device: whole MHz with "M"; below 1 MHz in kHz with
// "K", since a truncated "0M" would ask for no clock at all. No frequency
// set, or none that is a number: the converter's default.
void AddClock(CommandLine& cmd, float mhz)
{
    if (!(mhz > 0.0f) || !std::isfinite(mhz))
        return;
    std::string value;
    if (mhz >= 1.0f) {
        // Printed from the truncated float itself: a frequency read from a
        // chain file can exceed every integer type (a float has at most 39
        // integer digits).
        std::string digits(48, '\0');
        const auto end = std::to_chars(digits.data(), digits.data() + digits.size(),
                                       std::trunc(static_cast<double>(mhz)), std::chars_format::fixed, 0);
        digits.resize(static_cast<std::size_t>(end.ptr - digits.data()));
        value = digits + "M";
    } else {
        long long khz = std::llround(static_cast<double>(mhz) * 1000.0);
        if (khz < 1)
            khz = 1;
        value = std::to_string(khz) + "K";
    }
    cmd.Add(" -c " + value, {"-c", value});
}

// The second file of a single conversion that goes on to its chain stage:
// "chain1.tke" gives "chain2.TKE". Only a '.' in the file name itself counts;
// a name without one keeps its base.
std::string SecondFileName(const std::string& first)
{
    const std::size_t slash = first.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = first.rfind('.');
    if (dot == std::string::npos || dot < nameStart)
        dot = first.size();
    std::string base = first.substr(0, dot);
    if (base.size() > nameStart)
        base.pop_back();
    return base + "2.TKE";
}

class Generation {
public:
    Generation(const CTKEProperties& props, const XcfProject& project, Converter converter,
               std::string converterPath, std::string folder)
        : m_props(props), m_project(project), m_converter(converter),
          m_path(std::move(converterPath)), m_folder(std::move(folder))
    {
    }

    std::string log;
    std::string result;
    int outputFileCount = 1;

    bool Single(const std::string& svfFile, bool alsoChain);
    bool Chain();

private:
    bool IsV10V11() const { return m_converter == Converter::V10 || m_converter == Converter::V11; }
    bool Commented() const { return m_converter == Converter::V11 && m_props.GetComment(); }
    std::string TKEFile() const { return Str(m_props.GetTKEFilename()); }
    CommandLine ChainCommand(const std::string& output, bool stage) const;
    // Logs the command line and runs it; false when it could not be started.
    bool Run(const CommandLine& cmd, ProcessResult& outcome)
    {
        log += "\r\n" + cmd.text + "\r\n";
        outcome = RunProcess(m_path, cmd.args, m_folder);
        return outcome.started;
    }

    const CTKEProperties& m_props;
    const XcfProject& m_project;
    Converter m_converter;
    std::string m_path;
    std::string m_folder;
};

CommandLine Generation::ChainCommand(const std::string& output, bool stage) const
{
    CommandLine cmd;
    if (IsV10V11() && m_props.GetLoopTKE())
        cmd.Add(" -l", {"-l"});
    if (Commented())
        cmd.Add(" -comment ", {"-comment"});
    if (!m_props.GetCompressTKE())
        cmd.Add(stage ? " -f " : " -f", {"-f"});

    for (int c = 0; c < m_project.GetChainCount(); ++c) {
        const XcfChain* chain = m_project.GetChain(c);
        if (chain == nullptr)
            continue;
        for (int d = 0; d < chain->GetDeviceCount(); ++d) {
            const XcfChainDev* dev = chain->GetDevice(d);
            if (dev == nullptr)
                continue;
            const bool svf = Str(dev->GetName()) == "JTAG-SVF" && Str(dev->GetOperation()) == "Process SVF";
            if (svf) {
                if (IsV10V11())
                    cmd.Add(" -infile", {"-infile"});
                cmd.Quoted(" ", Str(dev->GetFile()));
                const XcfDevOption* opt = dev->GetDeviceOption();
                const std::string vendor = Str(opt->GetSVFVendor());
                if (vendor == "XILINX" || vendor == "ALTERA")
                    cmd.Add(" -v " + vendor, {"-v", vendor});
                AddClock(cmd, opt->GetTCKFrequency());
            } else {
                const std::string len = std::to_string(dev->GetByPass()->GetInstrLen());
                if (IsV10V11())
                    cmd.Add(" -bypass " + len, {"-bypass", len});
                else
                    cmd.Add(" " + len + " ", {len});
            }
        }
    }
    cmd.Add(IsV10V11() ? " -outfile" : " -o", {IsV10V11() ? "-outfile" : "-o"});
    cmd.Quoted(" ", output);
    return cmd;
}

bool Generation::Single(const std::string& svfFile, bool alsoChain)
{
    CommandLine cmd;
    if (IsV10V11() && m_props.GetLoopTKE())
        cmd.Add(" -l ", {"-l"});
    if (Commented())
        cmd.Add(" -comment ", {"-comment"});
    const std::string tke = TKEFile();
    if (tke.empty())
        return true;
    if (!m_props.GetCompressTKE())
        cmd.Add(" -f ", {"-f"});
    if (!IsFileReadable(svfFile.c_str())) {
        result = "\r\nError Opening: " + svfFile;
        return false;
    }
    if (IsV10V11())
        cmd.Add(" -infile", {"-infile"});
    cmd.Quoted(" ", svfFile);
    cmd.Add(IsV10V11() ? " -outfile" : " -o", {IsV10V11() ? "-outfile" : "-o"});
    cmd.Quoted(" ", tke);

    ProcessResult outcome;
    if (!Run(cmd, outcome)) {
        log += Unsuccessful(tke) + "\r\n";
        return false;
    }
    if (!outcome.Succeeded()) {
        result += Unsuccessful(tke) + "\r\n";
        return false;
    }
    if (!alsoChain) {
        result += Successful(tke) + "\r\n";
        return true;
    }

    // The chain stage: a second file for the whole chain.
    outputFileCount = 2;
    log += Successful(tke) + "\r\n";
    const std::string second = SecondFileName(tke);
    if (!Run(ChainCommand(second, true), outcome)) {
        log += Unsuccessful(second) + "\r\n";
        return false;
    }
    if (!outcome.Succeeded()) {
        log += Unsuccessful(second) + "\r\n";
        result += Successful(tke) + "\n" + Unsuccessful(second) + "\n";
        return false;
    }
    log += Successful(second) + "\r\n";
    result += Successful(tke) + "\n" + Successful(second) + "\n";
    return true;
}

bool Generation::Chain()
{
    const std::string tke = TKEFile();
    ProcessResult outcome;
    if (!Run(ChainCommand(tke, false), outcome)) {
        log += Unsuccessful(tke) + "\r\n";
        return false;
    }
    if (!outcome.Succeeded()) {
        result += Unsuccessful(tke) + "\r\n";
        return false;
    }
    result += Successful(tke) + "\r\n";
    return true;
}

} // namespace
} // namespace rules

CTKEProperties::CTKEProperties() : m_version(rules::kTKEVersions[0]) {}

CTKEProperties::~CTKEProperties() = default;

bool CTKEProperties::ValidateSlim(const XcfProject& project, const DeviceList& database,
                                  BCString& message) const
{
    static const rules::EmbeddedChainRules table = rules::StandardEmbeddedRules("Slim TKE", "ZEV", false);
    return rules::CheckEmbeddedChain(project, database, table, message);
}

namespace {

bool FirstChainHasNoBurst(const XcfProject& project)
{
    const XcfChain* chain = project.GetChain(0);
    if (chain == nullptr)
        return true;
    for (int i = 0; i < chain->GetDeviceCount(); ++i) {
        const XcfChainDev* dev = chain->GetDevice(i);
        if (dev != nullptr && IsBurstInst(dev->GetOperation()) != 0)
            return false;
    }
    return true;
}

} // namespace

bool CTKEProperties::ValidateTKE8(const XcfProject& project, BCString& message) const
{
    if (FirstChainHasNoBurst(project))
        return true;
    message = "TKE8 does not support JTAG Burst(Fast)";
    return false;
}

bool CTKEProperties::ValidateTKE9(const XcfProject& project, BCString& message) const
{
    if (FirstChainHasNoBurst(project))
        return true;
    message = "TKE9 does not support JTAG Burst(Fast)";
    return false;
}

bool CTKEProperties::GenerateFullTKE(const XcfProject& project, const char* svfFile, const char* installFolder,
                                     bool single, bool chain, BCString& log, BCString& result)
{
    log = "";
    result = "";
    if (!single && !chain)
        return true;

    m_outputFileCount = 1;
    const rules::Converter converter = rules::ConverterOf(m_version);
    const std::string folder = rules::Str(installFolder);
    const std::string path = rules::ConverterPath(converter, folder);
    if (!IsFileReadable(path.c_str())) {
        result = BCString("Error running " + path);
        return false;
    }

    rules::Generation gen(*this, project, converter, path, folder);
    const bool ok = single ? gen.Single(rules::Str(svfFile), chain) : gen.Chain();
    m_outputFileCount = gen.outputFileCount;
    log = BCString(gen.log);
    result = BCString(gen.result);
    return ok;
}

CPRWSequence::~CPRWSequence() = default;

void CPRWSequence::OnChangeInputEdit(const char*) {}
