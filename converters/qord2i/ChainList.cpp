/*
 * Turns the text of a chain list into a ChainPlan in three passes. Lines become device records
 * with step sizes taken from the part table, then the operation words are sorted into classes, and
 * finally the row step counts are adjusted to the chain as a whole. The passes share the one plan
 * and must run in this order, because the adjustment depends on which devices are active. The
 * first result other than kPass ends the work and goes back to the caller.
 */
#include "converters/qord2i/ChainList.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <sstream>
#include <string_view>

#include "base/WholeFile.h"
#include "converters/qord2i/qorD2i.h"

namespace qord2i {
namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Only the text is raised to upper case, so the prefix has to be given in capitals.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}

bool EqualsIgnoringCase(std::string_view text, std::string_view word)
{
    return text.size() == word.size() && StartsWithIgnoringCase(text, word);
}

// A list line: two words, then the printable rest as the file name.
struct ListLine {
    std::string code;
    std::string operation;
    std::string file;
};

// False means a line without any word. The file name may hold inner spaces and keeps trailing
// ones, but a control character such as a carriage return, or a byte above 0x7E, ends it.
bool ScanLine(const std::string& line, ListLine& out)
{
    size_t i = 0;
    auto word = [&](std::string& into) {
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        const size_t start = i;
        while (i < line.size() && !IsBlank(line[i]))
            ++i;
        into.assign(line, start, i - start);
    };
    word(out.code);
    if (out.code.empty())
        return false;
    word(out.operation);
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    const size_t start = i;
    while (i < line.size() && line[i] >= 0x20 && line[i] <= 0x7E)
        ++i;
    out.file.assign(line, start, i - start);
    return true;
}

int AddDevice(const ListLine& line, ChainPlan& plan)
{
    if (static_cast<int>(plan.devices.size()) >= kMaxDevices)
        return kOutOfMemory;
    if (line.code.size() > kMaxPartCode)
        return kDeviceIdFailed;
    if (line.operation.size() > kMaxOperation)
        return kImproperOperation;
    const int row = FindPartRow(line.code, line.operation);
    if (row < 0)
        return kDeviceIdFailed;
    DeviceRecord d;
    d.partCode = line.code;
    d.operation = line.operation;
    d.fuseFile = line.file;
    d.tableRow = row;
    d.deviceCode = PartTableRow(row).deviceCode;
    const PartRow& r = PartTableRow(row);
    // Class() works from deviceCode, which therefore has to be set before this switch.
    switch (d.Class()) {
    case PartClass::Nesko:
        d.stepBits = 24;
        d.rowSteps = r.rows + 3;
        break;
    case PartClass::V22:
        d.stepBits = 138;
        d.rowSteps = r.rows + 2;
        break;
    case PartClass::Sequential:
        d.stepBits = r.stepBits;
        d.rowSteps = r.rows;
        break;
    case PartClass::AddressRegister:
        d.stepBits = r.stepBits;
        d.rowSteps = 2 * r.rows;
        if (!EqualsIgnoringCase(d.operation, "NOP") && !EqualsIgnoringCase(d.operation, "E"))
            plan.access = true;
        break;
    }
    plan.devices.push_back(std::move(d));
    return kPass;
}

int ReadLines(const std::string& path, ChainPlan& plan)
{
    // A chain list is a short text file; a FIFO or a device is no list.
    std::string text;
    if (bkit::ReadRegularFile(path, text, bkit::kMaxTextFile) != bkit::WholeFile::kRead)
        return kFileNotFound;
    std::istringstream in(text);
    std::string line;
    ListLine fields;
    while (std::getline(in, line)) {
        // The marker counts only in the first column; after leading blanks it would be scanned as
        // a part code.
        if (line.compare(0, 2, "//") == 0)
            continue;
        if (!ScanLine(line, fields))
            continue;
        const int result = AddDevice(fields, plan);
        if (result != kPass)
            return result;
    }
    return plan.devices.empty() ? kImproperOperation : kPass;
}

int ClassifyOperation(DeviceRecord& d)
{
    const std::string_view op = d.operation;
    // The longer prefix comes first: PV also matches PVS and would leave secureFlag unset.
    if (StartsWithIgnoringCase(op, "PVS")) {
        d.opClass = kClassProgram;
        d.secureFlag = 1;
    } else if (StartsWithIgnoringCase(op, "PV")) {
        d.opClass = kClassProgram;
    } else if (StartsWithIgnoringCase(op, "V")) {
        d.opClass = kClassVerify;
    } else if (StartsWithIgnoringCase(op, "C") || StartsWithIgnoringCase(op, "RS")) {
        return kImproperOperation;
    } else if (StartsWithIgnoringCase(op, "E")) {
        d.opClass = kClassNoAccess;
        d.eraseFlag = kEraseFlag;
    } else if (StartsWithIgnoringCase(op, "NOP")) {
        d.opClass = kClassNoAccess;
    } else {
        return kImproperOperation;
    }
    if (d.Active() && d.fuseFile.empty())
        return kWrongFileType;
    return kPass;
}

int ClassifyOperations(ChainPlan& plan)
{
    for (DeviceRecord& d : plan.devices) {
        const int result = ClassifyOperation(d);
        if (result != kPass)
            return result;
        if (d.Erased())
            plan.runClass = kClassProgram;
        // The run keeps a class only while the active devices agree on it. Two verifies stay
        // kClassVerify, while a verify joined by a program or an erase, in either order, makes it
        // a programming run.
        if (d.Active())
            plan.runClass = plan.runClass == kClassNoAccess || plan.runClass == d.opClass ? d.opClass : kClassProgram;
    }
    return kPass;
}

void SettleRowSteps(ChainPlan& plan)
{
    // A single device with this code switches the whole chain to the late layout, even if its own
    // operation is NOP.
    plan.late = std::any_of(plan.devices.begin(), plan.devices.end(),
                            [](const DeviceRecord& d) { return d.deviceCode == kDeviceCode67; });
    for (DeviceRecord& d : plan.devices) {
        // Inactive devices count for nothing in the maxima below. Their true step width remains
        // available through Row().
        if (!d.Active()) {
            d.stepBits = 0;
            d.rowSteps = 0;
        } else if (plan.late && d.IsAddressRegister()) {
            d.rowSteps = 2 * d.Row().rows + 2;
        }
        if (d.Active() && d.IsWide())
            plan.wideMode = true;
        plan.rowStepsMax = std::max(plan.rowStepsMax, d.rowSteps);
    }
    plan.tMax = plan.rowStepsMax;
    if (!plan.wideMode)
        return;
    int narrowMax = -1;
    for (const DeviceRecord& d : plan.devices) {
        if (!d.IsWide())
            narrowMax = std::max(narrowMax, d.rowSteps);
    }
    // Narrow parts count double beside wide ones. With 100 wide steps and 60 narrow ones tMax
    // becomes 120; with 40 narrow ones, 80 falls short and tMax stays 100.
    if (narrowMax >= 0 && 2 * narrowMax >= plan.rowStepsMax)
        plan.tMax = 2 * narrowMax;
}

} // namespace

int ReadChainList(const std::string& path, ChainPlan& plan)
{
    // Nothing from an earlier read survives. After a failure the plan may hold just the devices
    // read so far, so it is usable only with kPass.
    plan = ChainPlan{};
    try {
        int result = ReadLines(path, plan);
        if (result == kPass)
            result = ClassifyOperations(plan);
        if (result == kPass)
            SettleRowSteps(plan);
        return result;
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
}

} // namespace qord2i
