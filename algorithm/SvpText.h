#pragma once

// Texts shared by the file outputs of the execution interface: state and
// signal names, hexadecimal data rows and the cutting of comment texts.

#include <memory>
#include <string>
#include <vector>

#include "base/BByteBuffer.h"

namespace svpport {

// The name a state is written by ("RESET", "IDLE", "IRPAUSE", "DRPAUSE",
// "EXECUTE", "SHIFT", "DRCAPTURE"); "" for a state without one (0, the
// shift states, unknown numbers).
const char* StateName(int state);

// "ON", "OFF", "X", "ABSENT"; "" for any other level.
const char* SignalWord(int signal);

// Appends the hexadecimal digits of the low `bits` bits of a scan row: the
// last (bits + 7) / 8 bytes of the buffer, highest first, (bits + 3) / 4
// upper-case digits. After every buffer byte whose index is 39 modulo 40,
// unless it is the last, the row goes on on a new line ("\n\t\t\t ").
// Bytes the buffer lacks (or a null buffer) count as 0.
void AppendDataRow(std::string& out, int bits, const BByteBuffer* data);

// The `bits` bits of a row that lie `offset` bytes before its end, as a row
// of ceil(bits / 8) bytes of their own; bytes the source lacks are 0. Null
// for a null source.
std::unique_ptr<BByteBuffer> SliceRow(const BByteBuffer* source, long offset, int bits);

// A row of ceil(bits / 8) bytes, each `value`.
std::unique_ptr<BByteBuffer> FilledRow(int bits, unsigned char value);

// Cuts a comment text into its pieces: the text is trimmed, then cut before
// every "!" that follows a blank or a line break. A "!" right after a
// printable character ("Done!") is ordinary text. Each piece is trimmed.
std::vector<std::string> CommentPieces(const char* text);

// The lines of a text, each trimmed; empty lines are dropped.
std::vector<std::string> TrimmedLines(const std::string& text);

// A piece as comment lines: its first line as it stands, every further line
// of it (which cannot begin with "!") with the prefix "! ", so that no line
// of the piece leaves the comment. Lines end with "\n".
std::string CommentLines(const std::string& piece);

// Trims characters outside '!' to '~' at both ends, as BString does.
std::string Trimmed(const std::string& text);

} // namespace svpport
