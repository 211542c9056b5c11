// The header and IDCODE checks of an application-specific BSDL file: any
// bytes are read as the header (never past five reads of 127 characters)
// and checked quietly against a loader device; a file the check accepts has
// the generator's mark and version, and IDCODE digits follow the bit count.
#include <cstdint>
#include <string>

#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "fuzz/FuzzShell.h"
#include "fuzz/FuzzSupport.h"
#include "programs/tarkon/dialogs/flash/AppBsdlCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static tarkon::ShellContext* context = fuzz::NewQuietShell();
    static DeviceList* list = [] {
        auto* l = new DeviceList;
        DeviceInfo* d = l->NewFamily()->NewDevice();
        d->SetjtagDeviceID(0x4D2A0EFB);
        d->SetDeviceIDMask(0x0FFFFFFF);
        return l;
    }();
    const DeviceInfo& device = *list->GetFamily(0)->GetDevice(0);
    const std::string path = fuzz::WriteInput("app.bsd", data, size);
    const dialogs::AppBsdlHeader header = dialogs::ReadAppBsdlHeader(path);
    fuzz::Require(header != dialogs::AppBsdlHeader::Unreadable, "a written file reads");
    const int rc = dialogs::CheckAppBsdlFile(*context, path, device, false);
    fuzz::Require(rc == 0 || rc == -1, "the check gives 0 or -1");
    fuzz::Require(rc != 0 || header == dialogs::AppBsdlHeader::Current, "only a current header passes");

    const std::string bits(reinterpret_cast<const char*>(data), size < 256 ? size : 256);
    const std::size_t n = bits.size(), expected = (n + 7) / 8 * 2 - (n % 8 >= 1 && n % 8 <= 4 ? 1 : 0);
    fuzz::Require(dialogs::IdcodeDigits(bits).size() == expected, "two digits a byte, one for a short first byte");
    return 0;
}
