#pragma once

#include "programs/tarkon/cablescan/CChainScanner.h"

namespace kestrad {

// The chain scanner's rules in Kestrad: TRST and QOREN driven low, no
// "Custom" limited scan, the JTAG scan through Pause-DR, the older protocol
// without execute steps, waits where the cable queue would be flushed, no
// debug mode, no alternative names or I/O vectors, one-bit bypass registers,
// programming operations only, and ID instructions chosen by family name.
const dialogs::ScannerFlavour& ChainScannerFlavour();

} // namespace kestrad
