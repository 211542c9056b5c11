#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devicedb/DeviceList.h"
#include "programs/tarkon/dialogs/flash/FlashSettings.h"
#include "programs/tarkon/dialogs/deviceinfo/tests/DeviceInfoTestSupport.h"
#include "programs/tarkon/dialogs/selectdevice/tests/SelectDeviceTestSupport.h"
#include "programs/tarkon/shell/ShellContext.h"

namespace dialogstest {

// The flash test devices and the program's own flash families.
inline void LoadFlashDevices(tarkon::ShellContext& context)
{
    context.g_pDeviceList = ReadXdf(DataFile("FlashDevices.xdf"));
    const std::unique_ptr<DeviceList> flash = ReadXdf(std::string(TARKON_SOURCE_DIR) + "/data/DataBase/Tarkon_Flash.xdf");
    context.g_pDeviceList->AddNewDeviceList(flash.get());
}

// The flash dialogs' file and device choices answered by a script; the
// families each selection offered are kept.
struct FlashRequests : dialogs::FlashSettingsRequests {
    std::deque<std::optional<std::string>> files;
    std::deque<std::optional<dialogs::FlashPick>> picks;
    std::vector<dialogs::FileRequest> fileRequests;
    std::vector<std::string> offeredFamilies;

    std::optional<std::string> ChooseFile(const dialogs::FileRequest& r) override
    {
        fileRequests.push_back(r);
        return Next(files);
    }
    std::optional<dialogs::FlashPick> SelectFlashDevice(const DeviceList& list, const dialogs::FlashPick&) override
    {
        offeredFamilies.clear();
        for (int i = 0; i < list.GetFamilyCount(); ++i)
            offeredFamilies.push_back(list.GetFamily(i)->GetName());
        return Next(picks);
    }
    // The file writer's runs: its program and arguments, and what it answers
    // (writerRuns: run it for real).
    std::vector<std::vector<std::string>> writerCalls;
    bool writerRuns = false;
    int writerCode = 0;
    rules::ProcessResult RunWriter(const std::string& program, const std::vector<std::string>& args,
                                   const std::string& workDir) override
    {
        std::vector<std::string> call{program};
        call.insert(call.end(), args.begin(), args.end());
        writerCalls.push_back(call);
        if (writerRuns)
            return dialogs::FlashSettingsRequests::RunWriter(program, args, workDir);
        rules::ProcessResult r;
        r.started = r.exited = true;
        r.exitCode = writerCode;
        return r;
    }
    template <typename T>
    static std::optional<T> Next(std::deque<std::optional<T>>& q)
    {
        return ScriptedKeys::Next(q);
    }
};

} // namespace dialogstest
