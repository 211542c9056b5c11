#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "fusedata/SvpData.h"
#include "platform/filewriter/AtomicFile.h"
#include "platform/xmlwalker/XmlWalker.h"

class SvpCalc;

// Reader and writer of the DIV_Avid_Iviz file, the XML form of a fuse-data
// set. Build it on the stack, initialise it for one file and one direction,
// then Read (and GetSvpData) or SetSvpData and Write.
//
// Reading is strict: a row must hold exactly the row's bytes, as
// hexadecimal digits or as an expression that evaluates to them; anything
// else fails the read. Writing goes to a temporary file beside the target,
// which replaces the target only when the whole set was written.
class SvpDataCodec : public XmlWalker {
public:
    enum : int {
        kErrBadData = -1,        // a malformed row or attribute, or a second root
        kErrNoField = -2,        // no data field can be added
        kErrMisplaced = -3,      // an element outside its parent element
        kErrNoRow = -4,          // no row can be added
        kErrOutput = -5,         // the output file cannot be opened or written
        kErrNoData = -6,         // Write without a set
        kErrNotFuseData = -7,    // the root element is not DIV_Avid_Iviz
        kErrScanState = -29,     // the walker reported an item to skip that is no tag
    };
    static constexpr unsigned kErrorGroup = 5;
    // No device has a wider fuse row, nor more fuse data in one set (the
    // programming and mask images of the largest devices, 32 MiB); a file
    // asking for more is refused before its rows are built.
    static constexpr int64_t kMaxRowBits = int64_t(1) << 28;
    static constexpr int64_t kMaxSetBits = int64_t(1) << 28;

    // Element codes.
    enum : uint32_t {
        kTagRoot = 1000,         // "DIV_Avid_Iviz"
        kTagComment = 1001,      // "Comment"
        kTagDataField = 1002,    // "DataField"
        kTagFieldBlock = 1003,   // "FieldBlock"
    };

    SvpDataCodec();
    ~SvpDataCodec() override;

    // Drops the held set and any unfinished output, binds the file (a
    // relative name is taken in directory) and, in mode "write" or "WRITE",
    // prepares the output. 0 or a negative code.
    int InitSvpDataFile(const char* file, const char* directory, const char* mode);
    // Rows with a run of seven or more equal bytes are written as repeat
    // expressions when on.
    void WriteExpression(bool on) { m_bWriteExpression = on; }
    // Writes the held set and replaces the target with it: 0, -6 without a
    // set, -5 when the output cannot be written (the target is untouched).
    int Write();
    // Reads the file into a new held set: 0 or a negative code.
    int Read();
    // Holds a deep copy of data (null changes nothing).
    void SetSvpData(SvpData* data);
    // The held set, owned by the codec.
    SvpData* GetSvpData() { return m_pSvpData.get(); }
    const char* GetSvpDataFilename();

protected:
    int OnInitialize() override;
    int OnSetStartTag() override;
    int OnSetEndTag() override;

private:
    int WriteSet();
    int ReadSvpData(int parent);
    int ProcessStartTag(XMLNode* node, int parent);
    int ReadFieldBlock(XMLNode* node);
    int ParseRow(std::string_view text, std::string& bytes, std::size_t expected, std::string& why);
    int AssignTagEnumValue(XMLNode* node);
    int SetOutputFile(const char* fullName);
    int IsHexDigit(char c);
    int Report(int code, const std::string& detail);

    std::unique_ptr<SvpData> m_pSvpData;
    std::unique_ptr<platform::AtomicFile> m_output;
    std::string m_strOutputFile;
    bool m_bHasOutputFile = false;
    bool m_bWriteExpression = false;
    std::unique_ptr<SvpCalc> m_calc;   // evaluator of expression rows, made on first use
    int64_t m_bitsRead = 0;            // of all rows read so far
};
