#include "programs/tarkon/shell/data/DatabaseLoading.h"

#include <memory>
#include <string>

#include "devicedb/DatabaseLoader.h"
#include "devicedb/FamilyList.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"

namespace tarkon {

namespace {

using devicedb::DatabaseLoadFailure;
using File = DatabaseLoadFailure::File;
using Step = DatabaseLoadFailure::Step;

constexpr int kStartupMissing = -8;
constexpr int kStartupUnreadable = -9;

// The wait window for as long as the load runs.
class WaitWindow {
public:
    WaitWindow(ShellContext& context) : m_context(context)
    {
        m_shown = context.ui && !context.g_bCmdChainFileInput && !context.g_bCmdLegacyChainInput;
        if (m_shown)
            context.ui->StartLoadWindow(context.g_bUserAbort);
    }
    ~WaitWindow() { Stop(); }
    WaitWindow(const WaitWindow&) = delete;
    WaitWindow& operator=(const WaitWindow&) = delete;
    void Stop()
    {
        if (m_shown)
            m_context.ui->StopLoadWindow();
        m_shown = false;
    }

private:
    ShellContext& m_context;
    bool m_shown = false;
};

std::string ReaderTexts(const DatabaseLoadFailure& failure, const char* closing)
{
    std::string text;
    for (const std::string& t : failure.texts)
        text += t + "\n";
    return text + closing;
}

std::string FailureText(const DatabaseLoadFailure& f)
{
    switch (f.file) {
    case File::kMain:
        if (f.step == Step::kMissing)
            return "File: Tarkon.xdf cannot be opened or cannot be found in the same directory as Tarkon.EXE."
                   "\r\n This file is necessary to run Tarkon.EXE.\r\n";
        if (f.step == Step::kOpen)
            return "Device File Read Failed.\r\n";
        return ReaderTexts(f, "\r\nDevice XDF File Read Failed.\r\n");
    case File::kPartial:
        if (f.step == Step::kOpen)
            return "Device File: " + f.path + " failed to load.\r\n";
        return ReaderTexts(f, "\r\nDevice XDF File Read failed.\r\n");
    case File::kCustom:
        if (f.step == Step::kOpen)
            return "Custom Device file Read failed.\r\n";
        return ReaderTexts(f, "\r\nCustom Device XDF file Read failed.\r\n");
    case File::kNone: break;
    }
    return "Device XDF File Read Failed.\r\n";
}

// A family that offers no operation holds records that other programs of
// the suite read (bitstream layouts, say) but nothing Tarkon could run: its
// devices are neither chosen nor identified by a scan here. A hidden family
// (the custom SPI flashes behind a loader) is never offered as a choice and
// keeps its records.
void DropFamiliesWithoutOperations(DeviceList& db)
{
    for (int f = db.GetFamilyCount() - 1; f >= 0; --f)
        if (const FamilyList* family = db.GetFamily(f);
            family && !family->IsHidden() && family->GetOperationCount() == 0)
            db.DeleteFamily(f);
}

int Load(ShellContext& context, bool startup)
{
    WaitWindow wait(context);
    std::unique_ptr<DeviceList> db;
    DatabaseLoadFailure failure;
    const int rc = devicedb::LoadDeviceDatabase(context.g_strStartDir, context.g_strDatabaseDir,
                                                context.customDeviceLeaf.empty() ? std::string()
                                                                                 : context.g_strWorkingDir + "/" + context.customDeviceLeaf,
                                                db, failure);
    // Once the main file was read, the dialog reads the custom devices again.
    if (rc >= 0 || failure.file != File::kMain)
        context.g_pCustomDeviceList.reset();
    if (rc < 0) {
        const std::string text = FailureText(failure);
        DisplayMessageBox(context, text);
        const bool missing = failure.step == Step::kMissing;
        if (startup || missing)
            DisplayConsoleMessage(context, text);
        else
            DisplayMessage(context, text);
        if (!startup)
            return -1;
        return missing ? kStartupMissing : kStartupUnreadable;
    }
    DropFamiliesWithoutOperations(*db);
    context.g_pDeviceList = std::move(db);
    wait.Stop();
    if (!startup && context.ui)
        context.ui->CloseAllChainWindows();
    return 0;
}

} // namespace

int ReloadDeviceDatabase(ShellContext& context)
{
    return Load(context, false);
}

int LoadStartupDeviceDatabase(ShellContext& context)
{
    return Load(context, true);
}

} // namespace tarkon
