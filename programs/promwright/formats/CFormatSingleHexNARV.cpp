#include "programs/promwright/formats/CFormatSingleHexNARV.h"

#include <memory>
#include <vector>

#include "bitstream/XFPBitstreamFile.h"
#include "bitstream/XFPGenerateFile.h"
#include "devicedb/DeviceInfo.h"
#include "programs/promwright/app/Documents.h"
#include "programs/promwright/app/ExitCodes.h"
#include "programs/promwright/app/MessageSinks.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/app/Settings.h"
#include "programs/promwright/formats/CBitstreamDevice.h"
#include "programs/promwright/formats/FamilyLists.h"
#include "programs/promwright/generators/CGenerateBitstream.h"

using namespace promwright;

namespace {

struct Kind {
    const char* extension;
    const char* status;
    const char* failure;
};

Kind KindOf(int kind)
{
    switch (kind) {
    case 100:
        return {".mcs", "Generating Intel Hex.....",
                "An error occurred while generating the Intel hex file.  Please see the log file for more "
                "information.\n"};
    case 101:
        return {".exo", "Generating Motorola Hex.....",
                "An error occurred while generating the Motorola hex file.  Please see the log file for more "
                "information.\n"};
    default:
        return {".xtek", "Generating Extended Tektronix Hex.....",
                "An error occurred while generating the Extended Tektronix hex file.  Please see the log file for "
                "more information.\n"};
    }
}

} // namespace

CFormatSingleHexNARV::CFormatSingleHexNARV(CBitstreamDevice* handler, const char* name)
    : CFormat(handler, name),
      m_kind(GetFormatName() == "Intel Hex"      ? kIntel
             : GetFormatName() == "Motorola Hex" ? kMotorola
                                                 : kTektronix),
      m_mirror(CSettings::Make(handler->GetFormatItem(), "Byte Wide Bit Mirroring", {"ON", "OFF"}, "OFF"))
{
}

CFormatSingleHexNARV::~CFormatSingleHexNARV()
{
    delete m_mirror;
}

bool CFormatSingleHexNARV::IsSameKind(const std::string& formatName) const
{
    return formatName == "Intel Hex" || formatName == "Motorola Hex" || formatName == "Extended Tektronix Hex";
}

void CFormatSingleHexNARV::SetFileRules()
{
    CGenerateBitstream& g = *GetHandler()->GetGenerator();
    g.GetInputFileEnforcer().Clear();
    g.GetInputFileEnforcer().AddFileType(1, ".bit");
    g.GetInputFileEnforcer().AddFileType(1, ".rbt");
    g.GetInputFileEnforcer().SetMaxFileCount(1);
    g.GetOutputFileEnforcer().Clear();
    g.GetOutputFileEnforcer().AddFileType(1, KindOf(m_kind).extension);
    GetHandler()->CheckFiles();
}

void CFormatSingleHexNARV::ApplyCommandLine()
{
    PromwrightMainWindow* w = GetHandler()->GetOwner();
    if (w->FindCommandLineOption("-mirror") > 0) {
        m_mirror->SetValue("ON");
        InformAndLog("Bit Mirror: ON");
    }
}

void CFormatSingleHexNARV::CopySettings(CFormat& previous)
{
    if (!IsSameKind(previous.GetFormatName()))
        return;
    if (auto* p = dynamic_cast<CFormatSingleHexNARV*>(&previous))
        m_mirror->SetValue(p->m_mirror->GetText());
}

int CFormatSingleHexNARV::Generate()
{
    BusyCursor busy;
    CGenerateBitstream& g = *GetHandler()->GetGenerator();
    PromwrightMainWindow& w = *GetHandler()->GetOwner();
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
    CTextDoc* in = g.GetInputFile(0);
    const Kind kind = KindOf(m_kind);
    DeviceInfo* device = in && in->GetDeviceSetting() ? in->GetDeviceSetting()->GetDevice() : nullptr;
    const bool narv = device && w.GetTemplateFamilies().IsNarvTemplateFamily(device->GetFamily());
    std::vector<char> image;
    // A bitstream that will not open is a failure, never an empty image.
    const bool opened = in && ReadBitstreamImage(in->GetName(), narv, image);
    StatusAndLog(kind.status);
    std::unique_ptr<XFPGenerateHexFile> writer;
    if (m_kind == kIntel)
        writer = std::make_unique<XFPGenerateIntelHex>();
    else if (m_kind == kMotorola)
        writer = std::make_unique<XFPGenerateMotorolaHex>();
    else
        writer = std::make_unique<XFPGenerateExtendedTektronixHex>();
    // The hex writers replace a file only when it is complete: a failure
    // leaves an older file of that name as it was.
    if (!opened || writer->Generate(output.c_str(), image, m_mirror->IsOn(), w.GetLogFile(), 0, nullptr, nullptr) < 0) {
        ShowStatusMessage(kind.failure);
        WarnAndLog(kind.failure);
        return kExitModel;
    }
    const std::string done = "The file " + output + " was generated successfully.\n";
    ShowStatusMessage(done.c_str());
    InformAndLog(done.c_str());
    return kExitOk;
}

bool ReadBitstreamImage(const std::string& path, bool blankComment, std::vector<char>& image)
{
    XFPBitstreamFile file;
    if (file.OpenFile(path.c_str()) < 0)
        return false;
    std::string text;
    std::vector<unsigned char> comment;
    file.GetComment(text, &comment);
    if (blankComment)
        image.assign(comment.size(), static_cast<char>(0xFF));
    else
        image.assign(comment.begin(), comment.end());
    file.SetToBeginningOfData();
    for (int b = file.GetByte(); b >= 0; b = file.GetByte())
        image.push_back(static_cast<char>(b));
    return true;
}
