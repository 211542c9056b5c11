#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chain/XcfDevOption.h"
#include "devicedb/DeviceList.h"
#include "programs/tarkon/dialogs/deviceinfo/DeviceInfoModel.h"
#include "programs/tarkon/cablescan/PortCableSettings.h"
#include "programs/tarkon/dialogs/selectdevice/tests/SelectDeviceTestSupport.h"
#include "programs/tarkon/shell/data/DatabaseLoading.h"
#include "programs/tarkon/shell/tests/ShellTestSupport.h"

namespace dialogstest {

// The key dialogs answered by a script: each entry once, in order; none
// left: Cancel.
struct ScriptedKeys : tarkon::KeyDialogs {
    std::deque<std::optional<int>> featureRow;
    std::deque<std::optional<tarkon::ProtectKeyEntry>> protect;
    std::deque<std::optional<tarkon::EncryptionKeyEntry>> encrypt;
    std::vector<std::string> opened; // "row", "protect <preset>", "encrypt <preset>"

    std::optional<int> EraseFeatureRowOptions(const std::string&) override
    {
        opened.push_back("row");
        return Next(featureRow);
    }
    std::optional<tarkon::ProtectKeyEntry> FlashProtectKey(const std::string& d, const std::string& o) override
    {
        return FlashProtectKey(d, o, {});
    }
    std::optional<tarkon::EncryptionKeyEntry> EncryptionKey(const std::string& d, const std::string& o) override
    {
        return EncryptionKey(d, o, {});
    }
    std::optional<tarkon::ProtectKeyEntry> FlashProtectKey(const std::string&, const std::string&,
                                                           const tarkon::ProtectKeyPreset& preset) override
    {
        opened.push_back("protect " + preset.key);
        return Next(protect);
    }
    std::optional<tarkon::EncryptionKeyEntry> EncryptionKey(const std::string&, const std::string&,
                                                            const tarkon::EncryptionKeyPreset& preset) override
    {
        opened.push_back("encrypt " + preset.key);
        return Next(encrypt);
    }

    template <typename T>
    static std::optional<T> Next(std::deque<std::optional<T>>& q)
    {
        if (q.empty())
            return std::nullopt;
        std::optional<T> v = q.front();
        q.pop_front();
        return v;
    }
};

// The Device Information dialog's windows answered by a script; every
// request is recorded by its kind.
struct ScriptedRequests : dialogs::DeviceInfoRequests {
    std::deque<std::optional<std::string>> files;
    std::deque<std::optional<dialogs::DevicePick>> picks;
    std::vector<dialogs::FileRequest> fileRequests;
    std::vector<dialogs::BalloonHint> balloons;
    std::vector<std::string> opened;
    bool advancedOk = false;
    dialogs::AdvancedDeviceFields advancedShown;
    std::function<void(dialogs::AdvancedDeviceFields&)> advanced;
    std::function<bool(dialogs::IoVectorEdit&)> ioVector;
    std::function<bool(dialogs::FlashSetupKind, dialogs::FlashSetupFields&)> flash;
    std::function<bool(dialogs::UserFlashFields&)> userFlash;
    std::optional<unsigned long> delay;
    std::vector<unsigned long> delaysShown;
    bool kelmixOpen = false;
    int kelmixShown = 0;
    ScriptedKeys keys;

    std::optional<std::string> ChooseFile(const dialogs::FileRequest& r) override
    {
        fileRequests.push_back(r);
        return ScriptedKeys::Next(files);
    }
    std::optional<dialogs::DevicePick> SelectDevice(const DeviceList&, const dialogs::DevicePick&) override
    {
        opened.push_back("select");
        return ScriptedKeys::Next(picks);
    }
    bool AdvancedDeviceInfo(dialogs::AdvancedDeviceFields& f) override
    {
        opened.push_back("advanced");
        advancedShown = f;
        if (advanced)
            advanced(f);
        return advancedOk;
    }
    bool EditIoVector(dialogs::IoVectorEdit& e) override
    {
        opened.push_back("iovector");
        return ioVector ? ioVector(e) : false;
    }
    tarkon::KeyDialogs& Keys() override { return keys; }
    bool UserFlashOptions(dialogs::UserFlashFields& f) override
    {
        opened.push_back("userflash");
        return userFlash ? userFlash(f) : false;
    }
    void ShowKelmixOptions(dialogs::KelmixSheet&) override
    {
        opened.push_back("kelmix");
        kelmixOpen = true;
        ++kelmixShown;
    }
    bool KelmixOptionsOpen() const override { return kelmixOpen; }
    void CloseKelmixOptions() override { kelmixOpen = false; }
    bool DelayOption(unsigned long& ms) override
    {
        opened.push_back("delay");
        delaysShown.push_back(ms);
        if (!delay)
            return false;
        ms = *delay;
        return true;
    }
    bool FlashSetup(dialogs::FlashSetupKind kind, dialogs::FlashSetupFields& f) override
    {
        opened.push_back(kind == dialogs::FlashSetupKind::SerialOrParallel ? "flash simple"
                         : kind == dialogs::FlashSetupKind::DualImage      ? "flash dual"
                                                                            : "flash single");
        return flash ? flash(kind, f) : false;
    }
    void ShowBalloon(const dialogs::BalloonHint& hint) override { balloons.push_back(hint); }
};

// A shell whose database is the Device Information fixture with the flash
// devices of the program's database.
struct DeviceInfoShell {
    DeviceInfoShell()
    {
        shell.context.g_pDeviceList = ReadXdf(DataFile("DeviceInfo.xdf"));
        const std::unique_ptr<DeviceList> flash = ReadXdf(std::string(TARKON_SOURCE_DIR) + "/data/DataBase/Tarkon_Flash.xdf");
        shell.context.g_pDeviceList->AddNewDeviceList(flash.get());
    }
    std::vector<std::string> Boxes() const { return shell.ui.Texts("box"); }
    std::string LastBox() const
    {
        const std::vector<std::string> b = Boxes();
        return b.empty() ? "" : b.back();
    }
    void Cable(const std::string& cable) { dialogs::WritePortCableSetting(shell.context, dialogs::kKeyCable, cable); }
    std::unique_ptr<dialogs::DeviceInfoModel> Model()
    {
        return std::make_unique<dialogs::DeviceInfoModel>(shell.context, requests);
    }
    shelltest::TestShell shell;
    ScriptedRequests requests;
};

// The program's whole database, loaded as the program loads it.
inline bool UseProgramDatabase(tarkon::ShellContext& context)
{
    context.g_pDeviceList.reset();
    context.g_strStartDir = TARKON_SOURCE_DIR "/data";
    context.g_strDatabaseDir = TARKON_SOURCE_DIR "/data/DataBase";
    return tarkon::LoadStartupDeviceDatabase(context) >= 0 && context.g_pDeviceList;
}

inline std::vector<std::string> Items(const dialogs::DeviceInfoModel& m, int id)
{
    return m.Controls().at(id).box.items;
}

} // namespace dialogstest
