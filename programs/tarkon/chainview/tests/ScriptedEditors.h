/*
 * Stands in for the device and settings editors in tests by answering from queues filled
 * beforehand. A test pushes steps into the queue of a dialog, runs the code that opens editors,
 * then checks the recorded calls and that Done is true. Order is enforced within one dialog's
 * queue; the order across dialogs shows only in the list of calls.
 */
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "chain/XcfChainDev.h"
#include "programs/tarkon/chainview/DeviceEditors.h"

namespace chainviewtest {

// The editors as a script: each call takes the next step of its dialog
// (which may look at and change the fields, and returns the result) and is
// recorded by name. A call the script does not expect fails the test and
// cancels.
class ScriptedEditors : public chainview::DeviceEditors {
public:
    template <class Fields>
    using Step = std::function<int(Fields&)>;

    std::deque<Step<chainview::DeviceInfoFields>> deviceInfo;
    std::deque<Step<chainview::JtagIscFields>> jtagIsc;
    std::deque<Step<XcfChainDev>> multiFlash;
    // Has its own type because the wizard also gets a read-only sheet, which a Step with its
    // single argument cannot take. For the same reason its Run method repeats the logic of Next.
    std::deque<std::function<int(const chainview::FpgaLoaderSheet&, XcfChainDev&)>> wizard;
    std::deque<Step<chainview::ProjectSettingsFields>> projectSettings;
    std::deque<Step<chainview::SerialModeFields>> serialMode;
    std::deque<Step<chainview::RepetitiveDownloadFields>> repetitive;
    std::deque<Step<chainview::DelayOptionFields>> delay;
    std::vector<std::string> calls;

    int RunDeviceInformation(chainview::DeviceInfoFields& f) override
    {
        return Next("DeviceInformation", deviceInfo, f);
    }
    int RunJtagIscDeviceInformation(chainview::JtagIscFields& f) override { return Next("JtagIsc", jtagIsc, f); }
    int RunMultiFlashProgrammer(XcfChainDev& d) override { return Next("MultiFlash", multiFlash, d); }
    int RunFpgaLoaderWizard(const chainview::FpgaLoaderSheet& sheet, XcfChainDev& d) override
    {
        calls.push_back("Wizard");
        if (wizard.empty()) {
            ADD_FAILURE() << "unexpected Wizard";
            return chainview::kEditorCancel;
        }
        auto step = std::move(wizard.front());
        wizard.pop_front();
        return step(sheet, d);
    }
    int RunProjectSettings(chainview::ProjectSettingsFields& f) override
    {
        return Next("ProjectSettings", projectSettings, f);
    }
    int RunSerialMode(chainview::SerialModeFields& f) override { return Next("SerialMode", serialMode, f); }
    int RunRepetitiveDownload(chainview::RepetitiveDownloadFields& f) override
    {
        return Next("Repetitive", repetitive, f);
    }
    int RunDelayOption(chainview::DelayOptionFields& f) override { return Next("Delay", delay, f); }

    // Every scripted step was taken.
    bool Done() const
    {
        // Finds steps left over, not calls too many; those fail the test at the moment they
        // happen.
        return deviceInfo.empty() && jtagIsc.empty() && multiFlash.empty() && wizard.empty() &&
               projectSettings.empty() && serialMode.empty() && repetitive.empty() && delay.empty();
    }

private:
    template <class Fields>
    int Next(const char* name, std::deque<Step<Fields>>& steps, Fields& fields)
    {
        // Recorded before the queue is checked, so an unexpected call appears in the list too.
        calls.push_back(name);
        if (steps.empty()) {
            // The failure does not end the test, so a result is still needed, and cancel is the
            // one returned.
            ADD_FAILURE() << "unexpected " << name;
            return chainview::kEditorCancel;
        }
        // Taken out of the queue before it runs, so a step may itself add steps to the same queue
        // or open the same dialog again without meeting itself.
        auto step = std::move(steps.front());
        steps.pop_front();
        return step(fields);
    }
};

// Steps that only answer.
template <class Fields>
ScriptedEditors::Step<Fields> Answer(int result)
{
    // The fields type cannot be deduced from the result, so the caller has to name it, as in
    // Answer<chainview::DelayOptionFields>(result).
    return [result](Fields&) { return result; };
}

} // namespace chainviewtest
