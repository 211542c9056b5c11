#pragma once

#include <string>
#include <vector>

#include "bitstream/XFPTypes.h"

class BLog;
class CEncryptionKeyMode;
class DeviceInfo;
class SvpData;
class XFPBitstreamModel;
class XFPGenerateFile;
class XFPTemplate;

// The front door of the bitstream library: creates the family template for
// a template name and an operation, builds models from files, bytes or fuse
// data, creates the output writers, converts a bitstream or fuse data into
// one output file, and cascades, merges and splits bitstreams into PROM
// files. Stateless; every member is static.
class XFPObjectFactory {
public:
    enum : int {
        kErrLog = -969,           // the log file cannot be opened
        kErrCascadeSize = -972,   // fewer than 2 or more than 8 PROM files
        kErrCascadeOutput = -970, // a PROM file cannot be written
        kErrCascadeWrite = -968,  // writing a PROM image failed
        kErrMergeSize = -967,     // fewer than 2 input files
        kErrMergeInput = -966,    // an input file cannot be read
        kErrMergeOutput = -965,   // the output file cannot be written
        kErrMergeTooLarge = -963, // the merged bitstream has more than 4,294,967,295 bits
        kErrSplitFormat = -959,   // the output type has no writer
    };

    XFPObjectFactory() = default;
    virtual ~XFPObjectFactory();

    // Model builders: "Program", "Read" and "Read_Mask" models of a device
    // from a bitstream file, bitstream bytes or fuse data (the two texts
    // after the file and the fuse data play no part).
    static int CreateConfigBitstreamModel(XFPBitstreamModel& model, DeviceInfo& device, BLog& log, const char* file,
                                          const char* unused1 = nullptr, const char* unused2 = nullptr);
    static int CreateConfigBitstreamModel(XFPBitstreamModel& model, DeviceInfo& device, BLog& log,
                                          const std::vector<unsigned char>& bytes);
    static int CreateConfigBitstreamModel(XFPBitstreamModel& model, DeviceInfo& device, BLog& log, SvpData& data,
                                          const char* unused1 = nullptr, const char* unused2 = nullptr);
    static int CreateReadBackBitstreamModel(XFPBitstreamModel& model, DeviceInfo& device, BLog& log, const char* file,
                                            const char* unused1 = nullptr, const char* unused2 = nullptr);
    static int CreateReadBackBitstreamModel(XFPBitstreamModel& model, DeviceInfo& device, BLog& log,
                                            const std::vector<unsigned char>& bytes);
    static int CreateReadBackBitstreamModel(XFPBitstreamModel& model, DeviceInfo& device, BLog& log, SvpData& data,
                                            const char* unused1 = nullptr, const char* unused2 = nullptr);
    static int CreateReadBackMaskBitstreamModel(XFPBitstreamModel& model, DeviceInfo& device, BLog& log,
                                                const char* file, const char* unused1 = nullptr,
                                                const char* unused2 = nullptr);
    static int CreateReadBackMaskBitstreamModel(XFPBitstreamModel& model, DeviceInfo& device, BLog& log,
                                                const std::vector<unsigned char>& bytes);
    static int CreateReadBackMaskBitstreamModel(XFPBitstreamModel& model, DeviceInfo& device, BLog& log, SvpData& data,
                                                const char* unused1 = nullptr, const char* unused2 = nullptr);

    // A new template (owned by the caller) or null after one log message.
    static XFPTemplate* CreateBitstreamModelTemplate(const char* templateName, BLog& log, DeviceInfo& device,
                                                     const char* operation);
    // A new writer for the output type (owned by the caller) or null.
    static XFPGenerateFile* CreateGenerateFileObject(const char* outputType);
    static const char* GetExtension(const char* outputType, const char* operation);
    static const char* GetDisplayExtension(const char* outputType, const char* operation);

    // One bitstream file, or one fuse-data set, into one output file.
    static int GenerateBitstreamFile(DeviceInfo& device, const char* inputFile, const char* logFile,
                                     const char* outputType, const char* outputFile, const char* version,
                                     const char* operation, bool flag, eCompress compress, eSecure secure,
                                     eIgnoreID ignoreID, const char* frequency, const char* package);
    static int GenerateBitstreamFile(DeviceInfo& device, SvpData& data, const char* logFile, const char* outputType,
                                     const char* outputFile, const char* version, const char* operation, bool flag,
                                     eCompress compress, eSecure secure, eIgnoreID ignoreID, const char* frequency,
                                     const char* package);

    // One bitstream spread bit by bit over 2 to 8 PROM images.
    static int CascadeBitstream(DeviceInfo& device, const char* inputFile, const char* logFile,
                                const std::vector<std::string>& outputFiles, const char* outputType, bool flag);
    // The bitstreams of a daisy chain one after the other in one hex file.
    static int MergeBitstream(std::vector<DeviceInfo*>& devices, const std::vector<std::string>& inputFiles,
                              const char* logFile, const char* outputFile, const char* frequency,
                              const char* outputType, bool flag, bool blankFollowingHeaders,
                              std::vector<CEncryptionKeyMode>* keys, const char* headerText);
    static int MergeBitstreamWithHeaderOption(std::vector<DeviceInfo*>& devices,
                                              const std::vector<std::string>& inputFiles, const char* logFile,
                                              const char* outputFile, const char* frequency, const char* outputType,
                                              bool flag, bool blankFollowingHeaders,
                                              std::vector<CEncryptionKeyMode>* keys, int headerOption);
    static int MergeCascadeBitstream(std::vector<DeviceInfo*>& devices, const std::vector<std::string>& inputFiles,
                                     const char* logFile, const std::vector<std::string>& outputFiles,
                                     const char* frequency, const char* outputType, bool flag,
                                     const char* blankFollowingHeaders);
    static int MergeSplitBitstream(std::vector<DeviceInfo*>& devices, const std::vector<std::string>& inputFiles,
                                   const char* logFile, const char* outputFile, int splitSize, const char* frequency,
                                   const char* outputType, bool flag, bool blankFollowingHeaders,
                                   std::vector<std::string>* names, std::vector<CEncryptionKeyMode>* keys,
                                   const char* headerText);

    // Encrypted conversions.
    static int ConvertEncryptedRovip2toJTAG(const char* inputFile, const char* outputFile, DeviceInfo* device,
                                            const char* logFile, const char* version);
    static int Dunor2Encrypt(SvpData* data, std::vector<unsigned char> key, std::string* notes, DeviceInfo* device,
                             BLog& log);
    static int Dunor2Decrypt(SvpData* data, std::vector<unsigned char> key, std::string* notes, DeviceInfo* device,
                             BLog& log);

protected:
    static int CascadeBitstreamHelper(std::vector<XFPBitstreamModel>& models, const char* logFile,
                                      const std::vector<std::string>& outputFiles, const char* outputType, bool flag);
    static int MergeBitstreamHelper(std::vector<DeviceInfo*>& devices, const std::vector<std::string>& inputFiles,
                                    const char* logFile, std::vector<XFPBitstreamModel>& models,
                                    const char* frequency, bool blankFollowingHeaders,
                                    std::vector<CEncryptionKeyMode>* keys, int headerOption, const char* headerText);

private:
    // The merges into one hex file (split or not): their checks, the merge
    // and the writing; what names the operation in the messages.
    static int MergeAndWrite(std::vector<DeviceInfo*>& devices, const std::vector<std::string>& inputFiles,
                             const char* logFile, const char* outputFile, int splitSize, const char* frequency,
                             const char* outputType, bool flag, bool blankFollowingHeaders,
                             std::vector<std::string>* names, std::vector<CEncryptionKeyMode>* keys, int headerOption,
                             const char* headerText, const char* what);
    // The three builders differ in the operation only.
    static int BuildModel(XFPBitstreamModel& model, DeviceInfo& device, BLog& log, const char* operation,
                          const char* file, const std::vector<unsigned char>* bytes, SvpData* data);
    static int GenerateFromModel(DeviceInfo& device, XFPBitstreamModel& model, BLog& log, const char* designName,
                                 const char* outputType, const char* outputFile, const char* version,
                                 const char* operation, bool flag, eSecure secure, const char* package);
};
