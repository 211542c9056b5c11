#pragma once

#include <map>
#include <vector>

#include "bitstream/templates/XFPTemplateFrameBase.h"

// The "Program" template of "Juvo2 Template": the command-driven frames
// under the family's own command numbers, data-carrying commands with a
// 16-bit count (one CRC per data frame or one for all), embedded-block RAM
// and PCS frames, and a compression of the data frames by a per-bitstream
// code table kept in a "Store Compress Frame". Its fuse data carries the
// command stream itself in the rows of "FuseArray_TDI" and "EFuseArray_TDI".
class XFPTemplateJuvo2Config : public XFPTemplateFrameBase {
public:
    class FuseStream;

    using CodeMap = std::map<unsigned char, unsigned char>;

    XFPTemplateJuvo2Config(BLog& log, DeviceInfo& device);

    using XFPTemplateFrameBase::BuildModel;
    void Clear() override;
    int BuildModel(XFPBitstreamModel& model, SvpData& data) override;
    int Compress(eCompress request, XFPBitstreamModel& model, bool recalcCRC) override;
    int SetBitstreamFrequency(XFPBitstreamModel& model, const char* frequency, bool recalcCRC) override;
    void GetFrequency(const XFPBitstreamModel& model, std::string& out) const override;
    bool IsCompressed(const XFPBitstreamModel& model) const override;
    bool CreateWriteIncrement(unsigned char command, XFPBitstreamModel& model) override;
    bool CreateNOOP(unsigned char command, XFPBitstreamModel& model) override;

    virtual bool CreateStoreCompress(eCompress request, XFPBitstreamModel& model, bool unused);
    virtual bool WritePCSFrame(unsigned char command, XFPBitstreamModel& model);
    virtual bool WriteStoreCompress(unsigned char command, XFPBitstreamModel& model);
    virtual bool WriteEBRFrame(unsigned char command, XFPBitstreamModel& model);
    virtual bool WriteEBRAddressFrame(unsigned char command, XFPBitstreamModel& model);
    virtual bool CreateStoreCompressFrameFromSVFPlus(XFPBitstreamModel&) { return true; }
    virtual bool CreateJuvo2DataFrameCommandInfo(XFPFrameModel& frame, bool& crcPresent, bool& singleCrc);

    void BuildCodeMap(int* histogram);
    int BuildDeCodeMap(XFPBitstreamModel& model);
    // Cuts the compressed data frames of a write increment out of the rest
    // of the stream; false when they would reach past its end.
    bool CreateCompressBitstreamBody(bool singleCrc, bool crcPresent);
    const CodeMap& GetCodeMap() const { return m_codeMap; }
    const CodeMap& GetDecodeMap() const { return m_decodeMap; }
    const std::vector<unsigned char>& GetCompressionCodes() const { return m_compressionCodes; }

private:
    // Where a "Store Compress Frame" stands: in front of the first
    // "Control Register 0 Frame" before any "Reset Address Frame", else in
    // front of the "Program Security Frame", else the "Reset Address Frame".
    static XFPFrameModel* StoreCompressPlace(XFPBitstreamModel& model);
    bool CheckCompressedCRC(XFPFrameModel& frame, std::size_t& cursor);
    // In a build from fuse data: takes the 0xFF just read, and those after
    // it, as filler rather than the start of a frame; false when they are
    // none.
    bool SkipFuseDataFiller(unsigned char command, XFPBitstreamModel& model);

    CodeMap m_codeMap;
    CodeMap m_decodeMap;
    std::vector<unsigned char> m_compressionCodes;
    std::vector<unsigned char> m_compressedBody;
    std::vector<int> m_frameLengths;
    bool m_storeCompress = false;
    bool m_compressedData = false;
    FuseStream* m_fuseStream = nullptr; // the stream of a build from fuse data
    std::size_t m_ebrStart = 0;         // where its block RAM data starts; 0: not known
};
