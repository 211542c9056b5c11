#pragma once

#include <map>
#include <vector>

#include "bitstream/templates/XFPTemplateCipherConfig.h"

// The "Program" template of "Rovip3 Template": the encrypting format with
// byte-code compression of the data rows (a table of the 13 most frequent
// bytes stored in a "Store Compress Frame"), the embedded block RAM frames,
// the expansion preamble of its encrypted layout and its own place for the
// no-operation bytes after the verify-ID frame.
class XFPTemplateRovip3Config : public XFPTemplateCipherConfig {
public:
    using CodeMap = std::map<unsigned char, unsigned char>;

    XFPTemplateRovip3Config(BLog& log, DeviceInfo& device);

    using XFPTemplateCipherConfig::BuildModel;
    void Clear() override;
    int BuildModel(XFPBitstreamModel& model, SvpData& data) override;
    int Compress(eCompress request, XFPBitstreamModel& model, bool recalcCRC) override;
    // Keeps the code tables across the rebuild, which clears the template.
    int AutoCalculateCRC(XFPBitstreamModel& model) override;
    bool ProcessCommand(unsigned char command, XFPBitstreamModel& model) override;
    bool CreateNOOP(unsigned char command, XFPBitstreamModel& model) override;
    ModeLayout GetModeLayout(eConfigMode mode) const override;

    virtual bool CreateStoreCompress(eCompress request, XFPBitstreamModel& model, bool recalcCRC);
    virtual bool WriteStoreCompress(unsigned char command, XFPBitstreamModel& model);
    virtual bool WriteEBRFrame(unsigned char command, XFPBitstreamModel& model);
    virtual bool ReadEBRFrame(unsigned char command, XFPBitstreamModel& model);
    virtual bool CreateExpansionEncryptedPreamble(unsigned char b, XFPBitstreamModel& model);
    virtual bool CreateExpansionKeyHash(unsigned char b, XFPBitstreamModel& model);
    virtual bool CreateStoreCompressNOOP(unsigned char command, XFPBitstreamModel& model);
    virtual bool CreateStoreCompressFrameFromSVFPlus(XFPBitstreamModel& model);

    // The code table of a compression from the counts of the byte values.
    void BuildCodeMap(int counts[256]);
    // The decode table from the model's "Store Compress Frame"; 0 or -1.
    int BuildDeCodeMap(XFPBitstreamModel& model);
    const CodeMap& GetCodeMap() const { return m_codeMap; }
    const CodeMap& GetDecodeMap() const { return m_decodeMap; }
    const std::vector<unsigned char>& GetCompressionCodes() const { return m_compressionCodes; }

protected:
    bool ReadDataRow(XFPFrameComponentModel& data) override;
    unsigned char EncryptedPreambleByte() const override { return 0xBF; }
    bool HasExpansionPreamble() const override { return true; }
    bool PreparesSlaveParallel() const override { return false; }
    int KeyMixSteps(const XFPBitstreamModel& model) const override;
    int PrepareCalculatedCRC(XFPBitstreamModel& model) override;

private:
    bool m_expansionPreambleSeen = false;
    bool m_storeCompressSeen = false;
    bool m_noopAfterStoreCompress = false;
    CodeMap m_codeMap;
    CodeMap m_decodeMap;
    std::vector<unsigned char> m_compressionCodes;
};

namespace xfp {

// The decode map (code 1 to 0x00, codes 2 to 14 to the 13 compression
// codes) and the code map (the reverse, first code of a byte) of a
// compressed model's "Store Compress Frame"; false, with code 1 alone,
// when the model has none.
bool Rovip3CodeMaps(const XFPBitstreamModel& model, XFPTemplateRovip3Config::CodeMap& decode,
                    XFPTemplateRovip3Config::CodeMap& code);

} // namespace xfp
