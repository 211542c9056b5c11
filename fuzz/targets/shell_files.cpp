// The shell core's own files: the first byte picks the settings file
// (CIniFile, read, asked, changed and written back), an encryption key file
// or a flash protection key file; the second byte the key file's password.
#include <memory>
#include <string>

#include "fuzz/FuzzDatabase.h"
#include "fuzz/FuzzShell.h"
#include "fuzz/FuzzSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/KeyFiles.h"
#include "platform/system/IniFile.h"

namespace {

tarkon::ShellContext& Shell()
{
    static tarkon::ShellContext* context = fuzz::NewQuietShell();
    return *context;
}

void Ini(const uint8_t* data, size_t size)
{
    CIniFile ini;
    ini.SetPath(fuzz::WriteInput("Tarkon.ini", data, size));
    if (!ini.ReadFile())
        return;
    for (const char* key : {"", "Port and Cable Setting", "Key File", "x"})
        for (const char* value : {"Cable", "Port", "Default Password", "x"}) {
            ini.GetValue(key, value);
            ini.GetIntValue(key, value);
            ini.GetFloatValue(key, value);
        }
    // Written and read again, the file holds the same values.
    ini.SetValue("Fuzz", "Value", "1");
    ini.SetPath(fuzz::Path("Copy.ini"));
    fuzz::Require(ini.WriteFile(), "the settings file is written");
    CIniFile again;
    again.SetPath(fuzz::Path("Copy.ini"));
    fuzz::Require(again.ReadFile(), "the written settings file reads");
    fuzz::Require(again.GetValue("Fuzz", "Value") == "1", "a written value reads back");
    again.RemoveKey("Fuzz");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    static std::unique_ptr<DeviceList> db = fuzz::ReadDatabase("programs/tarkon/shell/tests/data/ShellDevices.xdf");
    const int mode = data[0] % 3;
    static const char* const kPasswords[] = {nullptr, "", "secret", "QUOLDRAXPYN0123456789"};
    const char* password = kPasswords[data[1] % 4];
    if (mode == 0) {
        Ini(data + 2, size - 2);
        return 0;
    }
    const std::string path = fuzz::WriteInput("in.bek", data + 2, size - 2);
    std::string key, keyCopy;
    int keyMode = -1;
    if (mode == 1) {
        auto device = fuzz::DeviceCopy(*db, "PS128");
        LoadEncryptionKeyFile(Shell(), path.c_str(), password, device.get(), key, keyCopy, &keyMode);
    } else {
        LoadFlashProtectionKeyFile(Shell(), path.c_str(), password, key, &keyMode);
    }
    return 0;
}
