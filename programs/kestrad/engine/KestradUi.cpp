/*
 * Turns dialog calls into plain data that can be compared afterwards. Device selections and
 * register edits are logged before an answer leaves its queue, so a call stays on record even when
 * the script has run out. Projects are flattened to strings during the call, and no pointer to
 * them is kept.
 */
#include "programs/kestrad/engine/KestradUi.h"

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProjectOption.h"
#include "devicedb/FamilyList.h"
#include "fusedata/SvpData.h"

namespace kestrad {

namespace {

std::string Names(const XcfProject& project)
{
    std::string names;
    for (int c = 0; c < project.GetChainCount(); ++c)
        for (int d = 0; d < project.GetChain(c)->GetDeviceCount(); ++d) {
            const char* name = project.GetChain(c)->GetDevice(d)->GetName();
            // A null name counts as empty but still gets its separator once names has text: "A",
            // null, "B" gives "A", two spaces, "B".
            names += (names.empty() ? "" : " ") + std::string(name ? name : "");
        }
    return names;
}

} // namespace

std::vector<std::string> PinList(const XcfProject& project)
{
    std::vector<std::string> pins;
    const XcfProjectOption* o = project.GetOptions();
    for (int i = 0; i < o->GetPinCount(); ++i)
        pins.push_back(std::string(o->GetPinName(i)) + "=" + std::to_string(static_cast<int>(o->GetPinState(i))));
    return pins;
}

std::optional<DeviceChoice> RecordingKestradUi::SelectDeviceFrom(const DeviceList& selectable,
                                                                const std::string& currentDevice)
{
    offeredFamilies.clear();
    for (int i = 0; i < selectable.GetFamilyCount(); ++i)
        if (const FamilyList* f = selectable.GetFamily(i); f && f->GetName())
            offeredFamilies.emplace_back(f->GetName());
    // Goes through SelectDevice so that both entry points log the request and share one answer
    // queue.
    return SelectDevice(currentDevice);
}

std::optional<std::string> RecordingStepDialogs::EditRegister(const engine::RegisterEdit& request)
{
    requests.push_back(request);
    if (answers.empty())
        return std::nullopt;
    // A queued nullopt is used up too, which lets a script cancel one edit and answer the next.
    std::optional<std::string> answer = answers.front();
    answers.pop_front();
    return answer;
}

std::optional<std::unique_ptr<SvpData>> RecordingStepDialogs::EditTagMemory(const std::string&, const std::string&)
{
    return std::nullopt;
}

void RecordingKestradUi::BoardDiagnostics(const XcfProject& expected, const XcfProject& scanned)
{
    requests.push_back("diagnostics");
    // Replaced on each call, while requests keeps growing.
    diagnosed = {Names(expected), Names(scanned)};
    diagnosedPins = PinList(scanned);
}

} // namespace kestrad
