#include "programs/promwright/formats/CFormatCascade.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>

#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPObjectFactory.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceRegisterLists.h"
#include "programs/promwright/app/CommandLine.h"
#include "programs/promwright/app/Documents.h"
#include "programs/promwright/app/ExitCodes.h"
#include "programs/promwright/app/MessageSinks.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/app/Settings.h"
#include "programs/promwright/formats/CBitstreamDevice.h"
#include "programs/promwright/generators/CGenerateBitstream.h"

using namespace promwright;

namespace {

struct Kind {
    const char* name;
    const char* extension;
    const char* option;
};
const Kind kKinds[] = {{"Intel Hex", ".mcs", "intel"},
                       {"Motorola Hex", ".exo", "motorola"},
                       {"Extended Tektronix Hex", ".xtek", "xtek"}};

const Kind& KindOf(int code)
{
    return kKinds[code == 100 ? 0 : code == 101 ? 1 : 2];
}

DeviceInfo* DeviceOf(const CTextDoc* doc)
{
    CSettingDevice* s = doc ? doc->GetDeviceSetting() : nullptr;
    return s ? s->GetDevice() : nullptr;
}

bool IsRovipFamily(CBitstreamDevice& handler, const char* family)
{
    CTemplateFamilies& f = handler.GetOwner()->GetTemplateFamilies();
    return f.IsRovipTemplateFamily(family) || f.IsEncryptingTemplateFamily(family);
}

} // namespace

CFormatCascade::CFormatCascade(CBitstreamDevice* handler, const char* name, int largestSize, bool merge)
    : CFormat(handler, name), m_merge(merge), m_largest(largestSize), m_kind(102)
{
    const char* suffix = merge ? " Merge Cascade" : " Cascade";
    for (int i = 0; i < 2; ++i)
        if (GetFormatName() == std::string(kKinds[i].name) + suffix)
            m_kind = 100 + i;
    CSettings* parent = handler->GetFormatItem();
    m_mirror = CSettings::Make(parent, "Byte Wide Bit Mirroring", {"ON", "OFF"}, "OFF");
    if (merge) {
        m_frequency = CSettings::Make(parent, "Frequency", {"Default"}, "Default");
        if (DeviceInfo* device = DeviceOf(handler->GetGenerator()->GetInputFile(0)))
            for (const CControlRegZero& reg : device->GetlistControlRegZero())
                m_frequency->AddChoice(reg.GetFrequency().c_str());
    }
    m_size = new CSettings(parent, "Cascade Size");
    for (int n = 2; largestSize > 2 && n <= largestSize; ++n)
        m_size->AddChoice(std::to_string(n).c_str());
    m_size->SetValue("2");
}

CFormatCascade::~CFormatCascade()
{
    delete m_size;
    delete m_frequency;
    delete m_mirror;
}

bool CFormatCascade::IsSameKind(const std::string& formatName) const
{
    const char* suffix = m_merge ? " Merge Cascade" : " Cascade";
    for (const Kind& k : kKinds)
        if (formatName == std::string(k.name) + suffix)
            return true;
    return false;
}

void CFormatCascade::SetFileRules()
{
    CGenerateBitstream& g = *GetHandler()->GetGenerator();
    CInputFileEnforcer& in = g.GetInputFileEnforcer();
    in.Clear();
    in.AddFileType(m_merge ? 10000 : 1, ".rbt");
    in.AddFileType(m_merge ? 10000 : 1, ".bit");
    if (!m_merge)
        in.SetMaxFileCount(1);
    CInputFileEnforcer& out = g.GetOutputFileEnforcer();
    out.Clear();
    out.AddFileType(1, KindOf(m_kind).extension);
    if (m_merge) {
        std::vector<CTextDoc*> refused;
        for (int i = 0; i < g.GetInputFileCount(); ++i) {
            DeviceInfo* device = DeviceOf(g.GetInputFile(i));
            if (device && !IsRovipFamily(*GetHandler(), device->GetFamily()))
                refused.push_back(g.GetInputFile(i));
        }
        for (CTextDoc* doc : refused) {
            const std::string text =
                "Removing file " + doc->GetName() + " because it does not target Rovik/Rovip or Rovik2/Rovip2 devices.\n";
            ShowStatusMessage(text.c_str());
            WarnAndLog(text.c_str());
            g.RemoveFile(doc, false);
        }
    }
    GetHandler()->CheckFiles();
}

bool CFormatCascade::OnDeviceChanged(CSettingDevice* setting)
{
    if (!setting || !setting->HasDevice())
        return false;
    if (IsRovipFamily(*GetHandler(), setting->GetDevice()->GetFamily()))
        return true;
    std::string text = m_merge ? "Merge-Cascade only supports devices from the following families: \n\n"
                               : "Cascade only supports devices from the following families: \n";
    const CTemplateFamilies& f = GetHandler()->GetOwner()->GetTemplateFamilies();
    std::vector<std::string> names, more;
    f.GetRovipTemplateFamilies(names);
    f.GetEncryptingTemplateFamilies(more);
    names.insert(names.end(), more.begin(), more.end());
    for (const std::string& n : names)
        text += n + "\n";
    WarnAndLog(text.c_str());
    return false;
}

void CFormatCascade::SetInputModel(XFPBitstreamModel& model)
{
    if (!m_frequency)
        return;
    std::string text;
    model.GetFrequency(text);
    m_frequency->SetValue(::strcasecmp(text.c_str(), "2.5 MHz") == 0 ? "Default" : text.c_str());
}

void CFormatCascade::CopySettings(CFormat& previous)
{
    auto* p = dynamic_cast<CFormatCascade*>(&previous);
    if (!p || !IsSameKind(previous.GetFormatName()))
        return;
    if (m_frequency && p->m_frequency)
        m_frequency->SetValue(p->m_frequency->GetText());
    m_size->SetValue(p->m_size->GetText());
    m_mirror->SetValue(p->m_mirror->GetText());
}

std::vector<std::string> CFormatCascade::OutputNames(const std::string& output, int size) const
{
    std::vector<std::string> names{output};
    // A dot in a folder name is no extension: the images stay beside the
    // output, in its folder.
    const std::string stem = WithoutExtension(output);
    for (int k = 2; k <= size; ++k)
        names.push_back(stem + "_" + std::to_string(k) + KindOf(m_kind).extension);
    return names;
}

bool CFormatCascade::ReportError(const std::string& text)
{
    ErrorAndLog(text.c_str());
    GetHandler()->GetOwner()->SetExitCode(kExitWrongArgument);
    return false;
}

bool CFormatCascade::ReadCount()
{
    std::string value;
    GetHandler()->GetOwner()->GetCommandLineValue(value, "-count", nullptr);
    if (value.empty())
        return ReportError("Failed to locate the -count parameter.");
    char* end = nullptr;
    const long n = std::strtol(value.c_str(), &end, 10);
    // The family's template holds a PROM setting for at most its largest
    // size: a larger count would fail only once the image is being built.
    const int largest = std::min(8, std::max(2, m_largest));
    if (!end || *end || n < 2 || n > largest) {
        const std::string range = "between 2 and " + std::to_string(largest) + ".";
        return ReportError(m_merge ? "Cascade size must be " + range
                                   : "Cascade size " + value + " is invalid.  Size must be " + range);
    }
    InformAndLog(("Cascade size: " + value).c_str());
    m_size->SetValue(value.c_str());
    return true;
}

bool CFormatCascade::ReadFrequency()
{
    m_frequency->SetValue("Default");
    std::string value;
    GetHandler()->GetOwner()->GetCommandLineValue(value, "-frequency", nullptr);
    if (value.empty())
        return true;
    const std::string wanted = value + " MHz";
    for (int i = 0; i < m_frequency->GetChoiceCount(); ++i)
        if (wanted == m_frequency->GetChoice(i)) {
            m_frequency->SetValue(wanted.c_str());
            InformAndLog(("Frequency: " + wanted).c_str());
            return true;
        }
    return ReportError(wanted + " is an invalid frequency.");
}

bool CFormatCascade::ReadInputs()
{
    PromwrightMainWindow& w = *GetHandler()->GetOwner();
    std::vector<CCommandLineFile> records;
    if (!w.ParseEncryptionOptions(records))
        return false;
    if (records.size() < 2)
        return ReportError("At least two bitstreams are required to merge-cascade.");
    for (size_t i = 1; i < records.size(); ++i) {
        // A file that is not there is refused here, not left to the builder.
        if (!GetHandler()->GetGenerator()->OpenCommandLineInput(records[i].GetInputFile(), true)) {
            if (w.GetExitCode() >= 0)
                w.SetExitCode(kExitWrongArgument);
            return false;
        }
    }
    return true;
}

const char* CFormatCascade::Words() const
{
    return m_merge ? "Merge Cascade " : "Cascade ";
}

bool CFormatCascade::ReadFormat()
{
    PromwrightMainWindow& w = *GetHandler()->GetOwner();
    if (w.FindCommandLineOption("-mirror") >= 0) {
        m_mirror->SetValue("ON");
        InformAndLog("Bit Mirror: ON");
    }
    std::string value;
    w.GetCommandLineValue(value, "-format", nullptr);
    if (value.empty())
        return true;
    for (int i = 0; i < 3; ++i)
        if (::strcasecmp(value.c_str(), kKinds[i].option) == 0) {
            m_kind = 100 + i;
            InformAndLog((std::string("Format: ") + Words() + kKinds[i].name).c_str());
            if (m_merge) {
                CInputFileEnforcer& out = GetHandler()->GetGenerator()->GetOutputFileEnforcer();
                out.Clear();
                out.AddFileType(1, kKinds[i].extension);
            } else {
                SetFileRules();
            }
            return true;
        }
    return ReportError(value + " is an unsupported format.");
}

void CFormatCascade::ApplyCommandLine()
{
    if (m_merge) {
        if (ReadFrequency() && ReadCount() && ReadInputs())
            ReadFormat();
    } else if (ReadCount()) {
        ReadFormat();
    }
}

int CFormatCascade::Generate()
{
    BusyCursor busy;
    CGenerateBitstream& g = *GetHandler()->GetGenerator();
    PromwrightMainWindow& w = *GetHandler()->GetOwner();
    std::vector<std::string> inputs;
    std::vector<DeviceInfo*> devices;
    if (m_merge) {
        if (g.GetInputFileCount() < 2) {
            WarnAndLog("At least two bitstreams are required to merge-cascade.");
            return kExitWrongArgument;
        }
        for (int i = 0; i < g.GetInputFileCount(); ++i) {
            DeviceInfo* device = DeviceOf(g.GetInputFile(i));
            if (!device) {
                WarnAndLog(("Please select a device for file " + g.GetInputFile(i)->GetName() + ".").c_str());
                return kExitNoHandler;
            }
            inputs.push_back(g.GetInputFile(i)->GetName());
            devices.push_back(device);
        }
    } else {
        CTextDoc* in = g.GetInputFile(0);
        if (!in) {
            WarnAndLog("Please select an input file.");
            return kExitWrongArgument;
        }
        if (!DeviceOf(in)) {
            WarnAndLog("Please select a device.");
            return kExitNoHandler;
        }
        inputs.push_back(in->GetName());
        devices.push_back(DeviceOf(in));
    }
    CTextDoc* out = g.GetOutputFile(0);
    if (!out) {
        WarnAndLog("Please select an output file.");
        return kExitWrongArgument;
    }
    const std::string output = out->GetName();
    if (!ConfirmOverwrite(output.c_str()))
        return kExitOverwriteRefused;
    if (!CheckWriteLocation(output.c_str()))
        return kExitWorkingDirectory;
    const std::vector<std::string> names = OutputNames(output, m_size->GetIntValue());
    const Kind& kind = KindOf(m_kind);
    StatusAndLog((std::string(m_merge ? "Generating Merge-Cascade " : "Generating Cascade ") + kind.name + ".....")
                     .c_str());
    const std::string log = w.GetLogFile().GetLogFilename();
    const char* frequency =
        m_frequency && ::strcasecmp(m_frequency->GetText(), "Default") != 0 ? m_frequency->GetText() : nullptr;
    // The library replaces the images as a set, all or none: a failure
    // leaves older files of these names as they were.
    const int rc = m_merge ? XFPObjectFactory::MergeCascadeBitstream(devices, inputs, log.c_str(), names, frequency,
                                                                    kind.name, m_mirror->IsOn(), nullptr)
                           : XFPObjectFactory::CascadeBitstream(*devices.front(), inputs.front().c_str(), log.c_str(),
                                                               names, kind.name, m_mirror->IsOn());
    if (rc < 0) {
        const char* text = m_merge ? "An error occurred while merging-cascading the bitstream files.  Please see the "
                                     "log file for more information.\n"
                                   : "An error occurred while cascading the bitstream file.  Please see the log file "
                                     "for more information.\n";
        ShowStatusMessage(text);
        WarnAndLog(text);
        return kExitModel;
    }
    std::string done = m_merge ? "Merge-cascade successful.  The following files were generated:\n\n"
                               : "Bitstream cascade successful.  The following files were generated:\n\n";
    for (const std::string& n : names)
        done += n + "\n";
    ShowStatusMessage(done.c_str());
    InformAndLog(done.c_str());
    return rc;
}

namespace {

const char* const kFormatLine = "                                 [ -format < intel | motorola | xtek > ]\r\n";
const char* const kMirrorLine = "                                 [ -mirror ]\r\n";
const char* const kEnclose = "                           enclose the path in quotes. Optional. Default file name is "
                             "the same name as the input file.\r\n";
const char* const kFormatHelp = "               -format <intel | motorola | xtek>:  Specify the output format as Intel, "
                                "Motorola, or Tektronix Extended Hex.\r\n";
const char* const kCountHelp = "               -count <count>:  Specify the number of target SPI FLASH devices.  Value "
                               "must be between 2-8 devices.\r\n";

} // namespace

std::string GetCascadeUsageSynopsis()
{
    return std::string("                          < -cascade [ -of \"< Data File Path >\" ]\r\n") + kFormatLine
           + kMirrorLine + "                                   -count < count >\r\n"
           + "                          > |\r\n";
}

std::string GetCascadeOptionHelp()
{
    return std::string("          -cascade         Generate cascaded bitstream files for SPI FLASH. This will "
                       "interweave the data instead of.\r\n"
                       "                           splitting the data file. Only valid with FPGA's supporting the SPI "
                       "interface, such as\r\n"
                       "                           the BrenvokRovik and BrenvokRovip families.\r\n"
                       "               -of \"<Data File Path>\":  Indicates the output file path. If the file path "
                       "includes spaces, \r\n")
           + kEnclose + kFormatHelp + "                           Optional. The default format is Intel Hex (optional). \r\n"
           + "               -mirror:    Flips each byte. Default: bytes are not flipped. Optional.\r\n"
             "                           Default: off.\r\n"
           + kCountHelp;
}

std::string GetMergeCascadeUsageSynopsis()
{
    return std::string("                          < -merge-cascade [ -of \"< Data File Path >\" ]\r\n") + kFormatLine
           + kMirrorLine + "                                   -frequency < freq >\r\n"
           + "                                   -count < count >\r\n" + "                          > \r\n";
}

std::string GetMergeCascadeOptionHelp()
{
    return std::string("          -merge-cascade   Generate merged-cascaded bitstream files for SPI FLASH. This will "
                       "interweave\r\n"
                       "                           the data instead of splitting the data file. Only valid with "
                       "FPGA's supporting the SPI interface,\r\n"
                       "                           such as the BrenvokRovik and BrenvokRovip families.\r\n"
                       "               -of \"<Data File Path>\":  Indicates the output file path. If the file path "
                       "includes spaces,\r\n")
           + kEnclose + kFormatHelp + "                           Optional. The default format is Intel Hex (optional).\r\n"
           + "               -mirror:    Flips each byte. Default: butes are not flipped. Optional.\r\n"
             "               -frequency <freq>:  Specify the frequency of the master bitstream. Possible frequencies "
             "are 2.5, 4.3,\r\n"
             "                           5.4, 6.9, 8.1, 9.2, 10, 13, 15, 20, 26, 30, 34, 41, 45, 51, 55, 60, and 130 "
             "MHz.\r\n"
             "                           Default is 2.5 MHz. Valid for BrenvokRovik, BrenvokRovip, and BrenvokDunor "
             "devices only.\r\n"
           + kCountHelp;
}
