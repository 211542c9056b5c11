#pragma once

// What follows a scan's shifts: the compare under the mask, the scan
// report in the log, the bit map in the output file, and the result rule.

#include <cstdint>
#include <string>
#include <vector>

#include "cable/Engine.h"

namespace cablelink {

// A row's last (n + 7) / 8 bytes in shift order (array byte k is row byte
// size - 1 - k), and back.
std::vector<uint8_t> ShiftOrderOf(BByteBuffer* row, int n);
std::vector<uint8_t> RowOrderOf(const std::vector<uint8_t>& shiftOrder, int n);

// Compares the received TDO (row order, aligned with the TDO buffer by the
// last bytes) with the expected TDO under the mask and returns the number of
// differing bits; in capture mode stores it into the TDO buffer instead.
int CompareOrStore(const ScanArgs& scan, const std::vector<uint8_t>& received);

// The report is due: continue-on-error or debug mode on, or a failed
// compare outside a loop.
bool ReportDue(const EngineState& s, int errors);

// The result of a scan with `errors` differing bits.
int ScanResult(const EngineState& s, int errors);

// The hexadecimal text of the last `count` bytes of a buffer.
std::string HexTail(BByteBuffer* buffer, int count);

// The report's first lines: the row banner, header and trailer lengths, the
// scan length (to the host as well when `scanLineToHost`), TDI, expected
// TDO and mask.
void WriteReportHead(EngineState& s, EngineLog& log, const ScanArgs& scan, bool scanLineToHost);
// One "Bits Error" line per unmasked differing bit, ten at most.
void WriteBitErrors(EngineLog& log, const ScanArgs& scan, const std::vector<uint8_t>& received);
// The byte-mode scan's "Bits Error" lines: positions from 1 at the scan's
// most significant bit, an empty line after each, ten at most.
void WriteByteBitErrors(EngineLog& log, const ScanArgs& scan, const std::vector<uint8_t>& received);
// One character per scan bit into the output file.
void WriteBitMap(EngineLog& log, const ScanArgs& scan, const std::vector<uint8_t>& received);

// Reports when due, sets the error code, and gives the result: a failure
// when the report's log or output file cannot be opened.
int FinishScan(EngineState& s, EngineLog& log, const ScanArgs& scan, const std::vector<uint8_t>& received, int errors);
// The same for a scan with the parity pattern: the received TDO (when it was
// taken) and the pattern that came back.
int FinishParityScan(EngineState& s, EngineLog& log, const ScanArgs& scan, const std::vector<uint8_t>* received,
                     unsigned char pattern, unsigned char returned, int errors);

} // namespace cablelink
