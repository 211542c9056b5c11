#pragma once

#include <array>
#include <string>
#include <vector>

#include "bitstream/XFPCRCFactory.h"
#include "bitstream/templates/XFPTemplate.h"

class BByteBuffer;
class SVFDataField;
class XFPFrameComponentModel;
class XFPFrameModel;

// The base of the templates whose bitstreams are a stream of configuration
// commands: header bytes, a synchronisation preamble (0xBD), then command
// bytes that each introduce one frame of a fixed layout. It parses such a
// stream into frames, builds the same frames from fuse data, checks and
// recalculates the frame CRCs and switches the security and verify-ID
// frames. The commands after the preamble are dispatched through a table
// from command byte to handler; a family template replaces or adds entries
// and overrides the handlers whose layout differs.
class XFPTemplateFrameBase : public XFPTemplate {
public:
    // The layout of a frame of the standard handler: a command, its
    // command information, at most one data component, a CRC when announced.
    enum class FrameKind { Other, ResetAddress, ControlRegister0, ResetCRC, Usercode, ProgramSecurity, ProgramDone, VerifyID, SED };
    struct FrameLayout {
        const char* frame;
        const char* data;  // null: no data component
        int dataBytes;
        const char* tag;   // null: untagged
        FrameKind kind;
    };

    XFPTemplateFrameBase(BLog& log, DeviceInfo& device);
    ~XFPTemplateFrameBase() override;

    void Clear() override;
    int BuildModel(XFPBitstreamModel& model, const std::vector<unsigned char>& bytes) override;
    int BuildModel(XFPBitstreamModel& model, SvpData& data) override;
    int BuildModel(XFPBitstreamModel& model, const char* fileName) override;
    void Secure(eSecure request, XFPBitstreamModel& model, bool recalcCRC) override;
    void VerifyID(eIgnoreID request, XFPBitstreamModel& model, bool recalcCRC) override;
    int AutoCalculateCRC(XFPBitstreamModel& model) override;
    bool IsIDIgnored(const XFPBitstreamModel& model) const override;
    bool IsSecured(const XFPBitstreamModel& model) const override;
    bool IsCalculateCRC(const XFPBitstreamModel&) const override { return m_calculateCRC; }
    void SetCalculateCRC(bool on) override { m_calculateCRC = on; }
    XFPCRCFactory* GetCRCCalculator() override { return &m_crcCalculator; }

    void SetCRCRecalculation(bool on) { m_crcRecalculation = on; }

    // The parser.
    virtual bool ProcessCommand(unsigned char command, XFPBitstreamModel& model);
    virtual bool ReadNextByte(unsigned char& out);
    virtual bool CreateDummy(unsigned char b, XFPBitstreamModel& model);
    virtual bool CreateCommandInfo(XFPFrameModel& frame, bool& crcFollows);
    virtual bool CreateIncrementCommandInfo(XFPFrameModel& frame, bool& crcFollows);
    virtual bool CreateEBRCommandInfo(XFPFrameModel& frame, bool& crcFollows);
    virtual bool CreateNOOPCommandInfo(XFPFrameModel& frame);
    virtual bool CreateCRC(XFPFrameModel& frame);
    virtual bool CreatePreamble(unsigned char command, XFPBitstreamModel& model);
    virtual bool CreateResetAddress(unsigned char command, XFPBitstreamModel& model);
    virtual bool CreateClearAll(unsigned char command, XFPBitstreamModel& model);
    virtual bool CreateWriteIncrement(unsigned char command, XFPBitstreamModel& model);
    virtual bool CreateReadIncrement(unsigned char command, XFPBitstreamModel& model);
    virtual bool CreateWriteUsercode(unsigned char command, XFPBitstreamModel& model);
    virtual bool SkipCommand03(unsigned char command, XFPBitstreamModel& model);
    virtual bool CreateWriteControlRegister0(unsigned char command, XFPBitstreamModel& model);
    virtual bool SkipCommand04(unsigned char command, XFPBitstreamModel& model);
    virtual bool CreateResetCRC(unsigned char command, XFPBitstreamModel& model);
    virtual bool CreateWriteCRC(unsigned char command, XFPBitstreamModel& model);
    virtual bool SkipCommand06(unsigned char command, XFPBitstreamModel& model);
    virtual bool CreateProgramSecurity(unsigned char command, XFPBitstreamModel& model);
    virtual bool CreateProgramDone(unsigned char command, XFPBitstreamModel& model);
    virtual bool SkipCommand07(unsigned char command, XFPBitstreamModel& model);
    virtual bool CreateVerifyID(unsigned char command, XFPBitstreamModel& model);
    virtual bool CreateBypass(unsigned char command, XFPBitstreamModel& model);
    virtual bool CreateFlowThrough(unsigned char command, XFPBitstreamModel& model);
    virtual bool CreateNOOP(unsigned char command, XFPBitstreamModel& model);
    virtual bool CreateSEDCRC(unsigned char command, XFPBitstreamModel& model);
    virtual bool SkipCommand(unsigned char command, XFPBitstreamModel& model);

    // The steps of the build from fuse data, in the order of the build.
    virtual bool CreateHeaderFrameFromSVFPlus(XFPBitstreamModel& model);
    virtual bool CreateVerifyIDFrameFromSVFPlus(XFPBitstreamModel& model);
    virtual bool CreateControlRegister0FrameFromSVFPlus(XFPBitstreamModel& model);
    virtual bool CreateResetAddressFrameFromSVFPlus(XFPBitstreamModel& model);
    virtual bool CreateWriteIncrementFrameFromSVFPlus(XFPBitstreamModel& model);
    virtual bool CreateFuseDataFrameFromSVFPlus(XFPBitstreamModel& model);
    virtual bool CreateEndFuseDataFrameFromSVFPlus(XFPBitstreamModel& model);
    virtual bool CreateUsercodeFrameFromSVFPlus(XFPBitstreamModel& model);
    virtual bool CreateSEDCRCFrameFromSVFPlus(XFPBitstreamModel& model);
    virtual bool CreateProgramSecurityFrameFromSVFPlus(XFPBitstreamModel& model);
    virtual bool CreateProgramDoneFrameFromSVFPlus(XFPBitstreamModel& model);
    virtual bool CreateEndFrameFromSVFPlus(XFPBitstreamModel& model);

protected:
    using CommandHandler = bool (XFPTemplateFrameBase::*)(unsigned char, XFPBitstreamModel&);
    using BuildStep = bool (XFPTemplateFrameBase::*)(XFPBitstreamModel&);

    // The handler of command bytes after the preamble (null: invalid).
    void SetCommand(unsigned char command, CommandHandler handler) { m_commands[command] = handler; }
    void SetCommandPair(unsigned char withCrc, CommandHandler handler);
    void ClearCommands() { m_commands.fill(nullptr); }
    bool DispatchCommand(unsigned char command, XFPBitstreamModel& model);

    bool CreateStandardFrame(unsigned char command, XFPBitstreamModel& model, const FrameLayout& layout);
    bool IsJuvo2() const { return m_templateType == "Juvo2 Template"; }
    // Reads count bytes into the component; "End of bitstream.\n" at the end.
    bool ReadBytes(XFPFrameComponentModel& component, long count);
    // The same for bytes that must all be expected.
    bool ReadFixedBytes(const XFPFrameModel& frame, XFPFrameComponentModel& component, int count,
                        unsigned char expected);
    bool EndOfBitstream() const;
    // The standard ID check of the "IDCode" component (4 bytes).
    bool ReadIDCode(XFPFrameModel& frame, XFPFrameComponentModel& component);
    int RowBytes() const;
    // The command byte of a fuse-data build: with bit 7 clear in the CRC
    // form, else set.
    unsigned char CommandByForm(unsigned char withCrc) const;
    // The CRC register's value, high byte first, into a new "CRC" component;
    // then the register is reset.
    void AddCalculatedCRC(XFPFrameModel& frame);

    // Fuse-data access; the missing-field message and null when absent.
    SVFDataField* RequireField(const char* name) const;
    BByteBuffer* RequireRow(const char* name, int row) const;
    bool MissingField(const char* name) const;
    static void FillReversed(XFPFrameComponentModel& component, const BByteBuffer& row);
    // The start of every build from fuse data.
    void BeginFuseDataBuild(XFPBitstreamModel& model, SvpData& data);
    // The twelve steps of the standard fuse-data build, with the step in
    // the place of the SED CRC frame.
    std::vector<BuildStep> StandardBuildSteps(BuildStep sedStep) const;
    // The byte joins the last frame when it is a "NOOP Frame", else a new one.
    static void AddNoopByte(unsigned char command, XFPBitstreamModel& model);
    // A new component of the (last) "Header Frame", created when missing,
    // holding the byte and the next byte of the bitstream.
    bool ReadHeaderPair(XFPBitstreamModel& model, const char* component, unsigned char first,
                        XFPFrameModel** header = nullptr);
    // Runs the codec over the "Data" of every fuse-data frame; false when it
    // refuses one.
    template <class Codec> bool ForEachDataRow(XFPBitstreamModel& model, Codec codec)
    {
        for (int i = 0; i < model.GetFuseDataFrameCount(); ++i) {
            XFPFrameModel* frame = model.GetFuseDataFrame(i);
            XFPFrameComponentModel* data = frame != nullptr ? frame->GetComponent("Data", false) : nullptr;
            if (data != nullptr && !codec(*data))
                return false;
        }
        return true;
    }
    // The end of a compression or expansion: the CRCs when asked, the size
    // report, and -11 for a compression without gain. A failure puts the
    // frames of the snapshot back.
    int FinishCompression(XFPBitstreamModel& model, xfp::FrameSnapshot& snapshot, bool compress, float before,
                          bool recalcCRC);
    // Runs the steps in order; false at the first that fails.
    bool RunSteps(XFPBitstreamModel& model, const std::vector<BuildStep>& steps);
    // Right alignment and CRC recalculation at the end of a fuse-data build.
    int FinishFuseDataBuild(XFPBitstreamModel& model, bool fill);
    // The parse loop over the attached source.
    int ParseBytes(XFPBitstreamModel& model);
    // The bit of Control Register 0 that a fuse-data build clears (the
    // compression bit).
    virtual int ControlRegisterBuildClearBit() const { return 20; }
    // Reads the "Data" of one write-increment row.
    virtual bool ReadDataRow(XFPFrameComponentModel& data);
    // A "Write Increment Frame" announcing count rows with CRCs.
    void AddWriteIncrementFrame(XFPBitstreamModel& model, int count);

    XFPCRCFactory m_crcCalculator;
    int m_dataCount = 0;
    bool m_programDone = false;
    bool m_crcRecalculation = false;
    bool m_sedSeen = false;
    bool m_verifyIDSeen = false;
    bool m_securitySeen = false;
    bool m_crcCommandForm = false;
    bool m_calculateCRC = false;
    bool m_readFromBuffer = false;
    int m_readIndex = 0;
    std::vector<unsigned char> m_buffer;
    // Fuse-data builds: the row of "FuseArray_TDI" where the next section
    // of data frames starts, and the rows the field must hold (0: as many
    // as the section announces).
    int m_nextRow = 1;
    int m_totalRows = 0;

private:
    std::array<CommandHandler, 256> m_commands{};
};
