#pragma once

#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/BLog.h"
#include "base/BObject.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPGenerateFile.h"
#include "bitstream/XFPHeader.h"
#include "bitstream/XFPObjectFactory.h"
#include "dataconv/tests/IscTestSupport.h"
#include "platform/system/Clock.h"

// Bitstreams of the conversion tests, written by XfpCodec's own writers
// from fuse data of the test devices, at a fixed time of the platform clock.
namespace bittest {

using Bytes = std::vector<unsigned char>;

inline const Bytes kKey = {0x2B, 0x7E, 0x15, 0x16, 0x28, 0xAE, 0xD2, 0xA6,
                           0xAB, 0xF7, 0x15, 0x88, 0x09, 0xCF, 0x4F, 0x3C};

// Pseudo-random rows of the device's size for the fuse-data fields of a
// design, the usercode given, control register 0 without its compression bits.
inline std::unique_ptr<SvpData> Design(const DeviceInfo& device, unsigned seed, const char* usercode = "12345678")
{
    auto data = std::make_unique<SvpData>();
    std::mt19937 rng(seed);
    auto rows = [&](const char* name) {
        const int width = static_cast<int>(device.GetDataLength());
        for (unsigned r = 0; r < device.GetAddressLength(); ++r) {
            std::string hex;
            char b[3];
            for (int k = 0; k < (width + 7) / 8; ++k) {
                std::snprintf(b, sizeof b, "%02X", static_cast<unsigned>(rng() & 0xFF));
                hex += b;
            }
            isctest::AddHexRow(*data, name, width, hex);
        }
    };
    rows("FuseArray_TDI");
    rows("FuseArray_TDO");
    rows("FuseArray_MASK");
    // The user flash rows of the parts that have them.
    for (unsigned r = 0; r < device.GetERow(); ++r) {
        std::string hex;
        for (unsigned k = 0; k < (device.GetELength() + 7) / 8; ++k)
            hex += "A5";
        isctest::AddHexRow(*data, "EFuseArray_TDI", static_cast<int>(device.GetELength()), hex);
    }
    isctest::AddHexRow(*data, "Control_Register_0_TDI", 32, "01000000");
    isctest::AddHexRow(*data, "Control_Register_0_TDO", 32, "01000000");
    isctest::AddHexRow(*data, "Usercode_TDI", 32, usercode);
    isctest::AddHexRow(*data, "Usercode_TDO", 32, usercode);
    return data;
}

// The file of the design in the form and for the operation: ".rbt", ".bit",
// ".rbka", ".rbk", ".mska", ".msk".
inline std::string Write(DeviceInfo& device, SvpData& data, const std::string& dir, const char* type,
                         const char* operation, const char* name = "design")
{
    const std::string path = dir + "/" + name + XFPObjectFactory::GetExtension(type, operation);
    const int r = XFPObjectFactory::GenerateBitstreamFile(device, data, (dir + "/write.log").c_str(), type,
                                                          path.c_str(), "1.0", operation, false, eCompressLeave,
                                                          eSecureLeave, eIgnoreIDLeave, nullptr, nullptr);
    return r == 0 ? path : std::string();
}

// The design encrypted for a configuration mode, with a header that states
// the mode and, when given, the usercode.
inline std::string WriteEncrypted(DeviceInfo& device, SvpData& data, const std::string& path, eConfigMode mode,
                                  const char* usercode, bool binary)
{
    BLog log((path + ".log").c_str(), "a");
    XFPBitstreamModel model;
    if (XFPObjectFactory::CreateConfigBitstreamModel(model, device, log, data) != 0 || model.Encrypt(kKey, mode) != 0)
        return {};
    XFPHeader header;
    header.SetDeviceProperties(device, nullptr);
    header.SetDesignName("encrypted");
    header.SetBitstreamFormat(binary ? eBitstreamBinary : eBitstreamASCII);
    header.SetVersion("1.0");
    header.SetOperation("Program");
    header.SetConfigMode(mode);
    if (usercode)
        header.SetUsercode(usercode);
    model.AutoCalculateCRC();
    header.SetTransmissionCRC(model.CalculateCRC());
    XFPGenerateBitstream writer(binary ? eBitstreamBinary : eBitstreamASCII);
    writer.SetHeader(&header);
    return writer.Generate(path.c_str(), model, false, log, nullptr) == 0 ? path : std::string();
}

// The bytes of a fuse-data field in shift order: each row from its last byte
// to its first, each byte bit-reversed back.
inline Bytes ShiftOrder(SvpData& data, const char* field)
{
    Bytes out;
    SVFDataField* f = data.GetDataField(field);
    for (int r = 1; f && r <= f->GetRowCount(); ++r) {
        const BByteBuffer* row = f->GetRow(r);
        for (int i = static_cast<int>(row->GetTotalSize()) - 1; i >= 0; --i)
            out.push_back(BObject::Flip(row->ReadData(i)));
    }
    return out;
}

inline Bytes WithoutLeadingFF(Bytes b)
{
    std::size_t n = 0;
    while (n < b.size() && b[n] == 0xFF)
        ++n;
    b.erase(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
    return b;
}

// The data bytes of the model of a file.
inline Bytes ModelBytes(DeviceInfo& device, const std::string& path, const char* operation = "Program")
{
    BLog log((path + ".model.log").c_str(), "a");
    XFPBitstreamModel model;
    const std::string op = operation;
    const int r = op == "Program" ? XFPObjectFactory::CreateConfigBitstreamModel(model, device, log, path.c_str())
                  : op == "Read"  ? XFPObjectFactory::CreateReadBackBitstreamModel(model, device, log, path.c_str())
                                 : XFPObjectFactory::CreateReadBackMaskBitstreamModel(model, device, log, path.c_str());
    Bytes bytes;
    if (r >= 0)
        model.ConvertModelToVector(bytes, false);
    return bytes;
}

// A scratch directory, the test devices and the fixed clock.
struct Bench {
    jedtest::Devices db{"BitstreamDevices.xdf"};
    jedtest::TempDir dir;
    platform::VirtualClock clock{isctest::FixedTime()};
    platform::ScopedClock useClock{clock};
};

} // namespace bittest
