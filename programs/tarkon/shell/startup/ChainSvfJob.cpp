#include "programs/tarkon/shell/startup/ChainSvfJob.h"

#include "programs/tarkon/shell/output/MessageSinks.h"

namespace tarkon {

int BuildChainSvf(ShellContext& context, XcfProject&, const ChainSvfRequest&)
{
    DisplayMessage(context, "\r\nSVF generation is not part of this version of tarkon. Cannot continue.\r\n");
    return -17;
}

} // namespace tarkon
