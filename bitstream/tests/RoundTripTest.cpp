#include <gtest/gtest.h>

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

} // namespace
