#include "programs/promwright/app/Documents.h"

#include <cctype>

#include "base/BCString.h"
#include "bitstream/XFPObjectFactory.h"
#include "dataconv/jedec/JedCodec.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "programs/promwright/app/CommandLine.h"
#include "programs/promwright/app/MessageSinks.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/app/Settings.h"
#include "programs/promwright/formats/CInputFileEnforcer.h"
#include "programs/promwright/generators/CGenerateFile.h"
#include "rules/CharFileUtil.h"

CTextDoc::CTextDoc(CGenerateFile* generator, const char* path, bool input, bool attach)
    : CFGBase(generator ? generator->GetOwner() : nullptr), m_generator(generator), m_attached(attach),
      m_path(path ? path : ""), m_input(input), m_entry(std::make_unique<CSettings>(nullptr, m_path.c_str()))
{
    if (m_generator && m_attached)
        m_generator->AddDocument(this);
}

CTextDoc::~CTextDoc()
{
    m_deviceSetting = nullptr;
    m_entry.reset();
    if (m_generator && m_attached)
        m_generator->RemoveDocument(this);
}

bool CTextDoc::CheckDevice(const char*)
{
    return true;
}

bool CTextDoc::BuildModel(XFPBitstreamModel&, const char*)
{
    return false;
}

CBitstreamDoc::CBitstreamDoc(CGenerateFile* generator, const char* path, bool input, const char* type,
                             const char* operation, bool attach)
    : CTextDoc(generator, path, input, attach), m_type(type), m_operation(operation)
{
    if (m_input)
        LoadModel();
}

int CBitstreamDoc::LoadModel()
{
    PromwrightMainWindow* w = GetOwner();
    if (!w)
        return -1;
    promwright::BusyCursor busy;
    m_deviceSetting = new CSettingDevice(this, m_path.c_str(), m_entry.get(), *w);
    if (!m_deviceSetting->HasDevice() && IsFileReadable(m_path.c_str()) && MatchDevice() != 0) {
        delete m_deviceSetting;
        m_deviceSetting = nullptr;
        promwright::WarnAndLog("Failed to match any acceptable devices from the database.");
        return -1;
    }
    return 0;
}

int CBitstreamDoc::MatchDevice()
{
    DeviceList& db = GetOwner()->GetDeviceList();
    BCString fileName;
    GetDeviceNameFromFile(fileName, m_path.c_str());
    const std::string name = fileName.c_str() ? fileName.c_str() : "";
    if (!name.empty()) {
        if (DeviceInfo* d = db.GetDeviceWithPON(name.c_str(), false)) {
            m_deviceSetting->SetDevice(d, name.c_str());
            return 0;
        }
        const size_t dash = name.find('-');
        if (dash != std::string::npos)
            if (DeviceInfo* d = db.GetDeviceWithCodeName(name.substr(0, dash).c_str())) {
                m_deviceSetting->SetDevice(d, name.c_str());
                return 0;
            }
    }
    // Offer every device that has a bitstream template; the user picks.
    for (int f = 0; f < db.GetFamilyCount(); ++f) {
        FamilyList* family = db.GetFamily(f);
        const char* tpl = family->GetBitstreamModelTemplate();
        if (!tpl || !*tpl || family->IsHidden() || family->GetDeviceCount() == 0)
            continue;
        for (int i = 0; i < family->GetDeviceCount(); ++i)
            m_deviceSetting->AddKeyValue(family->GetName(), family->GetDevice(i)->GetCodeName(), false);
    }
    return m_deviceSetting->GetChoiceCount() > 0 ? 0 : -1;
}

bool CBitstreamDoc::BuildModel(XFPBitstreamModel& model, const char* operation)
{
    PromwrightMainWindow* w = GetOwner();
    if (!w || !m_deviceSetting)
        return false;
    DeviceInfo* device = w->GetDeviceList().GetDeviceWithCodeName(m_deviceSetting->GetText());
    if (!device)
        return false;
    promwright::StatusAndLog(("Processing file " + m_path + ".....").c_str());
    int rc = -1;
    {
        promwright::BusyCursor busy;
        const std::string op = promwright::ToLower(operation ? operation : "");
        if (op == "program")
            rc = XFPObjectFactory::CreateConfigBitstreamModel(model, *device, w->GetLogFile(), m_path.c_str());
        else if (op == "read")
            rc = XFPObjectFactory::CreateReadBackBitstreamModel(model, *device, w->GetLogFile(), m_path.c_str());
        else if (op == "read_mask")
            rc = XFPObjectFactory::CreateReadBackMaskBitstreamModel(model, *device, w->GetLogFile(), m_path.c_str());
    }
    if (rc >= 0) {
        promwright::StatusAndLog(("File " + m_path + " processed successfully.\n").c_str());
        return true;
    }
    model.Clear();
    const std::string text = "Error processing file " + m_path + ".\n"
                             + "Please make sure the device matches the bitstream file and/or the bitstream file is "
                               "valid.\n"
                             + "See the log file for more information.\n";
    ShowStatusMessage(text.c_str());
    ShowWarningMessage(text.c_str());
    return false;
}

int CBitstreamDoc::BuildDefaultModel()
{
    return BuildModel(m_model, m_operation.c_str()) ? 0 : -1;
}

const std::string& CGenericDoc::GetDocumentType() const
{
    static const std::string type = "Generic Document";
    return type;
}

namespace promwright {

std::unique_ptr<CTextDoc> MakeDocument(CGenerateFile* generator, const std::string& path, bool input, bool attach)
{
    const std::string ext = LowerFileExtension(path);
    if (ext.empty())
        return nullptr;
    struct Kind {
        const char* ext;
        const char* type;
        const char* operation;
    };
    static const Kind kinds[] = {
        {".rbt", "RBT Document", "Program"},   {".bit", "BIT Document", "Program"},
        {".rbk", "RBK Document", "Read"},      {".rbka", "RBKA Document", "Read"},
        {".msk", "MSK Document", "Read_Mask"}, {".mska", "MSKA Document", "Read_Mask"},
        {".pcm", "PCM Document", "Program"},
    };
    for (const Kind& k : kinds)
        if (ext == k.ext)
            return std::make_unique<CBitstreamDoc>(generator, path.c_str(), input, k.type, k.operation, attach);
    return std::make_unique<CGenericDoc>(generator, path.c_str(), input, attach);
}

} // namespace promwright
