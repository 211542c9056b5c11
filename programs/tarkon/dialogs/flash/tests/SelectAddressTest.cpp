/*
 * The tests pin down the logic behind the address prompt without opening a window: which list
 * entry is preselected, which typed text is accepted, and for which devices the prompt appears at
 * all. The first two run a table of cases through one function each and name a failing row by its
 * what text. The last one puts a scripted answer in place of the window and records the questions
 * it receives.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "programs/tarkon/dialogs/flash/SelectAddress.h"

namespace {

using dialogs::SelectAddressFields;

const std::vector<std::string> kRanges{"0x000000", "0x010000", "0x020000", "0x030000"};

struct OpenCase {
    const char* what;
    std::vector<std::string> addresses;
    std::string preset;
    int selected;
};

TEST(SelectAddress, OpensOnThePresetEntryElseTheFirst)
{
    // An index of -1 is expected only for the empty list; a preset that matches nothing falls back
    // to 0. "0X020000" therefore gives 0, although it is the same number as entry 2.
    const OpenCase cases[] = {
        {"empty list", {}, "0x010000", -1},
        {"preset in the list", kRanges, "0x020000", 2},
        {"last entry", kRanges, "0x030000", 3},
        {"preset not in the list", kRanges, "0x050000", 0},
        {"no preset", kRanges, "", 0},
        {"exact text only: case differs", kRanges, "0X020000", 0},
        {"exact text only: blanks", kRanges, " 0x020000", 0},
    };
    for (const OpenCase& c : cases) {
        const SelectAddressFields fields{c.addresses, c.preset};
        EXPECT_EQ(dialogs::InitialAddressIndex(fields), c.selected) << c.what;
    }
}

struct OkCase {
    const char* what;
    std::vector<std::string> addresses;
    std::string text;
    bool accepted;
    std::string address;
};

TEST(SelectAddress, OkTakesTheTrimmedTextAndClosesOnlyOnAnEntry)
{
    const OkCase cases[] = {
        {"an entry", kRanges, "0x010000", true, "0x010000"},
        {"an entry with blanks around", kRanges, "  0x030000\t", true, "0x030000"},
        {"empty list, empty text", {}, "", false, ""},
        {"empty list, any text", {}, "0x000000", false, "0x000000"},
        {"not an entry", kRanges, "0x040000", false, "0x040000"},
        {"other case is not an entry", kRanges, "0X010000", false, "0X010000"},
        {"same number, other digits", kRanges, "0x10000", false, "0x10000"},
    };
    for (const OkCase& c : cases) {
        // The address is expected to change even when the text is refused: "0x040000" returns
        // false and still replaces the "0x000000" set here.
        SelectAddressFields fields{c.addresses, "0x000000"};
        EXPECT_EQ(dialogs::AcceptAddress(fields, c.text), c.accepted) << c.what;
        EXPECT_EQ(fields.address, c.address) << c.what;
    }
}

// Gives the same answer to each question and keeps a copy of the fields, so a test can also prove
// that nothing was asked.
class ScriptedAddresses : public dialogs::AddressRequests {
public:
    std::optional<std::string> SelectAddress(const SelectAddressFields& fields) override
    {
        asked.push_back(fields);
        return answer;
    }
    std::optional<std::string> answer;
    std::vector<SelectAddressFields> asked;
};

TEST(SelectAddress, AskedOnlyForADeviceWithAddressRanges)
{
    DeviceList db;
    FamilyList* family = db.NewFamily();
    DeviceInfo& flash = *family->NewDevice();
    DeviceInfo& plain = *family->NewDevice();
    // The list starts and ends with a semicolon; the three addresses expected below show that the
    // empty pieces at its ends are not offered.
    flash.SetlistAddressRange(";0x000000;0x008000;0x010000;");
    ScriptedAddresses requests;
    requests.answer = "0x008000";

    EXPECT_EQ(dialogs::ChooseDeviceAddress(requests, nullptr, "0x000000"), std::nullopt);
    EXPECT_EQ(dialogs::ChooseDeviceAddress(requests, &plain, "0x000000"), std::nullopt);
    EXPECT_TRUE(requests.asked.empty());

    EXPECT_EQ(dialogs::ChooseDeviceAddress(requests, &flash, "0x010000"), std::optional<std::string>("0x008000"));
    ASSERT_EQ(requests.asked.size(), 1u);
    EXPECT_EQ(requests.asked[0].addresses, (std::vector<std::string>{"0x000000", "0x008000", "0x010000"}));
    EXPECT_EQ(requests.asked[0].address, "0x010000");

    // An empty answer stands for a window closed without a choice. It must come back as nullopt
    // and not as the preset.
    requests.answer.reset();
    EXPECT_EQ(dialogs::ChooseDeviceAddress(requests, &flash, "0x010000"), std::nullopt) << "window closed";
}

} // namespace
