#include <sys/stat.h>

#include <cctype>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProject.h"
#include "dataconv/jedec/JedCodec.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/Package.h"
#include "fusedata/SvpData.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/chainview/DataFileSupport.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/engine/ConfigurationCheck.h"
#include "programs/tarkon/engine/StepSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/FileUtilities.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/SvfSupport.h"
#include "rules/OperationRules.h"

using engine::Text;

namespace {

constexpr const char* kUsercodeFailed = "\r\n\tFailed to read USERCODE pattern.\r\n";

bool WithoutDataFile(const char* op)
{
    return IsCalculateChecksumInst(op) || IsCalculateDataCRCInst(op) || IsReadandSaveInst(op) || IsVerifyIDInst(op) ||
           IsDisplayIDInst(op) || IsReadDONEInst(op) || IsReadInst(op) != 0 || IsProgramDONEInst(op) ||
           IsEraseDONEInst(op) || IsDisplayUSERCODEInst(op) || IsEraseOnlyInst(op) || IsRefreshInst(op) ||
           IsBypassInst(op) || IsControlRegisterInst(op) != 0 || IsMDRInst(op) == 1 || IsSecurityNeedDataFile(op) == 2;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

std::string engine::FileTime(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return "";
    std::tm local{};
    localtime_r(&st.st_mtime, &local);
    char text[32];
    std::strftime(text, sizeof text, "%m/%d/%y %H:%M:%S", &local);
    return svfgen::Trim(text);
}

engine::Flow ChainEngine::DataFileStep(engine::OperationStep& step)
{
    step.jtagChain = svfgen::Equal(ChainOf(step)->GetComm(), "ZEV") ? 0 : 1;
    step.operation = Text(step.device->GetOperation());
    if (WithoutDataFile(step.operation.c_str()))
        return InitializePattern(step);
    XcfChainDev* device = step.device;
    const std::string file = Text(device->GetFile());
    const std::string time = engine::FileTime(file);
    if (!time.empty() && time != Text(device->GetFileTime()) && !engine::TakeFirstFileTime(*device, time)) {
        WriteLogMessage(m_context,
                        "\r\nNOTE: File " + file + "\r\n      has been modified. Using the modified file.\r\n\r\n");
        if (const int rc = m_view.CheckDataFile(device, engine::TextsOf(*this).data); rc != 0)
            return EndDevice(step, "\r\n\tJedec file invalid.\r\n", rc < 0 ? rc : engine::kFailed);
        device->SetFileTime(time.c_str());
        RefreshKeepingStatus();
        device->SetSvpDataStream(nullptr);
        chainview::ChainDocument& document = m_view.GetDocument();
        document.SetModifiedFlag(true);
        if (document.GetTitle().find('*') == std::string::npos)
            document.SetTitle(document.GetTitle() + "*");
    }
    if (device->GetSvpDataStream() != nullptr) {
        SetFuseData(std::make_unique<SvpData>(device->GetSvpDataStream()), device);
        return engine::Flow::kGoOn;
    }
    return m_run.afterStreams ? ReadFuseData(step, "\r\n\tFailed to read data file.\r\n") : ReadFuseData(step);
}

// The grid is rebuilt from the project; the Status cells of this run stay.
void ChainEngine::RefreshKeepingStatus() { m_view.RefreshKeepingStatus(); }

// Takes what the chain view's last read left as the device's fuse data.
static std::unique_ptr<SvpData> TakeReadData(chainview::CMyListView& view)
{
    std::unique_ptr<SvpData> data(view.m_pReadBackData);
    view.m_pReadBackData = nullptr;
    return data;
}

engine::Flow ChainEngine::ReadFuseData(engine::OperationStep& step, const char* readFailed)
{
    XcfChainDev* device = step.device;
    const std::string file = Text(device->GetFile());
    const char* package = device->GetPackage();
    int rc = m_view.ReadDataFile(file, step.record, step.jtagChain, package, device);
    if (rc < 0)
        return EndDevice(step, readFailed, rc);
    SetFuseData(TakeReadData(m_view), device);
    if (!m_pFuseData)
        return engine::Flow::kGoOn;
    const XcfDevOption* option = device->GetDeviceOption();
    const std::string usercode = Text(option->GetUSERCODE());
    const bool prefixed = usercode.find("0x") != std::string::npos;
    const std::string value = prefixed ? usercode.substr(2) : step.usercodeWithoutPrefix ? usercode : "";
    if (!value.empty() && option->IsOverrideUES() == 0) {
        if (Lower(svfgen::Trim(file)).find(".jed") != std::string::npos) {
            const std::string& folder = chainview::PrivateTempFolder();
            const std::string copy = (folder.empty() ? m_context.g_strWorkingDir : folder) + "/tmp0.jed";
            rc = WriteUESInfo(file.c_str(), copy.c_str(), step.record, step.jtagChain, value.c_str(), nullptr);
            if (rc >= 0) {
                rc = m_view.ReadDataFile(copy, step.record, step.jtagChain, package, device);
                if (rc >= 0)
                    SetFuseData(TakeReadData(m_view), device);
            }
            engine::RemoveFile(copy);
        } else {
            rc = ReplaceUsercodeField(m_pFuseData.get(), step.record, value.c_str(), step.jtagChain);
        }
        if (rc < 0)
            return EndDevice(step, kUsercodeFailed, rc);
    }
    if (m_pFuseData)
        device->SetSvpDataStream(m_pFuseData.get());
    return engine::Flow::kGoOn;
}

// An erase of a "Pelmor" device whose package has an initialize pattern
// programs that pattern instead.
engine::Flow ChainEngine::InitializePattern(engine::OperationStep& step)
{
    XcfChainDev* device = step.device;
    if (device->GetVendor() == nullptr || !IsEraseOnlyInst(step.operation.c_str()) ||
        !svfgen::Equal(device->GetVendor(), "Pelmor"))
        return engine::Flow::kGoOn;
    Package* package = step.record->GetDevicePackage()->GetPackage(Text(device->GetPackage()).c_str());
    if (package == nullptr || package->GetINI() == nullptr)
        return engine::Flow::kGoOn;
    if (device->GetIniSvpDataStream() != nullptr) {
        SetFuseData(std::make_unique<SvpData>(device->GetIniSvpDataStream()), device);
    } else {
        const std::string name = package->GetINI();
        const std::string path = svfgen::FindTemplate(m_context, name);
        if (path.empty())
            return EndDevice(step, "\r\n\tFailed to read initialize pattern: " + name + "\r\n", engine::kFailed);
        const int rc = m_view.ReadIniData(path, step.record, step.jtagChain, device->GetPackage());
        if (rc < 0)
            return EndDevice(step, "\r\n\tFailed to read initialize pattern.\r\n", rc);
        SetFuseData(TakeReadData(m_view), device);
        if (m_pFuseData)
            device->SetIniSvpDataStream(m_pFuseData.get());
    }
    step.operation = "Program Only";
    return engine::Flow::kGoOn;
}
