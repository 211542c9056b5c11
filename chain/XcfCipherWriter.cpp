#include "chain/XcfCipherWriter.h"

#include <sys/stat.h>

#include <cstdio>
#include <vector>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProject.h"
#include "chain/cx0714.h"
#include "platform/filewriter/AtomicFile.h"

namespace chain {

int WriteEncipheredChainFile(const std::string& text, const std::string& target, bool ownerOnly,
                             std::string& error)
{
    error.clear();
    if (target.empty()) {
        error = "no file name";
        return cx0714::kErrFile;
    }
    cx0714 cipher;
    std::vector<unsigned char> enciphered;
    const int rc = cipher.ChipherBytes(reinterpret_cast<const unsigned char*>(text.data()), text.size(), enciphered);
    if (rc < 0) {
        error = "not enough memory to encipher \"" + target + "\"";
        return rc;
    }
    platform::AtomicFile out;
    if (!out.Open(target)) {
        error = out.GetError();
        return cx0714::kErrFile;
    }
    if (ownerOnly && ::fchmod(::fileno(out.Stream()), S_IRUSR | S_IWUSR) != 0) {
        error = "cannot restrict access to \"" + target + "\"";
        return cx0714::kErrFile;
    }
    const bool written = std::fwrite(enciphered.data(), 1, enciphered.size(), out.Stream()) == enciphered.size();
    if (!written || !out.Commit()) {
        error = out.GetError().empty() ? "cannot write \"" + target + "\"" : out.GetError();
        return cx0714::kErrFile;
    }
    return rc;
}

bool ChainHoldsSecrets(const XcfProject& project)
{
    for (int c = 0; c < project.GetChainCount(); ++c) {
        const XcfChain* chain = project.GetChain(c);
        for (int i = 0; i < chain->GetDeviceCount(); ++i) {
            const SecurityOption* s = chain->GetDevice(i)->GetDeviceOption()->GetSecurityOption();
            if (s && s->HoldsSecret())
                return true;
        }
    }
    return false;
}

} // namespace chain
