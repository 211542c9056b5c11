#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include "ieee1532/BsExporter.h"

// A writer that breaks long SVF lines at a width: a wrapped statement goes
// on one tab stop deeper than its first character, a wrapped comment with
// its "!" and blanks, and in a comment that begins with "[" each further "["
// starts a line. Tabs are expanded to stops every 8 columns.
class BsLineFormatter : public BsOutputWriter {
public:
    // Widths up to 40 format at 40.
    BsLineFormatter(std::ostream& target, uint16_t width);
    void Finish() override { Flush(); }
    // Formats what was written so far, then returns an empty piece to write to.
    std::ostream& Stream() override;
    void Flush();

private:
    void LineBreak();
    void Put(char c);

    std::ostream& m_target;
    std::unique_ptr<std::ostringstream> m_pending;
    int m_state = 0; // 0 line start, 1 statement, 2 comment lead-in, 3 comment, 4 comment of "[" pieces
    uint16_t m_width;
    uint16_t m_column = 0;
    std::string m_prefix;
};

// Writes the chain states as an SVF file. The extended dialect writes the
// read and CRC fields into the SDR statement; the standard one writes them
// as comments.
class BsSvfExporter : public BsFileExporter {
public:
    // BsErrorBadParameter for a fill bit other than '0' and '1'.
    BsSvfExporter(const std::string& fileName, bool extended, uint16_t lineWidth, char fillBit);
    ~BsSvfExporter() override;

    void Initialize(const BsState& state) override;
    void ShiftInstruction(const BsBitString& bits, const BsState& state) override;
    void ShiftData(const BsBitString& bits, const BsState& state) override;
    void ShiftDataCompare(const BsBitString& expected, const BsBitString& mask, const BsState& state) override;
    void Wait(const BsWaitTime& wait, const BsState& state) override;
    void IllegalState(const BsState& state) override;
    void WriteHeader() override;
    void WriteTrailer() override;
    std::unique_ptr<BsOutputWriter> CreateWriter(std::ostream& stream) override;

private:
    std::ostream& Begin(const BsState& state);

    char m_fill;
    bool m_extended;
    uint16_t m_width;
};
