#pragma once

// Devices, fuse data and files for the bitstream benchmarks.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "base/BLog.h"
#include "bitstream/XFPCRCFactory.h"
#include "bitstream/XFPNames.h"
#include "bitstream/XFPObjectFactory.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "fusedata/SvpData.h"

namespace bitbench {

// A family of the template and one device of rows x bits.
struct Device {
    DeviceList list;
    DeviceInfo* device;

    Device(const char* templateName, int rows, int bits)
    {
        FamilyList* family = list.NewFamily();
        family->SetName("Bench");
        family->SetBitstreamModelTemplate(templateName);
        device = family->NewDevice();
        device->SetName("BENCH-1");
        device->SetAddressLength(static_cast<uint32_t>(rows));
        device->SetBackupAddressLength(static_cast<uint32_t>(rows));
        device->SetDataLength(static_cast<uint32_t>(bits));
        device->SetFuseNumber(static_cast<uint32_t>(rows) * static_cast<uint32_t>(bits));
        device->SetjtagDeviceID(0x01234567);
        device->SetDeviceIDMask(0x0FFFFFFF);
    }
};

inline std::vector<unsigned char> Row(std::mt19937& gen, int bits, int zeroPercent)
{
    std::vector<unsigned char> row(static_cast<std::size_t>((bits + 7) / 8));
    for (auto& b : row)
        b = static_cast<int>(gen() % 100) < zeroPercent ? 0x00 : static_cast<unsigned char>(gen() % 4 == 0 ? 0x55 : gen());
    return row;
}

inline void AddField(SvpData& data, const char* name, int width, int rows, int zeroPercent, unsigned seed)
{
    std::mt19937 gen(seed);
    SVFDataField* field = data.AddDataField();
    field->SetFieldName(name);
    for (int i = 0; i < rows; ++i)
        xfp::WriteRow(*field->AddRow(width), Row(gen, width, zeroPercent));
}

inline std::unique_ptr<SvpData> FuseData(int rows, int bits, int zeroPercent)
{
    auto data = std::make_unique<SvpData>();
    AddField(*data, "FuseArray_TDI", bits, rows, zeroPercent, 1);
    AddField(*data, "Control_Register_0_TDI", 32, 1, 100, 2);
    AddField(*data, "Usercode_TDI", 32, 1, 0, 3);
    return data;
}

inline const std::string& Dir()
{
    static const std::string dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "xfp-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        std::atexit([] { std::filesystem::remove_all(Dir()); });
        return pattern;
    }();
    return dir;
}

inline std::string Path(const std::string& name)
{
    return Dir() + "/" + name;
}

// Rows of 1024 bits: about 140 bytes of bitstream per row.
inline int RowsFor(double megabytes, int bytesPerRow = 140)
{
    return static_cast<int>(megabytes * 1024 * 1024 / bytesPerRow);
}

inline long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A Juvo2 stream: one write increment of rows of 128 bits, each with its CRC.
inline std::vector<unsigned char> Juvo2Stream(int rows)
{
    std::vector<unsigned char> s = {0xFF, 0xBD, 0xB3, 0xFF, 0xFF, 0x46, 0x00, 0x00, 0x00};
    XFPCRCFactory crc;
    crc.CalcCRC16(std::vector<unsigned char>{0x46, 0x00, 0x00, 0x00});
    const std::vector<unsigned char> head = {0x82, 0x80, static_cast<unsigned char>(rows >> 8),
                                             static_cast<unsigned char>(rows)};
    s.insert(s.end(), head.begin(), head.end());
    crc.CalcCRC16(head);
    std::mt19937 gen(4);
    for (int r = 0; r < rows; ++r) {
        const std::vector<unsigned char> row = Row(gen, 128, 70);
        s.insert(s.end(), row.begin(), row.end());
        crc.CalcCRC16(row);
        const unsigned short v = crc.GetCRC(true);
        s.insert(s.end(), {static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)});
        crc.Reset();
    }
    s.insert(s.end(), {0x5E, 0x00, 0x00, 0x00});
    return s;
}

} // namespace bitbench
