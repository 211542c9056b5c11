#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cable/BitStream.h"

class DeviceInfo;
class MDROption;
class SecurityOption;

namespace platform {
class AtomicFile;
}

// Writes one device's algorithm file from its family's template: copies the
// template line by line and replaces the keywords that stand where a
// device's values belong with values from the device record, the chain
// around the device, the device's options and texts the caller gives.
//
// A template may be enciphered with the suite's file cipher; it is then
// deciphered in memory. The output is written to a temporary file beside the
// target, which replaces the target only when Write has written all of it; a
// failed or missing Write leaves the target untouched. An output that holds
// a security key gets mode 0600.
// A composition with the values that change from one device of a chain to
// the next (the lengths and bit texts of the chain frame around the device,
// the save-file name) replaced by marks: devices whose marked texts are equal
// can run one reading of it, each with its own values put in place.
struct SvpMarkedComposition {
    struct Value {
        std::string mark;
        std::string value;
        // A frame length of 0: the statement ends after the length (" 0;").
        bool endsStatement = false;
    };
    // Empty when some value could not stand in for its mark exactly.
    std::string text;
    std::vector<Value> values;
};

class SvpComposer {
public:
    // Keyword indexes (the order in which a line is searched).
    enum : uint16_t {
        kDEVICE_NAME, kINSTRUCTION_REGISTER_LENGTH, kDEVICE_ROW_WIDTH, kADDRESS_REGISTER_LENGTH,
        kADDRESS_LENGTH, kINI_ADDRESS, kDEVICE_ID_LENGTH, kDEVICE_USERCODE_LENGTH, kBSCAN_REGISTER_LENGTH,
        kBSCAN_LENGTH, kBSCAN_DATA, kPROGRAMING_PULSE_WIDTH, kVERIFY_PULSE_WIDTH, kERASE_PULSE_WIDTH,
        kID_DATA, kHDR_LENGTH, kHIR_LENGTH, kTDR_LENGTH, kTIR_LENGTH, kTOTAL_HID_LENGTH, kTOTAL_TID_LENGTH,
        kDEVICE_ID_MASK, kFILE_SAVE, kIO_STATE, kARCHITECH_LENGTH, kBYPASS_INSTRUCTION_LENGTH,
        kBYPASS_INSTRUCTION_PATTERN, kBYPASS_DATA_LENGTH, kBYPASS_DATA_PATTERN, kTOTAL_FUSE_MAP,
        kARCHITECH_ROW, kBSCAN_MASK, kMDR_DELAY, kMDR_QOREN, kMDR_BSCANPROGRAM, kMDR_BSCANPROGRAMMASK,
        kMDR_BSCANHIGH, kMDR_BSCANLOW, kMDR_LVDS, kSECURITY_DATA, kSECURITY_KEYLOCK, kMDR_TRST,
        kDEVICE_REAL_ROW_WIDTH, kDEVICE_CFG_ROW_WIDTH, kDEVICE_UFM_ROW_WIDTH, kSLAVE_ADDRESS_WRITE,
        kSLAVE_ADDRESS_READ,
        kKeywordCount,
        kNoKeyword = 0xFFFF,
    };
    static const char* const kKeywords[kKeywordCount];
    // How every mark of a marked composition begins.
    static constexpr const char* kMarkStart = "@@";

    SvpComposer();
    SvpComposer(const SvpComposer&) = delete;
    SvpComposer& operator=(const SvpComposer&) = delete;
    // Drops an output that Write did not complete.
    ~SvpComposer();

    // Keeps a copy of the device, checks the directory and prepares the
    // output file. False for a null device, a directory that is not there
    // and an output that cannot be created.
    bool InitSvpComposer(DeviceInfo* device, const char* directory, const char* outputFile);
    // The same, then keeps the header and trailer lengths and bit texts, the
    // protocol text, the boundary-scan data, I/O state and mask texts,
    // copies of the bypass streams and options, the dynamic function text
    // and the I2C slave address (read address: the address with bit 7 set).
    // Null pointers leave their field as it was.
    bool InitSvpComposer(DeviceInfo* device, const char* directory, const char* outputFile, int hdrLength,
                         const char* hdrPattern, int hirLength, const char* hirPattern, int tdrLength,
                         const char* tdrPattern, int tirLength, const char* tirPattern, const char* protocol,
                         const char* bscanData, const char* ioState, jtagShiftBitStream* bypassInstruction,
                         jtagShiftBitStream* bypassData, const char* bscanMask, const char* dynamicText,
                         MDROption* mdr, SecurityOption* security, unsigned char slaveAddress);

    // Writes the output from the template set by the reader and replaces
    // the target with it. False when the template cannot be read or
    // deciphered, or the output cannot be written.
    bool Write();
    // From here on Write composes without a file: the output is neither
    // opened nor written, and the bytes it would hold are kept for
    // TakeComposed (a caller that may need no file at all).
    void ComposeOnly() { m_composeOnly = true; }
    std::string TakeComposed() { return std::exchange(m_composed, {}); }
    // Whether the last composition holds a security key.
    bool HoldsKey() const { return m_holdsKey; }
    // Writes composed bytes as Write does (replacing the file, readable by
    // its owner alone where they hold a key); false with the reason in error.
    static bool WriteComposed(const std::string& path, const std::string& bytes, bool holdsKey, std::string& error);
    // Why the output could not be opened or written, in the system's words
    // with the file's name; empty otherwise.
    const std::string& GetWriteError() const { return m_writeError; }
    // What the last Write composed, in its marked form.
    const SvpMarkedComposition& GetMarkedComposition() const { return m_marked; }

    // For a stream of at least one bit: the held stream becomes a copy;
    // returns it. Null for an empty stream (nothing changes).
    jtagShiftBitStream* SetBypassInstruction(jtagShiftBitStream& stream);
    jtagShiftBitStream* SetBypassData(jtagShiftBitStream& stream);
    jtagShiftBitStream* GetBypassInstruction() const { return m_bypassInstruction.get(); }
    jtagShiftBitStream* GetBypassData() const { return m_bypassData.get(); }

    // '0'-'9', 'A'-'F' for 0-15; the character 0 for any other value.
    static char Hex2HexAnsi(unsigned char value);

private:
    friend class SvpReader;

    bool SetDefaultDir(const char* directory);
    bool SetOutputFile(const char* path);
    // Keeps the template path; false when it is empty or cannot be read.
    bool SetFileTemplate(const char* path);
    // The index of the first keyword of the table that stands in the line.
    uint16_t GetKeyWord(std::string_view line) const;
    // The same, searching the whole line for each keyword.
    static uint16_t KeyWordIn(std::string_view line);

    bool ReadTemplate(std::string& text) const;
    // Composes one line; the keyword it held, or kNoKeyword.
    uint16_t ComposeLine(std::string_view line, std::string& out);
    static bool IsPerDeviceKeyword(uint16_t keyword);
    std::string KeywordValue(uint16_t keyword) const;
    std::string InitialAddress() const;
    std::string BoundaryScanLine(const std::string& text) const;
    std::string IdDigits(bool mask) const;
    void RegisterForm(std::string_view line, std::size_t at, uint16_t keyword, std::string& out) const;
    // The marked form of a line that holds a per-device value; false when
    // the mark could not stand in for the value exactly.
    bool MarkLine(std::string_view line, uint16_t keyword, std::string& out);
    void CombinedForm(std::string_view line, std::string& out) const;
    std::string MdrVectorLine(bool high) const;
    bool IsRowWidthFamily() const;
    std::string FileSaveName() const;

    int m_hdrLength = 0;
    int m_hirLength = 0;
    int m_tdrLength = 0;
    int m_tirLength = 0;
    std::string m_hdrPattern;
    std::string m_hirPattern;
    std::string m_tdrPattern;
    std::string m_tirPattern;
    std::string m_protocol = "JTAG";
    std::string m_bscanData;
    std::string m_ioState;
    std::string m_bscanMask;
    std::string m_dynamicText;
    std::unique_ptr<MDROption> m_mdr;
    std::unique_ptr<SecurityOption> m_security;
    unsigned char m_slaveWrite = 0;
    unsigned char m_slaveRead = 0;
    std::unique_ptr<platform::AtomicFile> m_output;
    std::string m_outputName;
    std::string m_writeError;
    std::string m_template;
    std::string m_defaultDir;
    std::unique_ptr<DeviceInfo> m_device;
    std::unique_ptr<jtagShiftBitStream> m_bypassInstruction;
    std::unique_ptr<jtagShiftBitStream> m_bypassData;
    bool m_holdsKey = false;
    bool m_composeOnly = false;
    std::string m_composed;
    SvpMarkedComposition m_marked;
};
