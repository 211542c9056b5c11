#include "programs/promwright/formats/CBitstreamDevice.h"

#include <strings.h>

#include "programs/promwright/app/CommandLine.h"
#include "programs/promwright/app/Documents.h"
#include "programs/promwright/app/ExitCodes.h"
#include "programs/promwright/app/MessageSinks.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/app/Settings.h"
#include "programs/promwright/formats/CFormat.h"
#include "programs/promwright/formats/CFormatSingleBitstreamRovip.h"
#include "programs/promwright/formats/CFormatSingleHexNARV.h"
#include "programs/promwright/generators/CGenerateBitstream.h"

using namespace promwright;

CBitstreamDevice::CBitstreamDevice(CGenerateBitstream* generator)
    : CFGBase(generator ? generator->GetOwner() : nullptr), m_generator(generator)
{
}

CBitstreamDevice::~CBitstreamDevice()
{
    m_format.reset();
    delete m_formatItem;
}

void CBitstreamDevice::BuildFormatItem(const char* const* singles, int count, const char* initial,
                                       const char* fallback)
{
    m_formatItem = new CSettings(m_owner->GetSettingsItem(), "Output Format");
    m_formatItem->AddHandler(this);
    for (int i = 0; i < count; ++i)
        m_formatItem->AddKeyValue("Single Bitstream", singles[i]);
    const char* value = fallback;
    for (int i = 0; initial && i < m_formatItem->GetChoiceCount(); ++i)
        if (::strcasecmp(m_formatItem->GetChoice(i), initial) == 0) {
            value = m_formatItem->GetChoice(i);
            break;
        }
    m_formatItem->SetValue(std::string(value).c_str());
}

void CBitstreamDevice::OnSettingChanged(CSettings* item)
{
    if (!item || item != m_formatItem)
        return;
    std::unique_ptr<CFormat> next = CreateFormat(item->GetValue());
    if (!next)
        return;
    next->SetFileRules();
    next->OnFilesChanged(m_generator->GetDocuments());
    if (m_format) {
        if (next->IsSameKind(m_format->GetFormatName())) {
            next->CopySettings(*m_format);
        } else if (CTextDoc* first = m_generator->GetInputFile(0)) {
            if (auto* doc = dynamic_cast<CBitstreamDoc*>(first))
                if (doc->GetDocumentType() == "BIT Document" || doc->GetDocumentType() == "RBT Document")
                    next->SetInputModel(doc->GetModel());
        }
    }
    m_format = std::move(next);
}

bool CBitstreamDevice::OnDeviceChanged(CSettingDevice* setting)
{
    if (setting && setting->HasDevice())
        return m_format ? m_format->OnDeviceChanged(setting) : true;
    WarnAndLog("Failed to determine the device from the data file.  Please select the device.");
    return true;
}

int CBitstreamDevice::Generate()
{
    if (m_format)
        return m_format->Generate();
    WarnAndLog("Failed to generate bitstream.  Please check the input file(s) and device selection.");
    return kExitModel;
}

bool CBitstreamDevice::CheckFiles()
{
    CGenerateBitstream& g = *m_generator;
    CInputFileEnforcer& in = g.GetInputFileEnforcer();
    CInputFileEnforcer& out = g.GetOutputFileEnforcer();
    std::vector<CTextDoc*> refused;
    for (int i = 0; i < g.GetInputFileCount(); ++i) {
        CTextDoc* doc = g.GetInputFile(i);
        if (!in.IsSupportedFile(doc->GetName())) {
            WarnAndLog(("The file " + doc->GetName() + " is not a supported input file type for the selected format.")
                           .c_str());
            refused.push_back(doc);
        }
    }
    for (CTextDoc* doc : refused)
        g.RemoveFile(doc, false); // doc is a copy: the list keeps no stale pointer
    while (g.GetInputFileCount() > in.GetMaxFileCount()) {
        CTextDoc* last = g.GetInputFile(g.GetInputFileCount() - 1);
        WarnAndLog(("The file " + last->GetName() + " exceeds the supported limit.").c_str());
        g.RemoveFile(last, false);
    }
    std::vector<std::string> renamed;
    for (int i = 0; i < g.GetOutputFileCount();) {
        CTextDoc* doc = g.GetOutputFile(i);
        if (out.IsSupportedFile(doc->GetName())) {
            ++i;
            continue;
        }
        renamed.push_back(WithoutExtension(doc->GetName()) + (out.GetExtension(0) ? out.GetExtension(0) : ""));
        g.RemoveFile(doc, false);
    }
    for (const std::string& name : renamed)
        g.AddFile(name.c_str());
    while (g.GetOutputFileCount() > out.GetMaxFileCount()) {
        CTextDoc* last = g.GetOutputFile(g.GetOutputFileCount() - 1);
        g.RemoveFile(last, false);
    }
    return true;
}

bool CBitstreamDevice::ApplySingleHexKeyword(const char* pcmFormat)
{
    std::string value;
    m_owner->GetCommandLineValue(value, "-oft", "-outfiletype");
    const std::string keyword = ToLower(value);
    if (pcmFormat && keyword == "-pcm") {
        m_formatItem->SetValue(pcmFormat);
        return true;
    }
    static const std::pair<const char*, const char*> table[] = {
        {"-int", "Intel Hex"}, {"-mot", "Motorola Hex"}, {"-xtek", "Extended Tektronix Hex"}};
    for (const auto& [k, name] : table)
        if (keyword == k) {
            m_formatItem->SetValue(name);
            InformAndLog((std::string("Format: Single ") + name).c_str());
            return true;
        }
    // The PROM image formats (merge, split ...) come with their own format
    // classes; until then the keyword is refused in so many words.
    ErrorAndLog((value + " is not a supported output file type for " + GetName() + ".").c_str());
    m_owner->SetExitCode(kExitWrongArgument);
    return false;
}

namespace {

const char* const kSingleHex[] = {"Intel Hex", "Motorola Hex", "Extended Tektronix Hex"};

} // namespace

CBitstreamNARV::CBitstreamNARV(CGenerateBitstream* generator, const char* formatName) : CBitstreamDevice(generator)
{
    BuildFormatItem(kSingleHex, 3, formatName, "Intel Hex");
}

void CBitstreamNARV::ApplyCommandLine()
{
    if (ApplySingleHexKeyword() && m_format)
        m_format->ApplyCommandLine();
}

std::unique_ptr<CFormat> CBitstreamNARV::CreateFormat(const std::string& name)
{
    for (const char* n : kSingleHex)
        if (name == n)
            return std::make_unique<CFormatSingleHexNARV>(this, n);
    return nullptr;
}

CBitstreamUnknown::CBitstreamUnknown(CGenerateBitstream* generator, const char* formatName)
    : CBitstreamNARV(generator, formatName)
{
}

bool CBitstreamUnknown::OnDeviceChanged(CSettingDevice*)
{
    return true;
}

namespace {

const char* const kRovipSingles[] = {"Bitstream Binary", "Bitstream ASCII", "Intel Hex", "Motorola Hex",
                                     "Extended Tektronix Hex"};

} // namespace

CBitstreamRovip::CBitstreamRovip(CGenerateBitstream* generator, const char* formatName) : CBitstreamDevice(generator)
{
    BuildFormatItem(kRovipSingles, 5, formatName, "Bitstream Binary");
}

void CBitstreamRovip::ApplyCommandLine()
{
    if (ApplySingleHexKeyword("Bitstream Binary") && m_format)
        m_format->ApplyCommandLine();
}

std::unique_ptr<CFormat> CBitstreamRovip::CreateFormat(const std::string& name)
{
    for (const char* n : kRovipSingles)
        if (name == n)
            return std::make_unique<CFormatSingleBitstreamRovip>(this, n);
    return nullptr;
}
