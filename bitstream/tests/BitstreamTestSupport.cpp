#include "bitstream/tests/BitstreamTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "base/BByteBuffer.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPNames.h"
#include "devicedb/XdfCodec.h"
#include "fusedata/SvpData.h"

namespace fs = std::filesystem;

namespace modeltest {

DeviceList& Database()
{
    static std::unique_ptr<DeviceList> db = [] {
        XdfCodec codec;
        const std::string file = TARKON_SOURCE_DIR "/bitstream/tests/data/Bitstream.xdf";
        int rc = codec.InitXDFFile(file.c_str(), TARKON_SOURCE_DIR "/data", "READ");
        if (rc >= 0)
            rc = codec.Read();
        EXPECT_GE(rc, 0) << "reading " << file;
        auto copy = std::make_unique<DeviceList>(codec.GetDeviceList());
        codec.CloseFile();
        return copy;
    }();
    return *db;
}

DeviceInfo& Device(const char* name)
{
    DeviceInfo* d = Database().GetDeviceWithName(name);
    if (d == nullptr) {
        ADD_FAILURE() << "no test device " << name;
        std::abort();
    }
    return *d;
}

TempDir::TempDir()
{
    std::string pattern = (fs::temp_directory_path() / "xfp-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        std::abort();
    m_dir = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    fs::remove_all(m_dir, ec);
}

std::string TempDir::Path(const std::string& name) const
{
    return m_dir + "/" + name;
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<unsigned char> ReadBytes(const std::string& path)
{
    const std::string text = ReadText(path);
    return std::vector<unsigned char>(text.begin(), text.end());
}

void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void AddField(SvpData& data, const char* name, int width, const std::vector<std::vector<unsigned char>>& rows)
{
    SVFDataField* field = data.AddDataField();
    field->SetFieldName(name);
    for (const auto& r : rows)
        xfp::WriteRow(*field->AddRow(width), r);
}

std::vector<std::vector<unsigned char>> RandomRows(int count, int width, unsigned seed)
{
    std::mt19937 gen(seed);
    std::vector<std::vector<unsigned char>> rows;
    const int bytes = (width + 7) / 8;
    for (int i = 0; i < count; ++i) {
        std::vector<unsigned char> row(static_cast<std::size_t>(bytes));
        for (auto& b : row)
            b = static_cast<unsigned char>(gen());
        if (width % 8 != 0)
            row[0] = static_cast<unsigned char>(row[0] & ((1u << (width % 8)) - 1));
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::vector<unsigned char>> FieldRows(const SvpData& data, const char* name)
{
    std::vector<std::vector<unsigned char>> rows;
    SVFDataField* field = data.GetDataField(name);
    if (field == nullptr)
        return rows;
    for (int i = 1; i <= field->GetRowCount(); ++i)
        rows.push_back(xfp::RowBytes(*field->GetRow(i)));
    field->ResetRowPointer();
    return rows;
}

int FieldWidth(const SvpData& data, const char* name, int row)
{
    SVFDataField* field = data.GetDataField(name);
    return field != nullptr ? field->GetRowWidth(row) : -1;
}

std::vector<unsigned char> ModelBytes(const XFPBitstreamModel& model)
{
    std::vector<unsigned char> bytes;
    model.ConvertModelToVector(bytes, false);
    return bytes;
}

std::vector<unsigned char> Cat(std::initializer_list<std::vector<unsigned char>> parts)
{
    std::vector<unsigned char> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}


} // namespace modeltest

#include "devicedb/DeviceInfo.h"

namespace modeltest {

std::unique_ptr<SvpData> FuseDataFor(const DeviceInfo& device, unsigned seed)
{
    auto data = std::make_unique<SvpData>();
    const int rows = static_cast<int>(device.GetAddressLength());
    const int width = static_cast<int>(device.GetDataLength());
    AddField(*data, "FuseArray_TDI", width, RandomRows(rows, width, seed));
    AddField(*data, "FuseArray_TDO", width, RandomRows(rows, width, seed + 1));
    AddField(*data, "FuseArray_MASK", width, RandomRows(rows, width, seed + 2));
    for (const char* name : {"Control_Register_0_TDI", "Control_Register_0_TDO"}) {
        auto reg = RandomRows(1, 32, seed + 3);
        reg[0][1] = static_cast<unsigned char>(reg[0][1] & ~0x11);
        AddField(*data, name, 32, reg);
    }
    AddField(*data, "Usercode_TDI", 32, RandomRows(1, 32, seed + 4));
    AddField(*data, "Usercode_TDO", 32, RandomRows(1, 32, seed + 5));
    data->SetFilename("design.div");
    return data;
}


std::unique_ptr<SvpData> StructuredData(const char* device, unsigned seed)
{
    DeviceInfo& d = Device(device);
    auto data = FuseDataFor(d, seed);
    data->DeleteDataField("FuseArray_TDI");
    AddField(*data, "FuseArray_TDI", static_cast<int>(d.GetDataLength()),
             StructuredRows(static_cast<int>(d.GetAddressLength()), static_cast<int>(d.GetDataLength()), seed));
    return data;
}

TestLog::TestLog() : m_name(m_dir.Path("test.log")) {}

std::string TestLog::Text() const
{
    return ReadText(m_name);
}

void TestLog::Clear() const
{
    std::remove(m_name.c_str());
}


} // namespace modeltest
