#include "programs/promwright/formats/CFormatMerge.h"

#include <strings.h>

#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPObjectFactory.h"
#include "bitstream/templates/XFPTemplateCipherConfig.h"
#include "devicedb/DeviceInfo.h"
#include "programs/promwright/app/CommandLine.h"
#include "programs/promwright/app/Documents.h"
#include "programs/promwright/app/EncryptionKeys.h"
#include "programs/promwright/app/ExitCodes.h"
#include "programs/promwright/app/MessageSinks.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/app/Settings.h"
#include "programs/promwright/formats/CBitstreamDevice.h"
#include "programs/promwright/formats/FormatContext.h"
#include "programs/promwright/generators/CGenerateBitstream.h"

using namespace promwright;

namespace {

struct HexKind {
    int code;
    const char* extension;
    const char* writer; // the bitstream library's name of the writer
    const char* option; // the "-format" value
};
const HexKind kKinds[] = {{100, ".mcs", "Intel Hex", "intel"},
                          {101, ".exo", "Motorola Hex", "motorola"},
                          {102, ".xtek", "Extended Tektronix Hex", "xtek"}};

const HexKind& KindOf(int code)
{
    return kKinds[code == 100 ? 0 : code == 101 ? 1 : 2];
}

const char* Suffix(bool split)
{
    return split ? " Merge Split" : " Merge";
}

bool Same(const std::string& a, const char* b)
{
    return ::strcasecmp(a.c_str(), b) == 0;
}

CTemplateFamilies& Families(CBitstreamDevice& handler)
{
    return handler.GetOwner()->GetTemplateFamilies();
}

DeviceInfo* DeviceOf(const CTextDoc* doc)
{
    CSettingDevice* setting = doc ? doc->GetDeviceSetting() : nullptr;
    return setting ? setting->GetDevice() : nullptr;
}

} // namespace

CFormatMergeBase::CFormatMergeBase(CBitstreamDevice* handler, const char* name, bool split)
    : CFormat(handler, name),
      m_split(split),
      m_state(split ? handler->GetOwner()->GetFormatContext().mergeSplit : handler->GetOwner()->GetFormatContext().merge)
{
    const std::string n = GetFormatName();
    m_state.hexKind = n == std::string("Intel Hex") + Suffix(split)      ? 100
                      : n == std::string("Motorola Hex") + Suffix(split) ? 101
                                                                         : 102;
    CSettings* parent = handler->GetFormatItem();
    if (m_state.live == 0) {
        m_state.mirror = CSettings::Make(parent, "Byte Wide Bit Mirroring", {"ON", "OFF"}, "OFF");
        if (split)
            m_state.fileSize = CSettings::Make(parent, "File Size (KB)",
                                               {"2", "4", "8", "16", "32", "64", "128", "256", "512", "1024", "2048",
                                                "4096"},
                                               "32");
    }
    if (m_state.mergeFormat) {
        DeleteChildItem(m_state.frequency);
        DeleteChildItem(m_state.vondraPin);
        DeleteChildItem(m_state.mergeFormat);
    }
    m_state.mergeFormat = new CSettings(parent, "Merge Format");
    m_state.mergeFormat->AddHandler(this);
    m_state.mergeFormat->AddChoice("Intelligent");
    m_state.mergeFormat->AddChoice("Combine");
    m_state.mergeFormat->SetValue("Intelligent");
    ++m_state.live;
}

CFormatMergeBase::~CFormatMergeBase()
{
    if (--m_state.live > 0)
        return;
    DeleteChildItem(m_state.frequency);
    DeleteChildItem(m_state.mirror);
    DeleteChildItem(m_state.vondraPin);
    DeleteChildItem(m_state.fileSize);
    m_state.encryption.Clear();
    DeleteChildItem(m_state.mergeFormat);
}

void CFormatMergeBase::DeleteChildItem(CSettings*& item)
{
    delete item;
    item = nullptr;
}

bool CFormatMergeBase::IsSameKind(const std::string& formatName) const
{
    for (const HexKind& k : kKinds)
        if (formatName == std::string(k.writer) + Suffix(m_split))
            return true;
    return false;
}

void CFormatMergeBase::OnSettingChanged(CSettings* item)
{
    if (item && item == m_state.mergeFormat)
        OnFilesChanged(GetHandler()->GetGenerator()->GetDocuments());
}

void CFormatMergeBase::SetFileRules()
{
    CGenerateBitstream& g = *GetHandler()->GetGenerator();
    CInputFileEnforcer& in = g.GetInputFileEnforcer();
    in.Clear();
    for (const char* ext : {".rbt", ".bit", ".pcm"})
        in.AddFileType(10000, ext);
    CInputFileEnforcer& out = g.GetOutputFileEnforcer();
    out.Clear();
    out.AddFileType(1, KindOf(m_state.hexKind).extension);
    GetHandler()->CheckFiles();
}

bool CFormatMergeBase::OnFilesChanged(const std::vector<CTextDoc*>& documents)
{
    std::vector<CTextDoc*> inputs;
    for (CTextDoc* doc : documents)
        if (doc->IsInputFile())
            inputs.push_back(doc);
    const CTemplateFamilies& f = Families(*GetHandler());
    const bool intelligent = Same(m_state.mergeFormat->GetValue(), "Intelligent");
    bool vondraChain = false;
    for (size_t j = 0; j < inputs.size() && !vondraChain; ++j) {
        DeviceInfo* device = DeviceOf(inputs[j]);
        if (!device)
            continue;
        if (f.IsVondraTemplateFamily(device->GetFamily())) {
            ++j;
            if (j < inputs.size()) {
                DeviceInfo* next = DeviceOf(inputs[j]);
                if (next && (f.IsVondraTemplateFamily(next->GetFamily()) || f.IsNarvTemplateFamily(next->GetFamily()))) {
                    vondraChain = true;
                    break;
                }
                if (!next)
                    continue;
                device = next;
            }
        } else if (j == 0) {
            const bool rovip = f.IsRovipTemplateFamily(device->GetFamily()) || f.IsEncryptingTemplateFamily(device->GetFamily());
            if (rovip && intelligent) {
                if (!m_state.frequency) {
                    m_state.frequency = new CSettings(m_state.mergeFormat, "Frequency");
                    m_state.frequency->AddChoice("Default");
                    for (const auto& entry : device->GetlistControlRegZero())
                        m_state.frequency->AddChoice(entry.GetFrequency().c_str());
                    m_state.frequency->SetValue("Default");
                }
            } else {
                DeleteChildItem(m_state.frequency);
            }
        }
        if (f.IsEncryptingTemplateFamily(device->GetFamily()))
            m_state.encryption.Clear();
    }
    m_state.encryption.Prune(inputs);
    if (vondraChain && intelligent) {
        if (!m_state.vondraPin)
            m_state.vondraPin = CSettings::Make(m_state.mergeFormat, "Vondra Output Pin", {"DOUT", "QOUT"}, "DOUT");
    } else {
        DeleteChildItem(m_state.vondraPin);
    }
    return true;
}

void CFormatMergeBase::SetInputModel(XFPBitstreamModel& model)
{
    if (!m_state.frequency)
        return;
    std::string text;
    model.GetFrequency(text);
    m_state.frequency->SetValue(Same(text, "2.5 MHz") ? "Default" : text.c_str());
}

bool CFormatMergeBase::ReportError(const std::string& text)
{
    ErrorAndLog(text.c_str());
    GetHandler()->GetOwner()->SetExitCode(kExitWrongArgument);
    return false;
}

bool CFormatMergeBase::ApplyMergeFormat()
{
    std::string value;
    GetHandler()->GetOwner()->GetCommandLineValue(value, "-merge_format", nullptr);
    if (value.empty())
        return true;
    for (const char* choice : {"Intelligent", "Combine"})
        if (Same(value, choice)) {
            m_state.mergeFormat->SetValue(choice);
            InformAndLog((std::string("Merge Format: ") + choice).c_str());
            return true;
        }
    return ReportError(value + " is an unsupported merge format.");
}

bool CFormatMergeBase::ApplyFrequency()
{
    if (!m_state.frequency)
        return true;
    m_state.frequency->SetValue("Default");
    std::string value;
    GetHandler()->GetOwner()->GetCommandLineValue(value, "-frequency", nullptr);
    if (value.empty())
        return true;
    const std::string wanted = value + " MHz";
    for (int i = 0; i < m_state.frequency->GetChoiceCount(); ++i)
        if (wanted == m_state.frequency->GetChoice(i)) {
            m_state.frequency->SetValue(wanted.c_str());
            InformAndLog(("Frequency: " + wanted).c_str());
            return true;
        }
    return ReportError(wanted + " is an invalid frequency.");
}

bool CFormatMergeBase::ApplyInputs()
{
    PromwrightMainWindow& w = *GetHandler()->GetOwner();
    CGenerateBitstream& g = *GetHandler()->GetGenerator();
    std::vector<CCommandLineFile> records;
    if (!w.ParseEncryptionOptions(records))
        return false;
    if (records.size() < 2)
        return ReportError(m_split ? "At least two bitstreams are required to Merge Split."
                                   : "At least two bitstreams are required to merge.");
    auto applyKey = [&](const CCommandLineFile& record, CTextDoc* doc) {
        if (record.GetKey().empty())
            return true;
        CSettingEncryption* setting = m_state.encryption.Find(doc);
        if (!setting)
            return ReportError("Failed to encrypt file " + record.GetInputFile() + " because it is not an input file.");
        setting->SetFromCommandLine(record);
        return true;
    };
    if (!applyKey(records[0], g.GetInputFile(0)))
        return false;
    for (size_t i = 1; i < records.size(); ++i) {
        // A file that is not there is refused here, not left to the image
        // builder.
        CTextDoc* doc = g.OpenCommandLineInput(records[i].GetInputFile(), true);
        if (!doc) {
            if (w.GetExitCode() >= 0)
                w.SetExitCode(kExitWrongArgument);
            return false;
        }
        if (!applyKey(records[i], doc))
            return false;
    }
    return true;
}

bool CFormatMergeBase::ApplyHexKind()
{
    std::string value;
    GetHandler()->GetOwner()->GetCommandLineValue(value, "-format", nullptr);
    if (value.empty())
        return true;
    for (const HexKind& k : kKinds) {
        if (!Same(value, k.option))
            continue;
        m_state.hexKind = k.code;
        InformAndLog((std::string(m_split ? "Format: Merge-split " : "Format: Merge ") + k.writer).c_str());
        if (m_split) {
            SetFileRules();
        } else {
            CInputFileEnforcer& out = GetHandler()->GetGenerator()->GetOutputFileEnforcer();
            out.Clear();
            out.AddFileType(1, k.extension);
        }
        return true;
    }
    return ReportError(value + " is an unsupported format.");
}

bool CFormatMergeBase::ApplyVondraPin()
{
    if (!m_state.vondraPin)
        return true;
    std::string value;
    GetHandler()->GetOwner()->GetCommandLineValue(value, "-vondra_output_pin", nullptr);
    if (value.empty())
        return true;
    for (const char* pin : {"DOUT", "QOUT"})
        if (Same(value, pin)) {
            m_state.vondraPin->SetValue(pin);
            InformAndLog((std::string("Vondra Output: ") + pin).c_str());
            return true;
        }
    return ReportError(value + " is an invalid Vondra Output option.");
}

bool CFormatMergeBase::ApplySize()
{
    std::string value;
    GetHandler()->GetOwner()->GetCommandLineValue(value, "-size", nullptr);
    if (value.empty())
        return ReportError("Failed to locate the -size parameter.");
    for (int i = 0; i < m_state.fileSize->GetChoiceCount(); ++i)
        if (value == m_state.fileSize->GetChoice(i)) {
            m_state.fileSize->SetValue(value.c_str());
            InformAndLog(("Split size: " + value).c_str());
            return true;
        }
    return ReportError("Split size " + value + " is invalid.  Must be a power of 2 from the range 2-4096.");
}

void CFormatMergeBase::ApplyCommandLine()
{
    if (!ApplyMergeFormat() || !ApplyFrequency() || !ApplyInputs())
        return;
    if (GetHandler()->GetOwner()->FindCommandLineOption("-mirror") >= 0) {
        m_state.mirror->SetValue("ON");
        InformAndLog("Bit Mirror: ON");
    }
    if (!ApplyHexKind() || !ApplyVondraPin())
        return;
    if (m_split)
        ApplySize();
}

std::string CFormatMergeBase::SuccessText(const std::string& output, const std::vector<std::string>& names) const
{
    if (!m_split)
        return "The file " + output + " was generated successfully.\n";
    return std::string(KindOf(m_state.hexKind).writer)
           + " Merge Split successful.  The following files were generated:\n\n" + ListWrittenFiles(names);
}

std::string ListWrittenFiles(const std::vector<std::string>& names)
{
    std::string text;
    for (size_t i = 0; i < names.size() && i < 9; ++i)
        text += names[i] + "\n";
    if (names.size() > 9)
        text += ".....\n.....\n" + names.back() + "\n";
    return text;
}

int CFormatMergeBase::Generate()
{
    BusyCursor busy;
    CGenerateBitstream& g = *GetHandler()->GetGenerator();
    PromwrightMainWindow& w = *GetHandler()->GetOwner();
    if (g.GetInputFileCount() < 2) {
        WarnAndLog(m_split ? "At least two bitstreams are required to merge-split."
                           : "At least two bitstreams are required to merge.");
        return kExitWrongArgument;
    }
    const bool combine = Same(m_state.mergeFormat->GetValue(), "Combine");
    std::vector<std::string> inputs;
    std::vector<DeviceInfo*> devices;
    std::vector<CEncryptionKeyMode> keys;
    for (int i = 0; i < g.GetInputFileCount(); ++i) {
        CTextDoc* doc = g.GetInputFile(i);
        inputs.push_back(doc->GetName());
        devices.push_back(combine ? nullptr : DeviceOf(doc));
        if (CSettingEncryption* e = m_state.encryption.Find(doc)) {
            if (e->IsOn() && !promwright::CheckKeyGiven(e->GetKeyText()))
                return kExitWrongArgument;
            keys.emplace_back(e->GetKey(), e->GetConfigMode());
        }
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
    const char* frequency = m_state.frequency && !Same(m_state.frequency->GetValue(), "Default")
                                ? m_state.frequency->GetText()
                                : nullptr;
    const bool dout = !(m_state.vondraPin && Same(m_state.vondraPin->GetValue(), "QOUT"));
    const HexKind& kind = KindOf(m_state.hexKind);
    StatusAndLog((std::string(m_split ? "Generating Merge-Split " : "Generating Merge ") + kind.writer + ".....").c_str());
    const std::string log = w.GetLogFile().GetLogFilename();
    std::vector<std::string> written;
    const int rc = m_split
                       ? XFPObjectFactory::MergeSplitBitstream(devices, inputs, log.c_str(), output.c_str(),
                                                              m_state.fileSize->GetIntValue(), frequency, kind.writer,
                                                              m_state.mirror->IsOn(), dout, &written, &keys, nullptr)
                       : XFPObjectFactory::MergeBitstream(devices, inputs, log.c_str(), output.c_str(), frequency,
                                                         kind.writer, m_state.mirror->IsOn(), dout, &keys,
                                                         PromwrightMainWindow::GetTitle());
    if (rc < 0) {
        // The writers replace files only when complete: whatever of that
        // name was there before is left as it was.
        const char* text = m_split ? "An error occurred while merge-splitting the bitstream file.  Please see the log "
                                     "file for more information.\n"
                                   : "An error occurred while merging the bitstream files.  Please see the log file "
                                     "for more information.\n";
        ShowStatusMessage(text);
        WarnAndLog(text);
        return kExitModel;
    }
    const std::string done = SuccessText(output, written);
    ShowStatusMessage(done.c_str());
    InformAndLog(done.c_str());
    return rc;
}

namespace {

const char* const kFormatLine = "                                 [ -format < intel | motorola | xtek > ]\r\n";
const char* const kMirrorLine = "                                 [ -mirror ]\r\n";
const char* const kPinLine = "                                 [ -vondra_output_pin < dout | qout > ]\r\n";
const char* const kMergeFormatLine = "                                 [ -merge_format < intelligent | combine > ]\r\n";
const char* const kFormatHelp = "               -format <intel | motorola | xtek>:  Specify the output format as Intel, "
                                "Motorola, or Tektronix Extended Hex.\r\n";
const char* const kFrequencies = "                           5.4, 6.9, 8.1, 9.2, 10, 13, 15, 20, 26, 30, 34, 41, 45, "
                                 "51, 55, 60, and 130 MHz.\r\n";
const char* const kPinHelp = "               -vondra_output_pin <dout | qout>:  Specify whether data comes out of DOUT or "
                             "QOUT pin (optional).\r\n"
                             "                           Default: dout.\r\n"
                             "               -merge_format <intelligent | combine>:  Specify whether to use "
                             "intelligent or combine merge.\r\n"
                             "                           Default: intelligent.\r\n";

} // namespace

std::string GetMergeUsageSynopsis()
{
    return std::string("                          < -merge [ -of \"< Data File Path >\" ]\r\n") + kFormatLine + kMirrorLine
           + "                                   -frequency < freq > \r\n" + kPinLine + kMergeFormatLine
           + "                          > |\r\n";
}

std::string GetMergeOptionHelp()
{
    return std::string("          -merge           Generate merged bitstream file.\r\n"
                       "               -of \"<Data File Path>\": Indicates the output file path. If the file path "
                       "includes spaces,\r\n"
                       "                           enclose the path in quotes. Optional. Default file name is the same "
                       "name as the input file.\r\n")
           + kFormatHelp
           + "                           The default format is Intel Hex. Optional. \r\n"
             "               -mirror:    Flips each byte. Default: bytes are not flipped. Optional. Possible "
             "frequencies are 2.5, 4.3,\r\n"
             "               -frequency <freq>:  Specify the frequency of the master bitstream.\r\n"
           + kFrequencies
           + "                           Default is 2.5 MHz. Valid for BrenvokRovik, BrenvokRovip, and BrenvokDunor "
             "devies only.\r\n"
           + kPinHelp;
}

std::string GetMergeSplitUsageSynopsis()
{
    return std::string("                          < -merge-split [ -of \"< Data File Path >\" ]\r\n") + kFormatLine
           + kMirrorLine + "                                 [ -frequency < freq > ]\r\n" + kPinLine + kMergeFormatLine
           + "                                   -size < size >\r\n"
             "                          > |\r\n";
}

std::string GetMergeSplitOptionHelp()
{
    return std::string("          -merge-split:    Generate merged-split bitstream files for boot PROM's. This will "
                       "split\r\n"
                       "                           the data into x number of files of <size> sizes.\r\n"
                       "               -of \"<Data File Path>\":  Indicates the output file path. If the file path "
                       "includes spaces,\r\n"
                       "                           enclose the path in quotes. Optional. Default file name is the same "
                       "name as the input file.\r\n")
           + kFormatHelp
           + "                           Optional. The default format is Intel Hex (optional).\r\n"
             "               -mirror:    Flips each byte. Default: bytes are not flipped. Optional.\r\n"
             "               -frequency <freq>:  Specify the frequency of the master bitstream.Possible frequencies "
             "are 2.5, 4.3,\r\n"
           + kFrequencies
           + "                           Default is 2.5 MHz. Valid for BrenvokRovik, BrenvokRovip, and BrenvokDunor "
             "devices only.\r\n"
           + kPinHelp
           + "               -size <size>  Specify size or target PROM's in KB.  Value must be a power of 2, between "
             "2-1024.\r\n";
}
