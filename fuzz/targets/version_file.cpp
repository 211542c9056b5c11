// The update server's version file, read for a release and an engineering
// build, with the offered version compared against the running one.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "programs/tarkon/shell/support/UpdateCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const char* running : {"18.0.2", "18.0 Eng"}) {
        tarkon::AvailableVersion v;
        if (!tarkon::ParseVersionFile(text, running, v))
            continue;
        fuzz::Require(v.installer.find('/') == std::string::npos, "the installer is a plain file name");
        fuzz::Require(v.version.size() < 260 && v.installer.size() < 260, "values fit their records");
        const bool newer = tarkon::IsNewerVersion(running, v.version);
        fuzz::Require(!(newer && tarkon::IsNewerVersion(v.version, running)), "the order is one way");
    }
    return 0;
}
