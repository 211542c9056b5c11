// Cascade, merge and split of bitstreams into PROM files.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "base/BLog.h"
#include "bitstream/XFPBitstreamFile.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPFactorySupport.h"
#include "bitstream/XFPFileSet.h"
#include "bitstream/XFPGenerateFile.h"
#include "bitstream/XFPNames.h"
#include "bitstream/XFPObjectFactory.h"
#include "bitstream/templates/XFPTemplateCipherConfig.h"
#include "bitstream/templates/XFPTemplateRovip3Config.h"
#include "devicedb/DeviceInfo.h"

namespace {

void Message(BLog& log, const std::string& text)
{
    log.WriteMessage(text.c_str());
}

// The hex writer of the output type, or null after a message (the other
// writers have no byte-image form).
std::unique_ptr<XFPGenerateFile> HexWriter(BLog& log, const char* outputType, const char* what)
{
    // The cast also fails for a null writer, so an unknown output type and one without a byte
    // image end in the same message.
    std::unique_ptr<XFPGenerateFile> writer(XFPObjectFactory::CreateGenerateFileObject(outputType));
    if (dynamic_cast<XFPGenerateHexFile*>(writer.get()) == nullptr) {
        Message(log, std::string(what) + (outputType != nullptr ? outputType : "") + " is an unsupported format.\n");
        return nullptr;
    }
    return writer;
}

using xfp::FileSet;

// The cascade's count of PROM files and their places; 0 or the code after
// its message.
int CheckCascadeOutputs(BLog& log, const std::vector<std::string>& outputFiles)
{
    // CascadeBitstream calls this before it builds a model, and CascadeBitstreamHelper calls it
    // again because MergeCascadeBitstream reaches the helper without it.
    const int n = static_cast<int>(outputFiles.size());
    if (n < 2 || n > 8) {
        Message(log, xfp::Format("Cascade Error: invalid cascade size of '%d' detected.\n", n));
        return XFPObjectFactory::kErrCascadeSize;
    }
    for (const std::string& out : outputFiles) {
        if (!xfp::CanWrite(out.c_str())) {
            Message(log, "Cascade Error: failed to write to location '" + out + "' .\n");
            return XFPObjectFactory::kErrCascadeOutput;
        }
    }
    return 0;
}

// The daisy-chain step passes true. The frequency step passes false and adds "Ferrik Template"
// itself, which leaves "Ferrik RAM Template" out there.
bool IsRovipFamily(const std::string& type, bool withFerrik)
{
    return type == "Rovip Template" || type == "Rovip2 Template" || type == "Rovip3 Template"
        || (withFerrik && (type == "Ferrik Template" || type == "Ferrik RAM Template"));
}

bool IsNarvFamily(const std::string& type)
{
    return type == "Vondra Template" || type == "NARV Template" || type == "NARV2 Template";
}

bool IsCompressedVondra(XFPBitstreamModel& model)
{
    // Other families return false even when compressed. For this one, bit 0 of the IDCode
    // component in the verify frame marks compression.
    if (std::string(model.GetTemplateType()) != "Vondra Template")
        return false;
    const XFPFrameComponentModel* id = model.GetComponent("Verify ID Frame", "IDCode", false);
    return id != nullptr && id->IsBitSet(0);
}

// Applies a header option to a file header (text and bytes).
void ApplyHeaderOption(int option, bool first, const char* headerText, std::string& text,
                       std::vector<unsigned char>& bytes)
{
    // Option 2 keeps the header as it is and option 3 removes it. Any other value, such as the 1
    // that MergeBitstream passes, gives the first file the header text, if there is one, and sends
    // the other headers through FillCommentFF.
    if (option == 2)
        return;
    if (option == 3) {
        text.clear();
        bytes.clear();
        return;
    }
    if (first && headerText != nullptr)
        xfp::AddPROMHeader(headerText, bytes);
    else
        XFPGenerateFile::FillCommentFF(bytes);
    // The text is made anew from the bytes so that both forms of the header agree.
    text.assign(bytes.begin(), bytes.end());
}

// The start-up settings of one device of a daisy chain: every device but
// the last drives the synchronised DONE, the last one waits for it.
int SetDaisyChainBits(BLog& log, XFPBitstreamModel& model, bool last)
{
    // Both places to be changed are looked up before anything is touched, so a model lacking one
    // of them fails unmodified.
    XFPFrameComponentModel* reg = model.GetComponent("Control Register 0 Frame", "Control Register 0", false);
    if (reg == nullptr) {
        Message(log, "Failed to locate Control Register 0 frame.\n");
        return -1;
    }
    DeviceInfo& device = *model.GetDevice();
    XFPFrameModel* frame = model.GetFuseDataFrame(device.GetSyncExtDoneAddress());
    XFPFrameComponentModel* data = frame != nullptr ? frame->GetComponent("Data", false) : nullptr;
    if (data == nullptr) {
        Message(log, "Failed to locate the synchronized external DONE frame.\n");
        return -1;
    }
    const std::string type = model.GetTemplateType();
    const bool compressed = model.IsCompressed();
    const int length = static_cast<int>(device.GetDataLength());
    XFPFrameComponentModel::CodeMap decode, code;
    // Single bits can be set only in the uncompressed row, so a compressed model has its row
    // expanded here and packed again below. Rovip3 needs the model's own code maps, and both maps
    // are kept for the way back.
    if (compressed) {
        int rc = 0;
        if (type == "Rovip3 Template") {
            xfp::Rovip3CodeMaps(model, decode, code);
            rc = data->DecompressRovip3(decode, length);
        } else {
            rc = data->Decompress(length);
        }
        if (rc < 0) {
            Message(log, "Invalid compressed data.\n");
            return -1;
        }
    }
    // The row's fill bits are added to the column to get the position of the DONE bit in the
    // stored data.
    const int done = device.GetSyncExtDoneColumn() + xfp::RowFillBits(device.GetDataLength());
    // Devices before the last end with bit 14 clear, bit 15 set and the DONE bit set. Each test
    // skips a bit that is already right, so the log names real changes only.
    if (!last) {
        if (reg->IsBitSet(14)) {
            reg->SetBit(14, false);
            Message(log, "Set bit 14 of Control Register 0 to 0.\n");
        }
        if (!reg->IsBitSet(15)) {
            reg->SetBit(15, true);
            Message(log, "Set bit 15 of Control Register 0 to 1.\n");
        }
        if (!data->IsBitSet(done)) {
            data->SetBit(done, true);
            Message(log, "Set synchronized external DONE bit to 1.\n");
        }
    } else {
        // The last device gets bit 15 and the DONE bit cleared; its bit 14 stays as it was.
        if (reg->IsBitSet(15)) {
            reg->SetBit(15, false);
            Message(log, "Set bit 15 of Control Register 0 to 0.\n");
        }
        if (data->IsBitSet(done)) {
            data->SetBit(done, false);
            Message(log, "Set synchronized external DONE bit to 0.\n");
        }
    }
    if (compressed) {
        if (type == "Rovip3 Template")
            data->CompressRovip3(code, decode);
        else
            data->Compress();
    }
    // Register and row data may have changed, so the CRCs are brought up to date last, after the
    // row is packed again.
    return model.AutoCalculateCRC() < 0 ? -1 : 0;
}

// The total length in the header frames of each run of NARV-family models.
int SetNarvLengths(BLog& log, std::vector<XFPBitstreamModel>& models, unsigned long long& total, bool blank)
{
    // True while the previous model belongs to the NARV family; any other family ends the run, and
    // the next NARV model starts a new one.
    bool previousNarv = false;
    for (XFPBitstreamModel& model : models) {
        if (!IsNarvFamily(model.GetTemplateType())) {
            previousNarv = false;
            continue;
        }
        XFPFrameModel* header = model.GetFrame("Header Frame");
        // With blanking on, only the first model of a run keeps its header frame and the later
        // ones are turned into NOOPs. With it off, every model of the run gets the length.
        if (previousNarv && blank) {
            if (header != nullptr)
                header->SetNOOP();
            continue;
        }
        previousNarv = true;
        XFPFrameComponentModel* preamble = header != nullptr ? header->GetComponent("Preamble", false) : nullptr;
        XFPFrameComponentModel* length = header != nullptr ? header->GetComponent("Bitstream Length", false) : nullptr;
        if (preamble == nullptr || length == nullptr)
            continue;
        // The length field has at most four bytes, so a larger total cannot be stored.
        if (total > 4294967295ull) {
            Message(log, "Merged bitstream exceeds 4,294,967,296 bits.\n");
            return XFPObjectFactory::kErrMergeTooLarge;
        }
        // A fourth length byte makes the bitstream 8 bits longer, a third
        // one instead of four 8 bits shorter.
        if (total > 16777215ull) {
            // The total is corrected before it is stored, so the field counts its own extra byte.
            // With an F2 preamble, 20,000,000 bits become 20,000,008, stored as 01 31 2D 08.
            if (preamble->GetByte(0) == 0xF2) {
                preamble->SetDataBytes({0xF4});
                total += 8;
            }
            length->SetDataBytes({static_cast<unsigned char>(total >> 24), static_cast<unsigned char>(total >> 16),
                                  static_cast<unsigned char>(total >> 8), static_cast<unsigned char>(total)});
        } else {
            // The largest total for this form is 16,777,215, stored as FF FF FF.
            if (preamble->GetByte(0) != 0xF2) {
                preamble->SetDataBytes({0xF2});
                total -= 8;
            }
            length->SetDataBytes({static_cast<unsigned char>(total >> 16), static_cast<unsigned char>(total >> 8),
                                  static_cast<unsigned char>(total)});
        }
    }
    return 0;
}

} // namespace

// --------------------------------------------------------------- cascade

int XFPObjectFactory::CascadeBitstream(DeviceInfo& device, const char* inputFile, const char* logFile,
                                       const std::vector<std::string>& outputFiles, const char* outputType, bool flag)
{
    BLog log;
    if (!xfp::OpenLog(log, logFile))
        return kErrLog;
    // A wrong count or an unwritable place is reported before the input file is read.
    if (const int checked = CheckCascadeOutputs(log, outputFiles); checked < 0)
        return checked;
    XFPBitstreamModel model;
    const int rc = CreateConfigBitstreamModel(model, device, log, inputFile);
    if (rc < 0)
        return rc;
    std::vector<XFPBitstreamModel> models;
    // The helper works on a list, so that it can also take the models of a merge; a single
    // bitstream is a list of one.
    models.push_back(model);
    return CascadeBitstreamHelper(models, logFile, outputFiles, outputType, flag);
}

// Builds one byte image per PROM in memory, then writes them all through a FileSet. The models are
// changed on the way: the first one gets the PROM count as its SPI flash size.
int XFPObjectFactory::CascadeBitstreamHelper(std::vector<XFPBitstreamModel>& models, const char* logFile,
                                             const std::vector<std::string>& outputFiles, const char* outputType,
                                             bool flag)
{
    BLog log;
    if (!xfp::OpenLog(log, logFile))
        return kErrLog;
    if (const int checked = CheckCascadeOutputs(log, outputFiles); checked < 0)
        return checked;
    const int n = static_cast<int>(outputFiles.size());
    // This writer is created only to test the output type and is dropped at once. The writing loop
    // below relies on the test when it uses its own writers unchecked.
    if (models.empty() || !HexWriter(log, outputType, "Cascade Error: "))
        return kErrCascadeWrite;
    const int rc = models.front().SetSPIFlashSize(n, true);
    if (rc < 0) {
        // The family's template has no setting for that many PROMs.
        Message(log, xfp::Format("Cascade Error: invalid cascade size of '%d' detected.\n", n));
        return rc;
    }

    // Everything up to the Control Register 0 frame reaches every PROM;
    // after it the bits go to the PROMs in turn.
    std::vector<std::vector<char>> images(static_cast<std::size_t>(n));
    // Each PROM has a byte under construction: acc holds its bits so far and used their number, 0
    // to 7 between calls of put.
    std::vector<unsigned> acc(static_cast<std::size_t>(n), 0);
    std::vector<int> used(static_cast<std::size_t>(n), 0);
    auto put = [&](std::size_t i, bool bit) {
        // Bits enter from the right, so the first one put ends up as the most significant bit,
        // matching the order in which they are read below.
        acc[i] = (acc[i] << 1) | (bit ? 1u : 0u);
        if (++used[i] == 8) {
            images[i].push_back(static_cast<char>(acc[i]));
            acc[i] = 0;
            used[i] = 0;
        }
    };
    // For this family the bits are dealt out from the very start, and each image begins with 128
    // one-bits, that is 16 bytes of FF.
    bool rotating = std::string(models.front().GetTemplateType()) == "Vondra Template";
    std::size_t next = 0;
    if (rotating) {
        for (std::size_t i = 0; i < images.size(); ++i) {
            for (int k = 0; k < 128; ++k)
                put(i, true);
        }
    }
    // Only component data is walked, so the file headers kept as the models' comments do not reach
    // the PROMs.
    for (const XFPBitstreamModel& model : models) {
        for (const auto& frame : model.GetFrameModel()) {
            for (const auto& c : frame->GetComponentModel()) {
                for (unsigned char b : c->GetData()) {
                    // Top bit first. While rotating with two PROMs, B4 (10110100) gives bits 1100
                    // to the first and 0110 to the second.
                    for (int k = 7; k >= 0; --k) {
                        const bool bit = ((b >> k) & 1) != 0;
                        if (rotating) {
                            put(next, bit);
                            // The position carries on across bytes, components, frames and models;
                            // restarting it anywhere would break the order in which the PROMs are
                            // read together.
                            next = (next + 1) % images.size();
                        } else {
                            for (std::size_t i = 0; i < images.size(); ++i)
                                put(i, bit);
                        }
                    }
                }
            }
            // The switch comes after the whole frame has been copied, so the register's own bytes
            // still reach every PROM. It happens once: later models are dealt out from their first
            // byte.
            const XFPFrameComponentModel* lastComponent = frame->GetComponent(frame->GetComponentCount() - 1);
            if (!rotating && lastComponent != nullptr
                && xfp::EqualsNoCase(lastComponent->GetComponentName(), "Control Register 0")) {
                rotating = true;
                next = 0;
            }
        }
    }
    // Unfinished bytes are filled with ones. If 8 bits are dealt to 3 PROMs they hold 3, 3 and 2
    // bits, and take 5, 5 and 6 ones to make a byte each.
    for (std::size_t i = 0; i < images.size(); ++i) {
        while (used[i] != 0)
            put(i, true);
    }
    // Each image is first written under the name Add returns, and a failed write leaves before
    // Commit is reached. The PROM files belong together, so none is committed without the others.
    FileSet files;
    int result = 0;
    for (std::size_t i = 0; i < images.size(); ++i) {
        const std::string temp = files.Add(outputFiles[i]);
        std::unique_ptr<XFPGenerateFile> writer(CreateGenerateFileObject(outputType));
        // The writer works on a temporary path, so it is told the final name separately.
        writer->SetShownName(outputFiles[i]);
        result = temp.empty() ? -1 : writer->Generate(temp.c_str(), images[i], flag, log, 0, nullptr, nullptr);
        if (result < 0)
            return kErrCascadeWrite;
    }
    if (!files.Commit()) {
        Message(log, "Cascade Error: failed to write to location '" + outputFiles.front() + "' .\n");
        return kErrCascadeOutput;
    }
    // The result of the last image written, which is zero or positive here.
    return result;
}

// ----------------------------------------------------------------- merge

int XFPObjectFactory::MergeBitstreamHelper(std::vector<DeviceInfo*>& devices, const std::vector<std::string>& inputFiles,
                                           const char* logFile, std::vector<XFPBitstreamModel>& models,
                                           const char* frequency, bool blankFollowingHeaders,
                                           std::vector<CEncryptionKeyMode>* keys, int headerOption,
                                           const char* headerText)
{
    // The steps build on each other: load and measure the inputs, set the frequency, set the chain
    // bits, encrypt, store the lengths, and join a compressed chain. Bits must be set before
    // encryption, while the data is still readable.
    BLog log;
    if (!xfp::OpenLog(log, logFile))
        return kErrLog;
    // The total counts bits over all inputs. The variable last keeps the latest code of the
    // frequency and encryption steps that was not an error, and becomes the result.
    unsigned long long total = 0;
    int last = 0;
    models.reserve(models.size() + inputFiles.size());
    for (std::size_t i = 0; i < inputFiles.size(); ++i) {
        const std::string& name = inputFiles[i];
        if (!xfp::CanRead(name.c_str())) {
            Message(log, "Merge Error: failed to read bitstream '" + name + "' .\n");
            return kErrMergeInput;
        }
        // Devices are matched to files by position. A null entry, or a list shorter than the
        // files, means the file is taken over as plain bytes without a template.
        DeviceInfo* device = i < devices.size() ? devices[i] : nullptr;
        XFPBitstreamModel model;
        bool decompressed = false;
        if (device != nullptr) {
            const int rc = CreateConfigBitstreamModel(model, *device, log, name.c_str());
            if (rc != 0)
                return rc;
            if (IsCompressedVondra(model)) {
                // Inputs are measured and joined uncompressed. Only the first one is compressed
                // again, after its size is counted, because its compression decides at the end
                // whether the chain is joined into one model.
                decompressed = i == 0;
                Message(log, "Forced decompression of compression bitstream " + name + ".\n");
                if (model.Compress(eCompressOff, true) < 0)
                    return -1;
            }
            std::string text = model.GetComment();
            std::vector<unsigned char> bytes = model.GetVerbatimComment();
            // The header option changes the comment before GetSize is called and before any bytes
            // are joined.
            ApplyHeaderOption(headerOption, i == 0, headerText, text, bytes);
            model.SetComment(text.c_str());
            model.SetVerbatimComment(bytes);
            // An encrypted input is refused, since the later steps need to change its frames.
            if (model.IsEncrypted()) {
                Message(log, "Encrypted bitstream " + name + " cannot be merged.\n");
                return -1;
            }
        } else {
            XFPBitstreamFile file;
            if (file.OpenFile(name.c_str()) < 0) {
                Message(log, "Merge Error: failed to read bitstream '" + name + "' .\n");
                return kErrMergeInput;
            }
            std::string text;
            std::vector<unsigned char> bytes;
            file.GetComment(text, &bytes);
            ApplyHeaderOption(headerOption, i == 0, headerText, text, bytes);
            model.SetComment(text.c_str());
            model.SetVerbatimComment(bytes);
            // The comment has been read separately, so copying starts at the data and the header
            // does not appear twice.
            file.SetToBeginningOfData();
            XFPFrameComponentModel* dummy = model.CreateComponent("Dummy Frame", "Dummy");
            int b;
            // The int keeps a data byte of FF apart from the negative value that ends the file.
            while ((b = file.GetByte()) >= 0)
                dummy->AddData(static_cast<unsigned char>(b));
            file.CloseFile();
        }
        // GetSize is in bytes: an input of 1,000 bytes adds 8,000 bits. The cast comes before the
        // multiplication so that large chains do not overflow.
        total += static_cast<unsigned long long>(model.GetSize()) * 8;
        if (decompressed && model.Compress(eCompressOn, true) < 0)
            return -1;
        models.push_back(model);
    }
    if (models.empty())
        return 0;

    XFPBitstreamModel& first = models.front();
    const std::string firstType = first.GetTemplateType();
    // Only the first bitstream of the chain gets the frequency, and only if it was built for a
    // device; a null frequency leaves it as it is.
    if (frequency != nullptr && first.GetDevice() != nullptr
        && (IsRovipFamily(firstType, false) || firstType == "Ferrik Template")) {
        const int rc = first.SetBitstreamFrequency(frequency, true);
        if (rc < 0)
            return rc;
        last = rc;
    }

    for (std::size_t i = 0; i < models.size(); ++i) {
        // The last device is the last of the whole chain, not the last of these families. A Rovip
        // device followed by one of another family is still treated as having a successor.
        if (IsRovipFamily(models[i].GetTemplateType(), true)
            && SetDaisyChainBits(log, models[i], i + 1 == models.size()) < 0)
            return -1;
    }

    // A null or empty key list means a merge without encryption.
    if (keys != nullptr && !keys->empty()) {
        std::size_t k = 0;
        for (std::size_t i = 0; i < models.size(); ++i) {
            const std::string type = models[i].GetTemplateType();
            // Other families use up no key: in a chain of Rovip2, Vondra and Rovip3 the first key
            // goes to the Rovip2 and the second to the Rovip3. Keys left over are ignored.
            if (type != "Rovip2 Template" && type != "Rovip3 Template")
                continue;
            // Every encrypting bitstream of the chain needs its key, or the
            // merge would put plain configuration data where a key was meant.
            if (k >= keys->size()) {
                Message(log, "Merge Error: no encryption key for bitstream '" + inputFiles[i] + "' .\n");
                return -1;
            }
            const CEncryptionKeyMode& entry = (*keys)[k++];
            if (entry.getKey().size() != 16) {
                Message(log, "Merge Error: the encryption key for bitstream '" + inputFiles[i]
                                 + "' must hold 16 bytes.\n");
                return -1;
            }
            const int rc = models[i].Encrypt(entry.getKey(), entry.getConfigMode());
            if (rc < 0)
                return rc;
            last = rc;
        }
    }

    // This comes after loading because each header stores the total of the whole chain, which is
    // known only once every input has been measured.
    const int rc = SetNarvLengths(log, models, total, blankFollowingHeaders);
    if (rc < 0)
        return rc;

    // A chain led by a compressed Vondra bitstream becomes one model: the first is expanded, the
    // bytes of the others are appended to it as extra components, and the whole is compressed
    // again.
    if (IsCompressedVondra(first)) {
        if (first.Compress(eCompressOff, true) < 0)
            return -1;
        for (std::size_t i = 1; i < models.size(); ++i) {
            std::vector<unsigned char> bytes;
            models[i].ConvertModelToVector(bytes, true);
            XFPFrameComponentModel* extra = first.CreateComponent("Additional Bitstream Frame", "Additional Bitstream Data");
            extra->SetDataBytes(bytes);
        }
        first.Compress(eCompressOn, true);
        // The others now live inside the first model. Leaving them in the list would write them
        // twice. The reference to the first stays valid, as only elements after it are erased.
        models.erase(models.begin() + 1, models.end());
    }
    return last;
}

namespace {

// The merged bytes, model by model, each with its file header first.
std::vector<char> MergedBytes(const std::vector<XFPBitstreamModel>& models)
{
    std::vector<char> all;
    // Each call adds to the same vector, so the order of the models is the order in the file.
    for (const XFPBitstreamModel& m : models)
        m.ConvertModelToVector(all, true);
    return all;
}

} // namespace

// Common path of MergeBitstream, MergeBitstreamWithHeaderOption and MergeSplitBitstream. All
// checks on count, place and format come before the inputs are read, each with its own code, so a
// wrong call fails early.
int XFPObjectFactory::MergeAndWrite(std::vector<DeviceInfo*>& devices, const std::vector<std::string>& inputFiles,
                                    const char* logFile, const char* outputFile, int splitSize, const char* frequency,
                                    const char* outputType, bool flag, bool blankFollowingHeaders,
                                    std::vector<std::string>* names, std::vector<CEncryptionKeyMode>* keys,
                                    int headerOption, const char* headerText, const char* what)
{
    BLog log;
    if (!xfp::OpenLog(log, logFile))
        return kErrLog;
    if (inputFiles.size() < 2) {
        Message(log, xfp::Format("%s Error: invalid merge size of '%d' detected.\n", what, static_cast<int>(inputFiles.size())));
        return kErrMergeSize;
    }
    if (!xfp::CanWrite(outputFile)) {
        Message(log, std::string(what) + " Error: failed to write to location '" + (outputFile ? outputFile : "") + "' .\n");
        return kErrMergeOutput;
    }
    // Unlike in the cascade, this writer is kept and used for the output at the end.
    std::unique_ptr<XFPGenerateFile> writer = HexWriter(log, outputType, (std::string(what) + " Error: ").c_str());
    if (!writer)
        return kErrSplitFormat;
    std::vector<XFPBitstreamModel> models;
    const int rc = MergeBitstreamHelper(devices, inputFiles, logFile, models, frequency, blankFollowingHeaders, keys,
                                        headerOption, headerText);
    if (rc < 0)
        return rc;
    std::vector<char> bytes = MergedBytes(models);
    // A split size of 0, as the two unsplit merges pass, asks for a single file.
    return writer->Generate(outputFile, bytes, flag, log, splitSize, names, nullptr);
}

int XFPObjectFactory::MergeBitstream(std::vector<DeviceInfo*>& devices, const std::vector<std::string>& inputFiles,
                                     const char* logFile, const char* outputFile, const char* frequency,
                                     const char* outputType, bool flag, bool blankFollowingHeaders,
                                     std::vector<CEncryptionKeyMode>* keys, const char* headerText)
{
    // Header option 1: the first bitstream carries the header text, if given, and the others have
    // their headers blanked.
    return MergeAndWrite(devices, inputFiles, logFile, outputFile, 0, frequency, outputType, flag, blankFollowingHeaders,
                         nullptr, keys, 1, headerText, "Merge");
}

int XFPObjectFactory::MergeBitstreamWithHeaderOption(std::vector<DeviceInfo*>& devices,
                                                     const std::vector<std::string>& inputFiles, const char* logFile,
                                                     const char* outputFile, const char* frequency,
                                                     const char* outputType, bool flag, bool blankFollowingHeaders,
                                                     std::vector<CEncryptionKeyMode>* keys, int headerOption)
{
    // No header text is passed on, so with option 1 the first header is blanked like the rest.
    return MergeAndWrite(devices, inputFiles, logFile, outputFile, 0, frequency, outputType, flag, blankFollowingHeaders,
                         nullptr, keys, headerOption, nullptr, "Merge");
}

// Merges first, then deals the merged models out to the PROMs. It takes no keys, so nothing is
// encrypted, and no header text.
int XFPObjectFactory::MergeCascadeBitstream(std::vector<DeviceInfo*>& devices, const std::vector<std::string>& inputFiles,
                                            const char* logFile, const std::vector<std::string>& outputFiles,
                                            const char* frequency, const char* outputType, bool flag,
                                            const char* blankFollowingHeaders)
{
    BLog log;
    if (!xfp::OpenLog(log, logFile))
        return kErrLog;
    if (inputFiles.size() < 2) {
        Message(log, xfp::Format("Merge Error: invalid merge size of '%d' detected.\n", static_cast<int>(inputFiles.size())));
        return kErrMergeSize;
    }
    // Only the places are checked here. Their number, 2 to 8, is checked by CascadeBitstreamHelper
    // once the merge is done.
    for (const std::string& out : outputFiles) {
        if (!xfp::CanWrite(out.c_str())) {
            Message(log, "Merge Error: failed to write to location '" + out + "' .\n");
            return kErrMergeOutput;
        }
    }
    std::vector<XFPBitstreamModel> models;
    // The flag is a pointer here and only its presence counts: any text, even an empty one, turns
    // the blanking on.
    const int rc = MergeBitstreamHelper(devices, inputFiles, logFile, models, frequency, blankFollowingHeaders != nullptr,
                                        nullptr, 1, nullptr);
    if (rc < 0)
        return rc;
    return CascadeBitstreamHelper(models, logFile, outputFiles, outputType, flag);
}

int XFPObjectFactory::MergeSplitBitstream(std::vector<DeviceInfo*>& devices, const std::vector<std::string>& inputFiles,
                                          const char* logFile, const char* outputFile, int splitSize,
                                          const char* frequency, const char* outputType, bool flag,
                                          bool blankFollowingHeaders, std::vector<std::string>* names,
                                          std::vector<CEncryptionKeyMode>* keys, const char* headerText)
{
    // Differs from MergeBitstream in the split size, the names list handed to the writer and the
    // operation name in messages.
    return MergeAndWrite(devices, inputFiles, logFile, outputFile, splitSize, frequency, outputType, flag,
                         blankFollowingHeaders, names, keys, 1, headerText, "Merge-Split");
}
