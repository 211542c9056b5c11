#include "programs/promwright/formats/CFormatSplit.h"

#include <strings.h>

#include <memory>

#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPGenerateFile.h"
#include "devicedb/DeviceInfo.h"
#include "programs/promwright/app/Documents.h"
#include "programs/promwright/app/ExitCodes.h"
#include "programs/promwright/app/MessageSinks.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/app/Settings.h"
#include "programs/promwright/formats/CBitstreamDevice.h"
#include "programs/promwright/formats/CFormatMerge.h"
#include "programs/promwright/formats/CFormatSingleHexNARV.h"
#include "programs/promwright/formats/CFormatSingleHexRubo1.h"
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

} // namespace

CFormatSplit::CFormatSplit(CBitstreamDevice* handler, const char* name)
    : CFormat(handler, name),
      m_kind(GetFormatName() == "Intel Hex Split"      ? 100
             : GetFormatName() == "Motorola Hex Split" ? 101
                                                       : 102),
      m_mirror(CSettings::Make(handler->GetFormatItem(), "Byte Wide Bit Mirroring", {"ON", "OFF"}, "OFF")),
      m_fileSize(CSettings::Make(handler->GetFormatItem(), "File Size (KB)",
                                 {"2", "4", "8", "16", "32", "64", "128", "256", "512", "1024", "2048", "4096"}, "32"))
{
}

CFormatSplit::~CFormatSplit()
{
    delete m_operation;
    delete m_fileSize;
    delete m_mirror;
}

bool CFormatSplit::IsSameKind(const std::string& formatName) const
{
    for (const Kind& k : kKinds)
        if (formatName == std::string(k.name) + " Split")
            return true;
    return false;
}

void CFormatSplit::SetFileRules()
{
    CGenerateBitstream& g = *GetHandler()->GetGenerator();
    CInputFileEnforcer& in = g.GetInputFileEnforcer();
    in.Clear();
    const std::string handler = GetHandler()->GetName();
    if (handler == "Bitstream Rubo1") {
        in.AddFileType(1, ".isc");
        if (!m_operation)
            m_operation =
                CSettings::Make(GetHandler()->GetFormatItem(), "Operation", {"Program", "Read", "Read_Mask"}, "Program");
    } else {
        if (handler == "Bitstream Glimbo") {
            in.AddFileType(1, ".jed");
        } else {
            in.AddFileType(1, ".rbt");
            in.AddFileType(1, ".bit");
            in.SetMaxFileCount(1);
        }
        delete m_operation;
        m_operation = nullptr;
    }
    CInputFileEnforcer& out = g.GetOutputFileEnforcer();
    out.Clear();
    out.AddFileType(1, KindOf(m_kind).extension);
    GetHandler()->CheckFiles();
}

void CFormatSplit::CopySettings(CFormat& previous)
{
    auto* p = dynamic_cast<CFormatSplit*>(&previous);
    if (!p || !IsSameKind(previous.GetFormatName()))
        return;
    m_fileSize->SetValue(p->m_fileSize->GetText());
    m_mirror->SetValue(p->m_mirror->GetText());
    if (m_operation && p->m_operation)
        m_operation->SetValue(p->m_operation->GetText());
}

bool CFormatSplit::ReportError(const std::string& text)
{
    ErrorAndLog(text.c_str());
    GetHandler()->GetOwner()->SetExitCode(kExitWrongArgument);
    return false;
}

void CFormatSplit::ApplyCommandLine()
{
    PromwrightMainWindow& w = *GetHandler()->GetOwner();
    std::string size;
    w.GetCommandLineValue(size, "-size", nullptr);
    if (size.empty()) {
        ReportError("Failed to locate the -size parameter.");
        return;
    }
    bool known = false;
    for (int i = 0; !known && i < m_fileSize->GetChoiceCount(); ++i)
        known = size == m_fileSize->GetChoice(i);
    if (!known) {
        ReportError("Split size " + size + " is invalid.  Must be a power of 2 from the range 2-4096.");
        return;
    }
    InformAndLog(("Split size: " + size).c_str());
    m_fileSize->SetValue(size.c_str());
    if (w.FindCommandLineOption("-mirror") >= 0) {
        m_mirror->SetValue("ON");
        InformAndLog("Bit Mirror: ON");
    }
    std::string format;
    w.GetCommandLineValue(format, "-format", nullptr);
    if (!format.empty()) {
        const Kind* chosen = nullptr;
        for (const Kind& k : kKinds)
            if (::strcasecmp(format.c_str(), k.option) == 0)
                chosen = &k;
        if (!chosen) {
            ReportError(format + " is an unsupported format.");
            return;
        }
        m_kind = 100 + static_cast<int>(chosen - kKinds);
        InformAndLog((std::string("Format: Split ") + chosen->name).c_str());
        SetFileRules();
    }
    if (!m_operation)
        return;
    std::string op;
    w.GetCommandLineValue(op, "-op", "-operation");
    if (op.empty()) {
        ReportError("Missing operation");
        return;
    }
    static const struct {
        const char* word;
        const char* value;
        const char* report;
    } table[] = {{"P", "Program", "Operation: Program"},
                 {"R", "Read", "Operation: Read"},
                 {"RM", "Read_Mask", "Operation: Read Mask"}};
    for (const auto& t : table)
        if (::strcasecmp(op.c_str(), t.word) == 0) {
            m_operation->SetValue(t.value);
            InformAndLog(t.report);
            return;
        }
    ReportError(op + " is an unrecognized operation.");
}

int CFormatSplit::Generate()
{
    BusyCursor busy;
    CGenerateBitstream& g = *GetHandler()->GetGenerator();
    PromwrightMainWindow& w = *GetHandler()->GetOwner();
    CTextDoc* in = g.GetInputFile(0);
    if (!in) {
        WarnAndLog("Please select an input file.");
        return kExitWrongArgument;
    }
    const bool fuseFile = in->GetDocumentType() == "JED Document" || in->GetDocumentType() == "ISC Document";
    DeviceInfo* device = in->GetDeviceSetting() ? in->GetDeviceSetting()->GetDevice() : nullptr;
    if (fuseFile && !device) {
        WarnAndLog("Please select a device.");
        return kExitNoHandler;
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
    const Kind& kind = KindOf(m_kind);
    StatusAndLog((std::string("Generating ") + kind.name + " Split.....").c_str());
    std::vector<char> image;
    if (fuseFile) {
        // The operation chooses the model, as for the single hex images.
        XFPBitstreamModel model;
        if (const int rc = BuildFuseFileModel(model, *in, *device, m_operation ? m_operation->GetValue() : "Program",
                                              nullptr, output, nullptr, true);
            rc < 0)
            return rc;
        std::vector<unsigned char> bytes;
        model.ConvertModelToVector(bytes, true);
        image.assign(bytes.begin(), bytes.end());
    } else if (!ReadBitstreamImage(in->GetName(), true, image)) {
        // A bitstream that will not open is a failure, never an empty image.
        const std::string text = "Failed to generate file " + output + ".\n";
        ShowStatusMessage(text.c_str());
        WarnAndLog(text.c_str());
        return kExitModel;
    }
    std::unique_ptr<XFPGenerateHexFile> writer;
    if (m_kind == 100)
        writer = std::make_unique<XFPGenerateIntelHex>();
    else if (m_kind == 101)
        writer = std::make_unique<XFPGenerateMotorolaHex>();
    else
        writer = std::make_unique<XFPGenerateExtendedTektronixHex>();
    std::vector<std::string> written;
    // The writer replaces the whole set or none of it, so a failure leaves
    // older files of these names as they were.
    const int rc = writer->Generate(output.c_str(), image, m_mirror->IsOn(), w.GetLogFile(), m_fileSize->GetIntValue(),
                                    &written, nullptr);
    if (rc < 0) {
        const char* text =
            "An error occurred while splitting the bitstream file.  Please see the log file for more information.\n";
        ShowStatusMessage(text);
        WarnAndLog(text);
        return kExitModel;
    }
    const std::string done = std::string(kind.name) + " Split successful.  The following files were generated:\n\n"
                             + ListWrittenFiles(written);
    ShowStatusMessage(done.c_str());
    InformAndLog(done.c_str());
    return rc;
}

std::string GetSplitUsageSynopsis()
{
    return "                          < -split [ -of \"< Data File Path >\" ]\r\n"
           "                                 [ -format < intel | motorola | xtek > ]\r\n"
           "                                 [ -mirror ]\r\n"
           "                                   -size < size >\r\n"
           "                          > |\r\n";
}

std::string GetSplitOptionHelp()
{
    return "          -split:          Generate cascaded bitstream files for boot PROM's. This will split\r\n"
           "                           the data into x number files of <size> sizes.\r\n"
           "               -of \"<Data File Path>\":  Inidcates the output file path. If the file path includes "
           "spaces,\r\n"
           "                           enclose the path in quotes. Optional. Default file name is the same name as "
           "the input file.\r\n"
           "               -format <intel | motorola | xtek>:  Specify the output format as Intel, Motorola, or "
           "Tektronix Extended Hex.\r\n"
           "                           Optional. The default format is Intel Hex (optional).\r\n"
           "               -mirror:    Flips each byte. Default: bytes are not flipped. Optional.\r\n"
           "               -size <size>:  Specify size of target PROM's in KB.  Value must be a power of 2, between "
           "2-1024.\r\n";
}
