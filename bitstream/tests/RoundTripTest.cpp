#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/BLog.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPObjectFactory.h"
#include "bitstream/tests/BitstreamTestSupport.h"
#include "devicedb/DeviceInfo.h"
#include "fusedata/SvpData.h"

namespace {

using Bytes = std::vector<unsigned char>;
using Rows = std::vector<Bytes>;
using modeltest::Device;
using modeltest::FieldRows;
using modeltest::TestLog;

struct Field {
    const char* out; // the field of the model's fuse data
    const char* in;  // the field of the input it must equal
};

struct Case {
    const char* device;
    const char* operation;
    std::vector<Field> fields;
};

const std::vector<Field> kProgram = {{"FuseArray_TDI", "FuseArray_TDI"},
                                     {"Control_Register_0_TDI", "Control_Register_0_TDI"},
                                     {"Usercode_TDI", "Usercode_TDI"}};
const std::vector<Field> kReadBack = {{"FuseArray_TDO", "FuseArray_TDO"},
                                      {"Control_Register_0_TDO", "Control_Register_0_TDO"},
                                      {"Usercode_TDO", "Usercode_TDO"}};
const std::vector<Field> kMask = {{"FuseArray_MASK", "FuseArray_MASK"}};
const std::vector<Field> kRowProgram = {{"FuseArray_TDI", "FuseArray_TDI"}, {"Usercode_TDI", "Usercode_TDI"}};
const std::vector<Field> kRowRead = {{"FuseArray_TDO", "FuseArray_TDI"}, {"Usercode_TDO", "Usercode_TDI"}};

const Case kCases[] = {
    {"RV-8", "Program", kProgram},          {"RV-60", "Program", kProgram},
    {"RV-8", "Read", kReadBack},            {"RV-60", "Read", kReadBack},
    {"RV-8", "Read_Mask", kMask},           {"RV-60", "Read_Mask", kMask},
    {"RV2-8", "Program", kProgram},         {"RV2-60", "Program", kProgram},
    {"RV3-16", "Program", kProgram},        {"RV3-60", "Program", kProgram},
    {"RV3-16", "Read", kReadBack},          {"FK-8", "Program", {{"FuseArray_TDI", "FuseArray_TDI"}, {"Usercode_TDI", "Usercode_TDI"}}},
    {"FKR-8", "Program", kProgram},         {"FK-8", "Read", kReadBack},
    {"FK-8", "Read_Mask", kMask},           {"DN2-4", "Program", kProgram},
    {"RB-48", "Program", kRowProgram},      {"RB-32", "Program", kRowProgram},
    {"RB-44", "Program", kRowProgram},      {"RB-48", "Read", kRowRead},
    {"RB-44", "Read", kRowRead},            {"GL-64", "Program", kRowProgram},
    {"GL-36", "Program", kRowProgram},      {"GL-64", "Read", kRowRead},
};

int BuildFromFile(XFPBitstreamModel& model, DeviceInfo& device, BLog& log, const char* operation, const std::string& file)
{
    if (std::string(operation) == "Program")
        return XFPObjectFactory::CreateConfigBitstreamModel(model, device, log, file.c_str());
    if (std::string(operation) == "Read")
        return XFPObjectFactory::CreateReadBackBitstreamModel(model, device, log, file.c_str());
    return XFPObjectFactory::CreateReadBackMaskBitstreamModel(model, device, log, file.c_str());
}

// Fuse data -> bitstream file -> model from the file -> fuse data.
TEST(FamilyRoundTrip, FuseDataThroughEveryFileFormIsTheIdentity)
{
    for (const Case& c : kCases) {
        for (const char* type : {"Bitstream Binary", "Bitstream ASCII"}) {
            SCOPED_TRACE(std::string(c.device) + " " + c.operation + " " + type);
            TestLog log;
            DeviceInfo& device = Device(c.device);
            auto input = modeltest::FuseDataFor(device, 11);
            const std::string out = log.Dir().Path(std::string("out") + XFPObjectFactory::GetExtension(type, c.operation));
            ASSERT_EQ(XFPObjectFactory::GenerateBitstreamFile(device, *input, log.Name(), type, out.c_str(), "1.0",
                                                              c.operation, false, eCompressLeave, eSecureLeave,
                                                              eIgnoreIDLeave, nullptr, nullptr),
                      0)
                << log.Text();
            BLog blog(log.Name(), "a");
            XFPBitstreamModel model;
            ASSERT_EQ(BuildFromFile(model, device, blog, c.operation, out), 0) << log.Text();
            SvpData back;
            ASSERT_TRUE(model.GetSvpData(back));
            for (const Field& f : c.fields)
                EXPECT_EQ(FieldRows(back, f.out), FieldRows(*input, f.in)) << f.out;
        }
    }
}

TEST(FamilyRoundTrip, AChangedDataByteFailsTheTransmissionCrc)
{
    for (const char* name : {"RV-8", "RV3-16", "GL-64"}) {
        SCOPED_TRACE(name);
        TestLog log;
        DeviceInfo& device = Device(name);
        auto input = modeltest::FuseDataFor(device, 5);
        const std::string out = log.Dir().Path("out.bit");
        ASSERT_EQ(XFPObjectFactory::GenerateBitstreamFile(device, *input, log.Name(), "Bitstream Binary", out.c_str(),
                                                          "1.0", "Program", false, eCompressLeave, eSecureLeave,
                                                          eIgnoreIDLeave, nullptr, nullptr),
                  0);
        Bytes bytes = modeltest::ReadBytes(out);
        bytes[bytes.size() - 20] ^= 0x10;
        modeltest::WriteBytes(out, bytes);
        BLog blog(log.Name(), "a");
        XFPBitstreamModel model;
        EXPECT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(model, device, blog, out.c_str()), -1);
        EXPECT_TRUE(log.Contains("Failed to verify transmission CRC\r\nExpected CRC:   0x")) << log.Text();
    }
}

TEST(FamilyRoundTrip, AFileThatStatesNoCrcStillNeedsItsData)
{
    TestLog log;
    const std::string path = log.Dir().Path("none.bit");
    modeltest::WriteBytes(path, Bytes{0x01, 0x02, 0x03});
    BLog blog(log.Name(), "a");
    XFPBitstreamModel model;
    EXPECT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(model, Device("RV-8"), blog, path.c_str()), -1);
    EXPECT_TRUE(log.Contains("Error calculating the file CRC.")) << log.Text();
}

// ------------------------------------------- file -> fuse data -> file

// Every field of a fuse-data set: its rows and their widths.
std::map<std::string, std::pair<Rows, std::vector<int>>> AllFields(const SvpData& data)
{
    std::map<std::string, std::pair<Rows, std::vector<int>>> fields;
    for (int i = 0; i < data.GetDataFieldCount(); ++i) {
        const char* name = const_cast<SvpData&>(data).GetDataField(i)->GetFieldName();
        auto& f = fields[name];
        f.first = FieldRows(data, name);
        for (int r = 1; r <= static_cast<int>(f.first.size()); ++r)
            f.second.push_back(modeltest::FieldWidth(data, name, r));
    }
    return fields;
}

// A bitstream read into fuse data, that fuse data written as a bitstream
// file and read again: the second fuse data is the first.
void ExpectFileRoundTrip(const char* name, const Bytes& file)
{
    TestLog log;
    DeviceInfo& device = Device(name);
    BLog blog(log.Name(), "a");
    XFPBitstreamModel first;
    ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(first, device, blog, file), 0) << log.Text();
    SvpData data;
    ASSERT_TRUE(first.GetSvpData(data));
    const std::string out = log.Dir().Path("again.bit");
    ASSERT_EQ(XFPObjectFactory::GenerateBitstreamFile(device, data, log.Name(), "Bitstream Binary", out.c_str(), "1.0",
                                                      "Program", false, eCompressLeave, eSecureLeave, eIgnoreIDLeave,
                                                      nullptr, nullptr),
              0)
        << log.Text();
    BLog again(log.Name(), "a");
    XFPBitstreamModel second;
    ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(second, device, again, out.c_str()), 0) << log.Text();
    SvpData back;
    ASSERT_TRUE(second.GetSvpData(back));
    EXPECT_EQ(AllFields(back), AllFields(data));
    EXPECT_EQ(back.GetEBRLoc(), data.GetEBRLoc());
    EXPECT_EQ(back.GetEndDataLoc(), data.GetEndDataLoc());
}

// The bitstream file of fuse data, without its header.
Bytes FileOf(const char* name, SvpData& data, eCompress compress)
{
    TestLog log;
    const std::string out = log.Dir().Path("first.bit");
    EXPECT_EQ(XFPObjectFactory::GenerateBitstreamFile(Device(name), data, log.Name(), "Bitstream Binary", out.c_str(),
                                                      "1.0", "Program", false, compress, eSecureLeave, eIgnoreIDLeave,
                                                      nullptr, nullptr),
              0)
        << log.Text();
    BLog blog(log.Name(), "a");
    XFPBitstreamModel model;
    EXPECT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(model, Device(name), blog, out.c_str()), 0) << log.Text();
    return modeltest::ModelBytes(model);
}

TEST(FileRoundTrip, EveryTemplateThatBuildsFromFuseData)
{
    struct Made {
        const char* device;
        eCompress compress;
    };
    const Made made[] = {{"RV-8", eCompressLeave},   {"RV-1024", eCompressOn},  {"RV2-8", eCompressLeave},
                         {"RV2-1024", eCompressOn},    {"RV3-16", eCompressLeave}, {"RV3-1024", eCompressOn},
                         {"FK-8", eCompressLeave},   {"FKR-8", eCompressLeave}, {"DN2-4", eCompressLeave},
                         {"RB-48", eCompressLeave},  {"RB-44", eCompressLeave}, {"GL-64", eCompressLeave},
                         {"GL-36", eCompressLeave}};
    for (const Made& m : made) {
        SCOPED_TRACE(std::string(m.device) + (m.compress == eCompressOn ? " compressed" : ""));
        auto data = m.compress == eCompressOn ? modeltest::StructuredData(m.device, 4)
                                              : modeltest::FuseDataFor(Device(m.device), 4);
        ExpectFileRoundTrip(m.device, FileOf(m.device, *data, m.compress));
    }
}


TEST(FileRoundTrip, Juvo2WithNoOperationFramesAndBlockRam)
{
    for (const bool sedFirst : {true, false}) {
        for (int lead = 2; lead < 18; ++lead) {
            SCOPED_TRACE(std::to_string(lead) + (sedFirst ? ", SED before the block RAM" : ", SED after it"));
            ExpectFileRoundTrip("JV-128", modeltest::Juvo2Stream(lead, sedFirst));
        }
    }
}

TEST(FileRoundTrip, VondraPlainAndCompressed)
{
    const Bytes plain = modeltest::VondraStream(modeltest::StructuredRows(12, 64, 7));
    ExpectFileRoundTrip("VD-64", plain);
    for (int rows : {9, 12, 13}) {
        SCOPED_TRACE(rows);
        TestLog log;
        BLog blog(log.Name(), "a");
        XFPBitstreamModel model;
        ASSERT_EQ(XFPObjectFactory::CreateConfigBitstreamModel(
                      model, Device("VD-64"), blog, modeltest::VondraStream(modeltest::StructuredRows(rows, 64, 7))),
                  0);
        ASSERT_EQ(model.Compress(eCompressOn, true), 0) << log.Text();
        ASSERT_TRUE(model.IsCompressed());
        ExpectFileRoundTrip("VD-64", modeltest::ModelBytes(model));
    }
}

} // namespace
