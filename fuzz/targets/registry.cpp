// The registry file: any text, every kind of value read from its keys.
#include <array>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/system/RegistryKey.h"

// Feeds the same bytes to two paths: as a registry file whose keys are opened and queried by name,
// and as the text of a single value that is decoded, encoded and decoded again. The typed reads
// are made whatever type a name holds, and only the string read has its result checked.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CRegistryKey key;
    key.SetFile(fuzz::WriteInput("Registry.ini", data, size));
    key.SetRoot(HKEY_LOCAL_MACHINE);
    for (const char* path : {"", "SOFTWARE\\Brenvok\\Tarkon\\Setting", "A", "A\\B"}) {
        if (!key.SetKey(path, false))
            continue;
        key.GetSubKeyCount();
        key.GetValueCount();
        for (const char* name : {"Mutex", "", "A", "x"}) {
            key.GetDWORD(name, 1);
            key.GetDouble(name, 0);
            key.GetRecord12(name, {});
            const std::string s = key.GetString(name, "");
            fuzz::Require(s.size() <= 254, "strings are at most 254 characters");
            CRegistryKey::FontBytes font{};
            key.GetFont(name, font);
            key.GetDataType(name);
            key.GetDataSize(name);
        }
    }
    // A value that decodes encodes into text that decodes to it again.
    CRegistryKey::Value value;
    const std::string text(reinterpret_cast<const char*>(data), size);
    // A DWORD that decodes is left out of the round trip.
    if (CRegistryKey::DecodeValue(text, value) && value.type != REG_DWORD) {
        CRegistryKey::Value again;
        // The decode must come first in this condition, since it fills the value whose type and
        // data are compared after it.
        fuzz::Require(CRegistryKey::DecodeValue(CRegistryKey::EncodeValue(value), again) && again.type == value.type &&
                          again.data == value.data,
                      "values round-trip");
    }
    return 0;
}
