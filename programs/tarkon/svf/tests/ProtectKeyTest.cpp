// The flash protection key of the keyed families as the shared device
// preparation puts it into the fuse data of every generated file.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/BByteBuffer.h"

#include "chain/XcfDevOption.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "fusedata/SvpData.h"
#include "programs/tarkon/svf/DevicePrep.h"
#include "programs/tarkon/svf/SvfSupport.h"
#include "programs/tarkon/svf/tests/SvfTestSupport.h"

namespace svftest {
namespace {

class KeyedEngine : public CGenerateSVFDlg {
public:
    using CGenerateSVFDlg::CGenerateSVFDlg;
    using CGenerateSVFDlg::PrepareProtectionKey;
};

class ProtectKey : public ::testing::Test {
protected:
    ProtectKey() : engine(s.shell.context)
    {
        s.shell.UseLog();
        record.SetFamily("BrenvokDunor2");
        device.SetName("d2");
        device.SetFamily("BrenvokDunor2");
        device.SetPos(1);
        device.SetFile("/d/d2.jed");
        prep.device = &device;
        prep.record = &record;
        prep.operation = "Security Program Flash Protect Key";
    }

    // The rows of every "ProtectKey" field of the fuse data, in field order.
    std::vector<std::string> KeyFields() const
    {
        std::vector<std::string> rows;
        for (int i = 0; engine.m_pSvpData && i < engine.m_pSvpData->GetDataFieldCount(); ++i) {
            SVFDataField* field = engine.m_pSvpData->GetDataField(i);
            if (std::string(field->GetFieldName()) != "ProtectKey")
                continue;
            std::string hex;
            BByteBuffer* row = field->GetRow(1);
            for (int b = 0; row != nullptr && b < static_cast<int>(row->GetTotalSize()); ++b) {
                char two[3];
                std::snprintf(two, sizeof two, "%.2X", row->ReadData(b));
                hex += two;
            }
            rows.push_back(hex);
        }
        return rows;
    }

    SvfShell s;
    KeyedEngine engine;
    // The simulated board's part, as a record of a keyed family.
    DeviceInfo record{s.shell.context.g_pDeviceList->GetDeviceWithCodeName("sf256")};
    XcfChainDev device;
    CGenerateSVFDlg::DevicePrep prep;
};

TEST_F(ProtectKey, AStoredKeyReplacesTheFieldTheDataAlreadyHolds)
{
    device.GetDeviceOption()->NewSecurityOption()->SetProtectKey("0123456789ABCDEF");
    engine.m_pSvpData = std::make_unique<SvpData>();
    ASSERT_TRUE(svfgen::AddKeyField(*engine.m_pSvpData, "ProtectKey", 64, "FFFFFFFFFFFFFFFF"));
    ASSERT_GE(engine.PrepareProtectionKey(prep), 0) << s.shell.Log();
    EXPECT_EQ(KeyFields(), std::vector<std::string>{"0123456789ABCDEF"});
    EXPECT_TRUE(engine.m_pSvpData->GetProtected());
}

TEST_F(ProtectKey, TheSlaveSpiEncryptionKeyIsReplacedToo)
{
    prep.operation = "Slave SPI Encryption Erase,Program,Verify";
    device.GetDeviceOption()->NewSecurityOption()->SetProtectKey("00112233445566AA");
    engine.m_pSvpData = std::make_unique<SvpData>();
    ASSERT_TRUE(svfgen::AddKeyField(*engine.m_pSvpData, "ProtectKey", 64, "FFFFFFFFFFFFFFFF"));
    ASSERT_GE(engine.PrepareProtectionKey(prep), 0) << s.shell.Log();
    EXPECT_EQ(KeyFields(), std::vector<std::string>{"00112233445566AA"});
}

TEST_F(ProtectKey, OnlySixteenHexadecimalDigitsAreAKey)
{
    struct Case {
        const char* name;
        const char* key;
    };
    const Case cases[] = {
        {"short", "0123"},
        {"long", "0123456789ABCDEF0"},
        {"not hexadecimal", "0123456789ABCDEG"},
        {"blank inside", "01234567 9ABCDEF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* operation :
             {"Security Program Flash Protect Key", "Slave SPI Encryption Erase,Program,Verify"}) {
            prep.operation = operation;
            device.GetDeviceOption()->SetSecurityOption(nullptr);
            device.GetDeviceOption()->NewSecurityOption()->SetProtectKey(c.key);
            engine.m_pSvpData.reset();
            EXPECT_LT(engine.PrepareProtectionKey(prep), 0) << operation;
            EXPECT_TRUE(KeyFields().empty()) << operation;
            EXPECT_NE(s.shell.ui.Texts("box").back().find("must be 16 hexadecimal digits"), std::string::npos);
        }
    }
}

TEST_F(ProtectKey, ATypedKeyMustBeWhole)
{
    // The window asks for the key the project lacks.
    s.shell.context.g_bCommandLineMode = false;
    device.GetDeviceOption()->NewSecurityOption();
    s.shell.ui.replies = {std::string("12AB")};
    EXPECT_LT(engine.PrepareProtectionKey(prep), 0);
    EXPECT_TRUE(KeyFields().empty());
    EXPECT_STREQ(device.GetDeviceOption()->GetSecurityOption()->GetProtectKey(), "");

    s.shell.ui.replies = {std::string("0102030405060708")};
    ASSERT_GE(engine.PrepareProtectionKey(prep), 0) << s.shell.Log();
    // Kept in the device's shift order.
    EXPECT_EQ(KeyFields(), std::vector<std::string>{"10E060A020C04080"});
}

} // namespace
} // namespace svftest
