/*
 * Checks the step that turns an erase into programming a pattern read from the INI file its
 * package names. PrepareIniErase gets the window, the device, a package type and the operation; on
 * success it may rewrite the operation and fill in the data, and a negative result stops the run.
 * The tests cover a request that is left alone, a pattern that can't be found or read, and a real
 * pattern that is loaded.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/Package.h"
#include "devicedb/XdfCodec.h"
#include "fusedata/SvpData.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/app/PromwrightUi.h"
#include "programs/promwright/generators/VectorPreparation.h"
#include "programs/promwright/tests/PromwrightTestSupport.h"

namespace {

using Kind = promwright::PromwrightUi::Kind;

// A fresh setup for one call. The window holds on to the recording ui it is built with, so ui must
// stay declared before window: members are constructed in that order and destroyed in reverse.
struct IniErase {
    prwtest::Scratch dir;
    promwright::RecordingUi ui;
    PromwrightMainWindow window{ui};
    DeviceInfo device{&prwtest::Device("k4dev")}; // a copy: the database stays as read
    std::unique_ptr<SvpData> data;

    IniErase()
    {
        window.SetDatabaseDirectory(dir.Dir());
        // PK44 alone is given an INI name here, which is what lets the cases below tell it from
        // PK20. The scratch folder starts without that file.
        device.GetDevicePackage()->GetPackage("PK44")->SetINI("k4pk44.ini");
    }
    int Run(std::string& operation) { return promwright::PrepareIniErase(window, device, "PK44", operation, data); }
};

} // namespace

TEST(IniErase, OnlyAnEraseOfAPelmorPartWithAnIniPackageIsTurned)
{
    struct Case {
        const char* vendor;
        const char* operation;
        const char* packageType;
    } cases[] = {
        {"Pelmor", "Verify Only", "PK44"},
        {"Tarkon", "Erase Only", "PK44"},
        {"Pelmor", "Erase Only", "PK20"}, // its package names no INI file
    };
    for (const Case& c : cases) {
        // Built anew for each row, so a vendor set for one row can't leak into the next. Each row
        // breaks one condition and keeps the other two.
        IniErase t;
        t.device.SetVendor(c.vendor);
        std::string operation = c.operation;
        // Zero also means there was nothing to turn, so the result alone proves little; the
        // unchanged operation, null data and silent ui show that the step stood aside.
        EXPECT_EQ(promwright::PrepareIniErase(t.window, t.device, c.packageType, operation, t.data), 0) << c.vendor;
        EXPECT_EQ(operation, c.operation);
        EXPECT_EQ(t.data, nullptr);
        EXPECT_TRUE(t.ui.messages.empty());
    }
}

// The erase must not go ahead without its pattern; the warning names what
// was missing or unreadable, and the operation is left as asked.
TEST(IniErase, AMissingOrUnreadableIniFileFailsTheRun)
{
    {
        IniErase t;
        std::string operation = "Erase Only";
        EXPECT_LT(t.Run(operation), 0);
        EXPECT_EQ(operation, "Erase Only");
        EXPECT_TRUE(t.ui.Has(Kind::Error, "k4pk44.ini"));
    }
    {
        IniErase t;
        // The file now has the expected name but no usable content, so the search succeeds and the
        // reading fails, with a message of its own.
        std::ofstream(t.dir.File("k4pk44.ini")) << "not a pattern\n";
        std::string operation = "Erase Only";
        EXPECT_LT(t.Run(operation), 0);
        EXPECT_EQ(operation, "Erase Only");
        EXPECT_TRUE(t.ui.Has(Kind::Error, "Error Reading INI File!"));
    }
}

// The fuse-map engine's test part, whose package names its INI file: the
// erase becomes a program of the INI pattern.
TEST(IniErase, TheIniPatternIsReadAndTheEraseProgramsIt)
{
    XdfCodec codec;
    ASSERT_GE(codec.InitXDFFile(TARKON_SOURCE_DIR "/dataconv/tests/data/JedecDevices.xdf", TARKON_SOURCE_DIR "/data",
                                "READ"),
              0);
    ASSERT_EQ(codec.Read(), 0);
    // The list is taken from the codec before CloseFile, and the rest of the test works from db.
    DeviceList db(codec.GetDeviceList());
    codec.CloseFile();
    DeviceInfo* part = db.GetDeviceWithName("SYN-STRIDE");
    ASSERT_TRUE(part);
    DeviceInfo device(part);
    device.GetDevicePackage()->GetPackage("PLCC28")->SetINI("syn_stride.ini");

    prwtest::Scratch dir;
    // The search walks real folders: the part's files go into one.
    std::filesystem::create_directory(dir.File("Kordel"));
    for (const char* name : {"syn_stride.ini", "syn_stride.jdf"})
        std::filesystem::copy_file(std::string(TARKON_SOURCE_DIR "/fusemap/tests/data/") + name,
                                   dir.File("Kordel/") + name);
    promwright::RecordingUi ui;
    PromwrightMainWindow window{ui};
    window.SetDatabaseDirectory(dir.Dir());
    std::unique_ptr<SvpData> data;
    std::string operation = "Erase Only";
    ASSERT_EQ(promwright::PrepareIniErase(window, device, "PLCC28", operation, data), 0) << ui.Texts(Kind::Warning);
    // An ignored request returns zero too, so the changed operation is the proof that the erase
    // was turned.
    EXPECT_EQ(operation, "Program Only");
    // Must stop the test when null, since the next line goes through the pointer.
    ASSERT_TRUE(data);
    EXPECT_NE(data->GetDataField("FuseArray_TDI"), nullptr);
}
