/*
 * Checks the setters of chain texts, bypass data and device options, above all on input that is
 * null, empty, out of range or malformed. The tests call a setter and read the result back, often
 * on the same object, so the order of calls within a test matters. They also fix who holds what:
 * texts and the single sub-options are copied, while the boundary scan list stores the caller's
 * pointers. For the lists, the answer to an index depends on whether the list is still empty.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chain/ChainStrElement.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfDevOption.h"

namespace {

TEST(ChainText, NullKeepsTheHeldText)
{
    ChainStrElement e;
    EXPECT_EQ(e.GetString(), nullptr);
    e.SetString("a");
    // Null is ignored, so SetString cannot bring a text back to its unset state.
    e.SetString(nullptr);
    EXPECT_STREQ(e.GetString(), "a");
}

TEST(Bypass, DontCareBitsAreReplacedInTheCallersBufferAndStored)
{
    XcfDevBypass bypass;
    EXPECT_EQ(bypass.GetInstrLen(), -1);
    EXPECT_STREQ(bypass.GetInstr(), "");
    // Just the capital X is replaced, and with 1 in an instruction: "1X0x" becomes "110x" with the
    // lower-case x left in place.
    char instr[] = "1X0x";
    bypass.SetInstr(instr);
    EXPECT_STREQ(bypass.GetInstr(), "110x");
    EXPECT_STREQ(instr, "110x");
    EXPECT_NE(bypass.GetInstr(), instr) << "a copy is stored";
    // In the bypass value X turns into 0, the opposite of the instruction.
    char value[] = "XX";
    bypass.SetBypassVal(value);
    EXPECT_STREQ(bypass.GetBypassVal(), "00");
    EXPECT_STREQ(value, "00");
    bypass.SetBypassVal(nullptr);
    EXPECT_STREQ(bypass.GetBypassVal(), "00");
}

TEST(DeviceOption, TckFrequencyTextIsARealNumberWithACaseBlindUnit)
{
    struct Case {
        const char* text;
        float mhz;
    };
    // Values are stored in MHz: 1500 Hz is divided by 1,000,000 to give 0.0015, and 500 KHz by
    // 1,000 to give 0.5. Text without a number, infinities, NaN and 1e300, which does not fit a
    // float, read back as 0 from a fresh option.
    const Case cases[] = {
        {"10MHz", 10.0f},      {"2.5 MHz", 2.5f},    {"25.000000 MHz", 25.0f},
        {"500KHz", 0.5f},      {"100kHz", 0.1f},     {"1500 Hz", 0.0015f},
        {" 12 mhz ", 12.0f},   {"MHz", 0.0f},        {"-3 MHz", -3.0f},
        {"+4MHz", 4.0f},       {"0.25khz", 0.00025f},
        {"1e3 kHz", 1.0f},     {"inf MHz", 0.0f},    {"nan MHz", 0.0f},
        {"1e300 MHz", 0.0f},
    };
    for (const Case& c : cases) {
        // A new option for each row, so a rejected text cannot pass by showing the frequency of
        // the row before.
        XcfDevOption option;
        option.SetTCKFrequency(c.text);
        EXPECT_FLOAT_EQ(option.GetTCKFrequency(), c.mhz) << c.text;
    }
    XcfDevOption option;
    option.SetTCKFrequency(3.0f);
    // Without a known unit the text is ignored and the earlier 3.0 stays.
    option.SetTCKFrequency("fast");
    EXPECT_FLOAT_EQ(option.GetTCKFrequency(), 3.0f);
    option.SetTCKFrequency(static_cast<const char*>(nullptr));
    EXPECT_FLOAT_EQ(option.GetTCKFrequency(), 3.0f);
}

TEST(DeviceOption, Defaults)
{
    XcfDevOption option;
    EXPECT_STREQ(option.GetSVFProcessor(), "SVF Processor");
    EXPECT_STREQ(option.GetSVFVendor(), "JTAG STANDARD");
    EXPECT_STREQ(XCF_SVF_PROCESSOR, "SVF Processor");
    EXPECT_STREQ(XCF_SVF_VENDOR, "JTAG STANDARD");
    EXPECT_STREQ(option.GetUSERCODE(), "");
    EXPECT_EQ(option.GetFlags(), 0u);
    EXPECT_EQ(option.GetMDROption(), nullptr);

    SecurityOption security;
    EXPECT_EQ(security.GetSecurityKeyDisplay(), 1);
    EXPECT_EQ(security.GetSecurityKeyVersion(), 0);
    EXPECT_STREQ(security.GetSecurityKey(), "");
    USFOption usf;
    EXPECT_EQ(usf.GetStartEBR(), 0);
    EXPECT_EQ(usf.GetEndEBR(), 3);
    MDROption mdr;
    EXPECT_EQ(mdr.GetMDRDelay(), 2);
}

TEST(DeviceOption, FlagBits)
{
    XcfDevOption option;
    // 5 just means on: bit 0x2 is set and the number itself is lost, so IsReinitialize gives 1.
    // With the override bit 0x4 the word becomes 0x6, and clearing one bit leaves the other.
    option.SetReinitialize(5);
    option.SetOverrideUES(1);
    EXPECT_EQ(option.GetFlags(), 0x6u);
    EXPECT_EQ(option.IsReinitialize(), 1);
    option.SetReinitialize(0);
    EXPECT_EQ(option.GetFlags(), 0x4u);
    EXPECT_EQ(option.IsOverrideUES(), 1);
}

// Gathers the vector file names in index order as strings, so that a test can compare the whole
// list at once.
std::vector<std::string> Files(const XcfDevOption& o)
{
    std::vector<std::string> out;
    for (int i = 0; i < o.GetVectorFileCount(); ++i)
        out.emplace_back(o.GetIOVectorFile(i));
    return out;
}

TEST(DeviceOption, IoStateAndVectorFileLists)
{
    XcfDevOption option;
    EXPECT_STREQ(option.GetIOState(3), "");
    option.SetIOState(5, "HIGHZ"); // empty list: appended
    ASSERT_EQ(option.GetIOStateCount(), 1);
    option.SetIOState("LOW");
    option.SetIOState(0, "Dynamic IO");
    EXPECT_STREQ(option.GetIOState(0), "Dynamic IO");
    EXPECT_STREQ(option.GetIOState(1), "LOW");
    option.SetIOState(7, "ignored"); // outside a non-empty list
    EXPECT_EQ(option.GetIOStateCount(), 2);
    EXPECT_STREQ(option.GetIOState(7), "");

    option.SetIOVectorFile(1, ""); // empty list: nothing
    EXPECT_EQ(option.GetVectorFileCount(), 0);
    option.SetIOVectorFile("a");
    option.SetIOVectorFile("b");
    option.SetIOVectorFile("c");
    option.SetIOVectorFile(nullptr);
    // An empty text at a valid index removes that entry and moves the later ones down: a, b, c
    // becomes a, c. The null passed just before added nothing.
    option.SetIOVectorFile(1, "");
    EXPECT_EQ(Files(option), (std::vector<std::string>{"a", "c"}));
    option.SetIOVectorFile(0, "z");
    EXPECT_EQ(Files(option), (std::vector<std::string>{"z", "c"}));
    option.SetIOVectorFile(9, "");
    EXPECT_EQ(option.GetVectorFileCount(), 2);
}

TEST(DeviceOption, BoundaryScanOptionList)
{
    XcfDevOption option;
    // The list stores this address itself and makes no copy. The option must not delete such an
    // object, and the caller has to keep it alive while the list is in use.
    BSCANOption mine;
    option.SetBSCANOptionChain({});
    EXPECT_TRUE(option.GetBSCANOptionChain().empty());
    EXPECT_EQ(option.GetBSCANOption(0), nullptr);
    option.SetBSCANOption(0, &mine); // empty list, index 0: appended
    EXPECT_EQ(option.GetBSCANOption(0), &mine);
    BSCANOption* made = option.NewBSCANOption();
    EXPECT_EQ(option.GetBSCANOption(1), made);
    BSCANOption other;
    option.SetBSCANOption(1, &other);
    EXPECT_EQ(option.GetBSCANOption(1), &other);
    // An index outside the list and a null option are both ignored, so the size stays 2.
    option.SetBSCANOption(5, &other);
    option.SetBSCANOption(0, nullptr);
    EXPECT_EQ(option.GetBSCANOptionChain().size(), 2u);
    option.SetBSCANOptionChain({}); // keeps the list
    EXPECT_EQ(option.GetBSCANOptionChain().size(), 2u);
    // A non-empty list replaces the old one as a whole, from two entries to one.
    option.SetBSCANOptionChain({&mine});
    EXPECT_EQ(option.GetBSCANOptionChain().size(), 1u);
}

TEST(BoundaryScanOption, StopAndDelayFlagsFollowTheLastValueAndTheCopy)
{
    BSCANOption option;
    option.SetFailedVector(-3);
    EXPECT_EQ(option.GetFailedVector(), -3);
    EXPECT_FALSE(option.IsStopOnFailed());
    // A negative value is stored but does not switch on the stop flag. The copy takes over the
    // vector number just when that flag is on, so -3 turns into 0.
    BSCANOption negativeCopy(&option);
    EXPECT_EQ(negativeCopy.GetFailedVector(), 0);

    option.SetFailedVector(5);
    option.SetDelayVector(2);
    option.SetStartVector(1);
    BSCANOption copy(&option);
    EXPECT_EQ(copy.GetFailedVector(), 5);
    EXPECT_TRUE(copy.IsStopOnFailed());
    EXPECT_TRUE(copy.IsDelayVector());
    EXPECT_EQ(copy.GetStartVector(), 1);
    option.SetFailedVector(0);
    EXPECT_FALSE(option.IsStopOnFailed());
}

TEST(DeviceOption, SubOptionSettersKeepCopies)
{
    XcfDevOption option;
    MDROption mdr;
    mdr.SetPROGRAMN("P1");
    option.SetMDROption(&mdr);
    ASSERT_TRUE(option.GetMDROption());
    EXPECT_NE(option.GetMDROption(), &mdr);
    EXPECT_STREQ(option.GetMDROption()->GetPROGRAMN(), "P1");
    // Replaces the present sub-option with a fresh one, so the P1 set earlier is gone.
    option.NewMDROption();
    EXPECT_STREQ(option.GetMDROption()->GetPROGRAMN(), "");
    option.SetMDROption(nullptr);
    EXPECT_EQ(option.GetMDROption(), nullptr);

    FeatureOptions feature;
    feature.SetZu_ASSP(true);
    option.SetFeatureOption(&feature);
    EXPECT_TRUE(option.GetFeatureOption()->GetZu_ASSP());
}

} // namespace
