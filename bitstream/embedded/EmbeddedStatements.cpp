// The statements that append embedded-bitstream commands to the data
// image, and the codec's stream writers under them. Every statement checks
// all its arguments before it appends a byte.
#include <cstdio>

#include "bitstream/embedded/EmbeddedModel.h"
#include "bitstream/embedded/EmbeddedStream.h"
#include "bitstream/scripts/ScriptText.h"
#include "bitstream/scripts/XfpCodec.h"

using namespace xfp;

namespace {

// The bytes of a parameter's string value.
std::vector<unsigned char> BytesOf(const BVariable& variable)
{
    // The length comes from GetLength and not from a search for a terminator, so a zero byte
    // inside the value does not end the copy.
    const BCString& s = variable.GetString();
    return std::vector<unsigned char>(s.c_str(), s.c_str() + s.GetLength());
}

// A decimal count of a statement: false for a value outside 0 to 65535.
bool CountValue(const std::string& text, long& value)
{
    // value is set even when the result is false, so a caller has to test the result before using
    // it.
    value = xfp::DecimalValue(text);
    return value >= 0 && value <= kMaxEmbeddedNumber;
}

} // namespace

// ---------------------------------------------------------------- stream writers

int XfpCodec::WriteEmbeddedBitstreamNumber(long value)
{
    // A value outside the range leaves m_dataImage untouched. The writers and statements below
    // ignore this result because they cut, split or check their counts first; a new caller must do
    // the same or test the code, or its command would lack its number.
    return AppendEmbeddedNumber(m_dataImage, value) ? 0 : kErrNumberTooLarge;
}

void XfpCodec::WriteEmbeddedBitstreamComment(const std::string& text)
{
    // A comment longer than a number can count is cut, so the stream stays whole.
    const std::size_t length = std::min<std::size_t>(text.size(), static_cast<std::size_t>(kMaxEmbeddedNumber));
    // The text follows its count verbatim, without a compression code even when m_compressionMode
    // is 2.
    WriteEmbeddedBitstreamByte(CPU_COMMAND_COMMENT);
    WriteEmbeddedBitstreamNumber(static_cast<long>(length));
    m_dataImage.insert(m_dataImage.end(), text.begin(), text.begin() + static_cast<long>(length));
}

int XfpCodec::WriteDataCommand(unsigned char command, const unsigned char* bytes, std::size_t count)
{
    // A block longer than a number can count goes in several commands.
    std::size_t offset = 0;
    // The test comes last so that an empty block still gives one command with a count of 0. 70000
    // bytes give two commands, of 65535 and 4465 bytes.
    do {
        const std::size_t piece = std::min<std::size_t>(count - offset, static_cast<std::size_t>(kMaxEmbeddedNumber));
        WriteEmbeddedBitstreamByte(command);
        // The number counts the bytes before compression. The size of the compressed payload is
        // not written anywhere, so a reader has to decode the block until it has this many bytes.
        WriteEmbeddedBitstreamNumber(static_cast<long>(piece));
        // Each piece is a block of its own here, so with compression each gets its own code byte
        // and may take a different form.
        convertDataStream(static_cast<long>(8 * piece), bytes + offset, m_compressionMode);
        offset += piece;
    } while (offset < count);
    return 0;
}

int XfpCodec::WriteEmbeddedBitstreamFrame(const std::vector<unsigned char>& bytes)
{
    return WriteDataCommand(CPU_COMMAND_BYTE_DATA, bytes.data(), bytes.size());
}

int XfpCodec::WriteEmbeddedSerialBitstream(const std::vector<unsigned char>& bytes)
{
    return WriteDataCommand(CPU_COMMAND_BIT_DATA, bytes.data(), bytes.size());
}

int XfpCodec::convertDataStream(long bitCount, const unsigned char* bytes, signed char mode)
{
    // A partial byte counts as a whole one: 12 bits take 2 bytes. The callers here pass 8 times a
    // byte count, so nothing is rounded for them. Mode 2 is the one that compresses; any other
    // mode copies the bytes as they are.
    const std::size_t n = static_cast<std::size_t>((bitCount + 7) / 8);
    AppendDataBlock(m_dataImage, bytes, n, mode == 2);
    return 0;
}

void XfpCodec::ExtractArguments(std::vector<std::string>& list, const std::string& text)
{
    // Cuts one argument off the front of rest at each comma, then takes what stands before the
    // closing parenthesis as the last one. "A , B)" gives "A" and "B", and ")" gives nothing,
    // which is how a statement without arguments passes the count check. The list is added to, not
    // cleared.
    std::string rest = text;
    for (std::size_t comma = rest.find(','); comma != std::string::npos; comma = rest.find(',')) {
        // An empty argument before a comma ends the split at once. The list then keeps just what
        // came before it, and it is this shorter length that ExecuteEmbeddedStatement compares
        // with kArity.
        const std::string argument = xfp::TrimRight(std::string_view(rest).substr(0, comma));
        if (argument.empty())
            return;
        list.push_back(argument);
        rest = xfp::TrimLeft(std::string_view(rest).substr(comma + 1));
    }
    if (const std::size_t close = rest.find(')'); close != std::string::npos) {
        const std::string argument = xfp::TrimRight(std::string_view(rest).substr(0, close));
        if (!argument.empty())
            list.push_back(argument);
    }
}

// ---------------------------------------------------------------- statements

void XfpCodec::WriteFrameComment(const EmbeddedModel& model, int frame)
{
    // The test of m_comments sits here, so callers can call this for each frame without asking. It
    // must run before the frame's data command for the comment to stand in front of the data. A
    // frame "Padding Frame" with index 5 gives "Padding Frame 5"; with a negative index the name
    // stands alone.
    if (!m_comments)
        return;
    std::string text = model.GetFrameName(frame);
    if (const int index = model.GetFrameIndex(frame); index >= 0)
        text += " " + std::to_string(index);
    WriteEmbeddedBitstreamComment(text);
}

int XfpCodec::ExecuteEmbeddedStatement(int kind, const std::string& keyword, const std::string& args)
{
    // ExtractArguments adds the last argument only when it finds this parenthesis, so its absence
    // is reported here as a syntax error and not as a wrong argument count.
    if (args.find(')') == std::string::npos)
        return WriteError(kErrSyntax, keyword.c_str());
    static constexpr struct {
        int kind;
        std::size_t arguments;
    } kArity[] = {{eCpuSetPin, 2},
                  {eCpuSendRegister, 0},
                  {eCpuBitstreamData, 0},
                  {eCpuCheckPin, 4},
                  {eEmbeddedBitstreamFrame, 0},
                  {eAddEmbeddedBitstreamFrame, 3},
                  {eCpuReadRegister, 1},
                  {eSkipEmbeddedBitstreamFrame, 1},
                  {eAddEmbeddedBitstreamHighSpeedClk, 2},
                  {eCpuSerialBitstreamData, 0},
                  {eAddSerialBitstreamFrame, 3}};
    std::vector<std::string> list;
    ExtractArguments(list, args);
    // This check is what lets the handlers index list without looking at its size, so a new
    // statement needs a row in kArity as well as a case below. A kind without a row passes the
    // loop and ends in the default case.
    for (const auto& entry : kArity) {
        if (entry.kind == kind && list.size() != entry.arguments)
            return WriteError(kErrSyntax, args.c_str());
    }
    // The statements that read frames need the model of a generation.
    const bool readsFrames = kind == eCpuBitstreamData || kind == eEmbeddedBitstreamFrame ||
                             kind == eSkipEmbeddedBitstreamFrame || kind == eCpuSerialBitstreamData ||
                             (kind == eCpuReadRegister && list[0] == "embedded_bitstream_frame");
    // The handlers dereference m_pCurrentModel without a test of their own. A register read needs
    // the model only when its argument names the frame, and reading list[0] for that relies on the
    // count check above.
    if (readsFrames && m_pCurrentModel == nullptr)
        return WriteError(kErrModelBounds, keyword.c_str());

    switch (kind) {
    case eCpuSetPin:
        return CpuSetPin(list[0], list[1]);
    case eCpuCheckPin:
        return CpuCheckPin(list);
    case eCpuSendRegister:
        WriteEmbeddedBitstreamByte(CPU_COMMAND_SEND_REGISTER);
        return 0;
    case eCpuBitstreamData:
        return CpuBitstreamData(false);
    case eCpuSerialBitstreamData:
        return CpuBitstreamData(true);
    case eEmbeddedBitstreamFrame:
        return EmbeddedBitstreamFrame(keyword);
    case eSkipEmbeddedBitstreamFrame:
        return SkipEmbeddedBitstreamFrame(keyword, list[0]);
    case eAddEmbeddedBitstreamFrame:
        return AddEmbeddedBitstreamFrame(list, false);
    case eAddSerialBitstreamFrame:
        return AddEmbeddedBitstreamFrame(list, true);
    case eAddEmbeddedBitstreamHighSpeedClk:
        return AddHighSpeedClock(list[0], list[1]);
    case eCpuReadRegister:
        return CpuReadRegister(list[0]);
    default:
        return WriteError(kErrUndefinedInstruction, keyword.c_str());
    }
}

int XfpCodec::CpuSetPin(const std::string& pin, const std::string& level)
{
    // An opcode of 0 stands for an unknown pin name. Both names are checked before the comment is
    // written, so a refused statement leaves no stray comment in the stream.
    const unsigned char pinCode = GetEmbeddedBitstreamPinOpcode(pin);
    if (pinCode == 0)
        return WriteError(kErrSyntax, pin.c_str());
    if (m_pinValues.find(level) == m_pinValues.end())
        return WriteError(kErrSyntax, level.c_str());
    if (m_comments)
        WriteEmbeddedBitstreamComment("SET_PIN " + pin + " " + level);
    WriteEmbeddedBitstreamByte(CPU_COMMAND_SET_PIN);
    WriteEmbeddedBitstreamByte(pinCode);
    WriteEmbeddedBitstreamByte(GetEmbeddedBitstreamPinValueOpcode(level));
    return 0;
}

int XfpCodec::CpuCheckPin(const std::vector<std::string>& list)
{
    const std::string &pin = list[0], &level = list[1], &timeText = list[2], &repeatText = list[3];
    const unsigned char pinCode = GetEmbeddedBitstreamPinOpcode(pin);
    if (pinCode == 0)
        return WriteError(kErrSyntax, pin.c_str());
    if (m_pinValues.find(level) == m_pinValues.end())
        return WriteError(kErrSyntax, level.c_str());
    // The delay is not put through CountValue, because a value above 65535 is still valid here: it
    // may fit once it is turned into milliseconds.
    long time = xfp::DecimalValue(timeText), repetitions = 0;
    if (time < 0)
        return WriteError(kErrNumberTooLarge, timeText.c_str());
    if (!CountValue(repeatText, repetitions))
        return WriteError(kErrNumberTooLarge, repeatText.c_str());
    // Delays beyond 65535 us go in milliseconds, rounded up, marked by 0x01.
    // That marker cannot be told from a one-byte repetition count of 1, so
    // a single check waits in milliseconds too.
    const bool milliseconds = time > kMaxEmbeddedNumber || repetitions == 1;
    // Rounding up never shortens the wait: 70001 us become 71 ms, and 1500 us with a single
    // repetition become 2 ms. A delay of 0 stays 0.
    if (milliseconds)
        time = (time + 999) / 1000;
    // Only a converted delay can fail here. 65535000 us still fit as 65535 ms, while 65535001 us
    // round up to 65536 and are refused.
    if (time > kMaxEmbeddedNumber)
        return WriteError(kErrNumberTooLarge, timeText.c_str());
    // The comment keeps the delay as the script gave it, in microseconds, even when the command
    // carries milliseconds.
    if (m_comments)
        WriteEmbeddedBitstreamComment("CHECK_PIN " + pin + " " + level + " " + timeText + " MICRO-SECONDS " +
                                      repeatText + " REPETITIONS");
    WriteEmbeddedBitstreamByte(CPU_COMMAND_CHECK_PIN);
    WriteEmbeddedBitstreamByte(pinCode);
    WriteEmbeddedBitstreamByte(GetEmbeddedBitstreamPinValueOpcode(level));
    // 1500 us with 5 repetitions end the command with DC 0B 05, while 70001 us with 5 repetitions
    // end it with 47 01 05, where the 01 is the marker.
    WriteEmbeddedBitstreamNumber(time);
    if (milliseconds)
        WriteEmbeddedBitstreamByte(0x01);
    WriteEmbeddedBitstreamNumber(repetitions);
    return 0;
}

// Writes the whole model from its first frame and neither uses nor moves m_currentFrame, so it
// does not affect the statements that go frame by frame.
int XfpCodec::CpuBitstreamData(bool serial)
{
    const EmbeddedModel& model = *m_pCurrentModel;
    if (!serial) {
        for (int frame = 0; frame < model.GetFrameCount(); ++frame) {
            WriteFrameComment(model, frame);
            // The buffer is new for each frame because AppendFrameBytes adds to what is there; one
            // kept across the loop would repeat the earlier frames.
            std::vector<unsigned char> bytes;
            model.AppendFrameBytes(frame, bytes);
            WriteEmbeddedBitstreamFrame(bytes);
        }
        return 0;
    }
    // The serial form joins all frames first, so its commands end without regard to frame
    // boundaries and carry no frame comments. A model without bytes writes nothing.
    std::vector<unsigned char> all;
    for (int frame = 0; frame < model.GetFrameCount(); ++frame)
        model.AppendFrameBytes(frame, all);
    // Serial data goes in pieces: the first of 65535 bytes, the others of 65534.
    std::size_t offset = 0, piece = 65535;
    while (offset < all.size()) {
        // 140000 bytes go as 65535, 65534 and 8931. No piece exceeds what a number can count, so
        // WriteDataCommand writes exactly one command for each.
        const std::size_t n = std::min(piece, all.size() - offset);
        WriteEmbeddedSerialBitstream(std::vector<unsigned char>(all.begin() + static_cast<long>(offset),
                                                                all.begin() + static_cast<long>(offset + n)));
        offset += n;
        piece = 65534;
    }
    return 0;
}

int XfpCodec::EmbeddedBitstreamFrame(const std::string& keyword)
{
    const EmbeddedModel& model = *m_pCurrentModel;
    // m_currentFrame is the position shared with the skip statement and the frame form of the
    // register read. It moves only after this check, so a refused statement leaves it in place.
    if (m_currentFrame >= model.GetFrameCount())
        return WriteError(kErrModelBounds, keyword.c_str());
    const int frame = m_currentFrame++;
    WriteFrameComment(model, frame);
    std::vector<unsigned char> bytes;
    model.AppendFrameBytes(frame, bytes);
    return WriteEmbeddedBitstreamFrame(bytes);
}

int XfpCodec::SkipEmbeddedBitstreamFrame(const std::string& keyword, const std::string& countText)
{
    const int count = xfp::DecimalValue(countText);
    if (count < 0)
        return WriteError(kErrSyntax, countText.c_str());
    // Both positions are checked before either moves, so a failure changes neither. The check
    // looks at where they stand, not where they will land: with 10 frames and position 8, a skip
    // of 5 succeeds and leaves 13, and the next statement that reads a frame by position fails
    // with kErrModelBounds.
    if (m_currentFrame >= m_pCurrentModel->GetFrameCount())
        return WriteError(kErrModelBounds, keyword.c_str());
    if (m_pMaskModel != nullptr && m_maskFrame >= m_pMaskModel->GetFrameCount())
        return WriteError(kErrModelBounds, keyword.c_str());
    m_currentFrame += count;
    if (m_pMaskModel != nullptr)
        m_maskFrame += count;
    return 0;
}

int XfpCodec::AddEmbeddedBitstreamFrame(const std::vector<std::string>& list, bool serial)
{
    const BVariable* first = GetParameter(m_parameters, list[0]);
    if (first == nullptr)
        return WriteError(kErrUndeclared, list[0].c_str());
    // A null second means that the script gave "0" for it, and then only the first parameter's
    // bytes are used. Any other text must name a parameter.
    const BVariable* second = nullptr;
    if (list[1] != "0" && (second = GetParameter(m_parameters, list[1])) == nullptr)
        return WriteError(kErrUndeclared, list[1].c_str());
    std::vector<unsigned char> bytes = BytesOf(*first);
    if (second != nullptr) {
        const std::vector<unsigned char> more = BytesOf(*second);
        // Both values are joined into one block, so they share one count and one compression form.
        bytes.insert(bytes.end(), more.begin(), more.end());
    }
    if (m_comments)
        WriteEmbeddedBitstreamComment(list[2]);
    // list[2] is free text that serves only as the comment; the data goes out in the same way
    // whether comments are on or off.
    return serial ? WriteEmbeddedSerialBitstream(bytes) : WriteEmbeddedBitstreamFrame(bytes);
}

int XfpCodec::AddHighSpeedClock(const std::string& name, const std::string& numberText)
{
    const BVariable* parameter = GetParameter(m_parameters, name);
    if (parameter == nullptr)
        return WriteError(kErrUndeclared, name.c_str());
    long number = 0;
    if (!CountValue(numberText, number))
        return WriteError(kErrNumberTooLarge, numberText.c_str());
    if (m_comments)
        WriteEmbeddedBitstreamComment("Set High Speed Clock");
    WriteEmbeddedBitstreamByte(CPU_COMMAND_HIGH_SPEED_CLK);
    const std::vector<unsigned char> bytes = BytesOf(*parameter);
    // The parameter's bytes go in with no count in front and no compression, so a reader must know
    // their length beforehand. The number comes after them.
    m_dataImage.insert(m_dataImage.end(), bytes.begin(), bytes.end());
    WriteEmbeddedBitstreamNumber(number);
    return 0;
}

int XfpCodec::CpuReadRegister(const std::string& argument)
{
    bool verifyId = false;
    if (const int rc = GetLogicalResult(verifyId, "__VERIFYID__"); rc < 0)
        return rc;
    std::string name = argument;
    if (verifyId) {
        // With __VERIFYID__ set, the argument no longer chooses what is read: even
        // embedded_bitstream_frame takes the parameter path below with this name.
        name = "__FLIP_IDCODE__";
    } else if (argument == "embedded_bitstream_frame") {
        const EmbeddedModel& model = *m_pCurrentModel;
        if (m_currentFrame >= model.GetFrameCount())
            return WriteError(kErrModelBounds, argument.c_str());
        // Frame and mask are fetched and checked in full before the first byte is written. A frame
        // over 65535 bytes is refused here, not split as WriteDataCommand would do.
        std::vector<unsigned char> bytes, mask;
        model.AppendFrameBytes(m_currentFrame, bytes);
        if (bytes.size() > static_cast<std::size_t>(kMaxEmbeddedNumber))
            return WriteError(kErrNumberTooLarge, std::to_string(bytes.size()).c_str());
        if (m_pMaskModel != nullptr) {
            // The mask block has no count of its own: it must be the frame's size.
            if (m_maskFrame >= m_pMaskModel->GetFrameCount())
                return WriteError(kErrModelBounds, argument.c_str());
            m_pMaskModel->AppendFrameBytes(m_maskFrame, mask);
            if (mask.size() != bytes.size())
                return WriteError(kErrModelBounds, argument.c_str());
            // The mask position moves only once the mask has passed both checks, and
            // m_currentFrame moves just after it, so a failure leaves the two as they were.
            ++m_maskFrame;
        }
        WriteFrameComment(model, m_currentFrame++);
        // With a mask model the command is the verify one and two blocks follow a single count:
        // the frame, then the mask. Under compression each of them has its own code byte.
        WriteEmbeddedBitstreamByte(m_pMaskModel != nullptr ? CPU_COMMAND_VERIFY_REGISTER : CPU_COMMAND_READ_REGISTER);
        WriteEmbeddedBitstreamNumber(static_cast<long>(bytes.size()));
        convertDataStream(static_cast<long>(8 * bytes.size()), bytes.data(), m_compressionMode);
        if (m_pMaskModel != nullptr)
            convertDataStream(static_cast<long>(8 * mask.size()), mask.data(), m_compressionMode);
        return 0;
    }
    const BVariable* parameter = GetParameter(m_parameters, name);
    if (parameter == nullptr)
        return WriteError(kErrUndeclared, argument.c_str());
    // Unlike frame data, a parameter's bytes are written as they are, without a block code, even
    // when m_compressionMode is 2.
    const std::vector<unsigned char> bytes = BytesOf(*parameter);
    if (bytes.size() > static_cast<std::size_t>(kMaxEmbeddedNumber))
        return WriteError(kErrNumberTooLarge, std::to_string(bytes.size()).c_str());
    WriteEmbeddedBitstreamByte(CPU_COMMAND_READ_REGISTER);
    WriteEmbeddedBitstreamNumber(static_cast<long>(bytes.size()));
    m_dataImage.insert(m_dataImage.end(), bytes.begin(), bytes.end());
    return 0;
}
