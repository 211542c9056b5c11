#include "programs/tarkon/shell/data/ChainFileHolds.h"

#include "base/Blanks.h"
#include "base/SameFile.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProject.h"
#include "programs/tarkon/shell/data/DataFilePaths.h"
#include "rules/OperationRules.h"

namespace tarkon {

namespace {

std::string TextOf(const char* text) { return std::string(bkit::TrimSpace(text ? text : "")); }

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

std::string DeviceRef(const XcfChainDev& device)
{
    const std::string ref = TextOf(device.GetRef());
    return ref.empty() ? "U" + std::to_string(device.GetPos()) : ref;
}

std::vector<ChainFile> ChainFileRoles(XcfProject& project)
{
    std::vector<ChainFile> files;
    // A device's input named again is the one already entered; a read-back
    // target listed before it is no input, so that the read-back meets the
    // device that reads the file in either order. The rest of the inputs
    // list every device's file, read-back targets too.
    enum class Kind { kReadBack, kDeviceInput, kRest };
    const auto add = [&files](const char* text, const std::string& role, Kind kind) {
        const std::string path = TextOf(text);
        if (path.empty())
            return;
        if (kind != Kind::kReadBack)
            for (const ChainFile& f : files)
                if (f.path == path && (kind == Kind::kRest || !f.output))
                    return;
        files.push_back({path, role, kind == Kind::kReadBack});
    };
    for (int c = 0; c < project.GetChainCount(); ++c) {
        XcfChain* chain = project.GetChain(c);
        for (int d = 0; chain && d < chain->GetDeviceCount(); ++d) {
            const XcfChainDev* device = chain->GetDevice(d);
            const std::string ref = DeviceRef(*device);
            // A read and save writes the device's file: it is the run's output.
            if (IsReadandSaveInst(device->GetOperation()) > 0)
                add(device->GetFile(), ref + " read-back", Kind::kReadBack);
            else
                add(device->GetFile(), ref + " data", Kind::kDeviceInput);
            add(device->GetBSDLFile(), ref + " BSDL", Kind::kDeviceInput);
            add(device->GetDeviceOption()->GetBSDLFile(), ref + " BSDL", Kind::kDeviceInput);
            add(device->GetISCDataFile(), ref + " ISC data", Kind::kDeviceInput);
            add(device->GetMaskFile(), ref + " mask", Kind::kDeviceInput);
            if (const SecurityOption* security = device->GetDeviceOption()->GetSecurityOption())
                add(security->GetBEKFileName(), "key", Kind::kDeviceInput);
        }
    }
    // The rest (vector files, a loader's devices' files) are the run's inputs.
    for (const std::string& path : ChainInputFiles(project))
        add(path.c_str(), "input", Kind::kRest);
    return files;
}

void ChainFileHolds::Enter(XcfProject* project, const std::string& chainFile)
{
    Clear();
    m_chain = bkit::FilesInUse::Enter(TextOf(chainFile.c_str()), "chain");
    if (!project)
        return;
    for (ChainFile& f : ChainFileRoles(*project)) {
        // An input is the file a run finds beside the chain file; a
        // read-back writes its target as written.
        if (!f.output)
            f.path = ResolveDataFile(chainFile, f.path);
        bkit::FileUse use = bkit::FilesInUse::Enter(f.path, f.role);
        m_files.push_back({std::move(f), std::move(use)});
    }
}

void ChainFileHolds::Clear()
{
    m_files.clear();
    m_chain.Release();
}

std::string ChainFileHolds::OutputRefusal() const
{
    for (const Hold& h : m_files) {
        if (!h.file.output)
            continue;
        if (std::string refused = bkit::FilesInUse::Check(h.file.path, bkit::WritePermit::Replacing(h.use));
            !refused.empty())
            return refused;
    }
    return {};
}

bkit::WritePermit ChainFileHolds::ChainPermit() const { return bkit::WritePermit::Replacing(m_chain); }

bkit::WritePermit ChainFileHolds::OutputsPermit() const
{
    bkit::WritePermit permit;
    for (const Hold& h : m_files)
        if (h.file.output)
            permit.And(h.use);
    return permit;
}

bkit::WritePermit ChainFileHolds::DeviceFilePermit(const std::string& target) const
{
    bkit::WritePermit permit;
    for (const Hold& h : m_files)
        if ((h.file.output || EndsWith(h.file.role, " data")) && bkit::IsSameTarget(h.file.path, target))
            permit.And(h.use);
    return permit;
}

} // namespace tarkon
