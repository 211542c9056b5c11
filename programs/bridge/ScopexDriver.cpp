// The native methods of the Java class sxa.tk.jdll.ScopexDriver, each a thin
// conversion over the process-wide bridge.

#include <jni.h>

#include <string>
#include <vector>

#include "programs/bridge/ScopexBridge.h"

namespace {

using bridge::Bridge;

// A Java string's modified UTF-8 bytes; false for a null reference.
bool ReadString(JNIEnv* env, jstring s, std::string& out)
{
    if (!s)
        return false;
    const char* chars = env->GetStringUTFChars(s, nullptr);
    // The JVM gives null when it cannot supply the characters, and out then keeps what it held
    // before.
    if (!chars)
        return false;
    // The copy has to come before the release, because the JVM's buffer may be gone afterwards.
    // Copying up to the terminating zero loses nothing: modified UTF-8 writes U+0000 as the two
    // bytes C0 80, so no zero byte stands inside the text.
    out = chars;
    env->ReleaseStringUTFChars(s, chars);
    return true;
}

// UTF-8 of the Basic Multilingual Plane into UTF-16; false at the first
// sequence that is not one.
bool DecodeUtf8(const std::string& text, std::vector<jchar>& out)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The lead byte gives the number of continuation bytes: 0x41 gives 0, 0xC3 gives 1, 0xE2
        // gives 2. A stray continuation byte such as 0x80 and the four-byte leads from 0xF0 up
        // give -1, so one character beyond the 16-bit range sends the whole text to the caller's
        // byte-by-byte path.
        int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : -1;
        // The last continuation byte must lie inside the text, or the loop below would read past
        // its end. With a size of 3, a two-extra lead at 0 passes (0 + 2 < 3) and one at 1 is
        // refused (1 + 2 = 3).
        if (extra < 0 || (extra > 0 && i + static_cast<std::size_t>(extra) >= text.size()))
            return false;
        unsigned value = extra == 0 ? b : extra == 1 ? (b & 0x1F) : (b & 0x0F);
        for (int k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82 and ends
            // as 0x20AC.
            value = (value << 6) | (c & 0x3F);
        }
        // Overlong forms and lone surrogates are no text.
        if ((extra == 1 && value < 0x80) || (extra == 2 && (value < 0x800 || (value >= 0xD800 && value <= 0xDFFF))))
            return false;
        out.push_back(static_cast<jchar>(value));
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

// The suite's 8-bit texts: UTF-8 where they are, else one character a byte,
// so that no byte sequence reaches the JVM as malformed modified UTF-8.
jstring MakeString(JNIEnv* env, const std::string& text)
{
    std::vector<jchar> chars;
    if (!DecodeUtf8(text, chars)) {
        // DecodeUtf8 appends as it goes, so after a failure the characters before the bad sequence
        // are still here and would come out twice.
        chars.clear();
        // The step through unsigned char keeps bytes of 0x80 and above from being sign-extended
        // where char is signed: 0xE9 becomes U+00E9, not U+FFE9.
        for (char c : text)
            chars.push_back(static_cast<jchar>(static_cast<unsigned char>(c)));
    }
    // An empty vector may have a null data pointer, so an empty text passes the address of a
    // static character with length 0 instead.
    static const jchar kEmpty = 0;
    return env->NewString(chars.empty() ? &kEmpty : chars.data(), static_cast<jsize>(chars.size()));
}

// A Java byte array copied to native memory. The flag keeps a null reference apart from an array
// of length 0, which both leave data empty.
struct Bytes {
    std::vector<uint8_t> data;
    bool present = false;
};

// Copies the elements into a vector, so no JVM array stays pinned and nothing has to be released
// on the callers' return paths.
Bytes ReadBytes(JNIEnv* env, jbyteArray array)
{
    Bytes b;
    if (!array)
        return b;
    b.present = true;
    b.data.resize(static_cast<std::size_t>(env->GetArrayLength(array)));
    if (!b.data.empty())
        env->GetByteArrayRegion(array, 0, static_cast<jsize>(b.data.size()), reinterpret_cast<jbyte*>(b.data.data()));
    return b;
}

// Gives null when the JVM cannot allocate the array; its OutOfMemoryError is then pending and is
// thrown once the native method returns to Java.
jbyteArray MakeBytes(JNIEnv* env, const std::vector<uint8_t>& data)
{
    jbyteArray array = env->NewByteArray(static_cast<jsize>(data.size()));
    if (array && !data.empty())
        env->SetByteArrayRegion(array, 0, static_cast<jsize>(data.size()),
                                reinterpret_cast<const jbyte*>(data.data()));
    return array;
}

const uint8_t* DataOf(const Bytes& b)
{
    return b.present ? b.data.data() : nullptr;
}

using ShiftFn = bool (bridge::ScopexBridge::*)(int, const uint8_t*, std::size_t, std::vector<uint8_t>&);
using EndFn = void (bridge::ScopexBridge::*)(int, const uint8_t*, std::size_t);

// Null (with the error text) when the TDI array is short, no cable is open
// or the shift failed.
jbyteArray Shift(JNIEnv* env, ShiftFn fn, jint bitCount, jbyteArray tdi)
{
    const Bytes in = ReadBytes(env, tdi);
    std::vector<uint8_t> out;
    static const uint8_t kNone = 0;
    // An empty array must not look like a null one to the bridge, so it gets a valid address while
    // the byte count passed with it stays 0.
    const uint8_t* data = in.present ? (in.data.empty() ? &kNone : in.data.data()) : nullptr;
    // A refusal is not thrown as a Java exception: the caller sees null and fetches the reason
    // with GetErrorMessage.
    if (!(Bridge().*fn)(bitCount, data, in.data.size(), out))
        return nullptr;
    // A successful shift of 0 bits comes back as an array of length 0, which a Java caller can
    // tell from the null of a failure.
    return MakeBytes(env, out);
}

// Shared by the four header and trailer setters, which differ in the member pointer they pass.
// They return nothing to Java, so a refused array shows up solely in the bridge's error text.
void SetEnd(JNIEnv* env, EndFn fn, jint bitCount, jbyteArray bits)
{
    const Bytes b = ReadBytes(env, bits);
    (Bridge().*fn)(bitCount, DataOf(b), b.data.size());
}

} // namespace

// The JVM finds a native method by its exported name, built from the Java package, class and
// method, so renaming or moving the Java class means changing this prefix.
#define SCOPEX(name) JNICALL Java_sxa_tk_jdll_ScopexDriver_##name

extern "C" {

JNIEXPORT jint SCOPEX(SetCableType)(JNIEnv* env, jclass, jstring cable)
{
    std::string name;
    // The result is not looked at: a null reference leaves name empty and reaches the bridge just
    // as an empty Java string does.
    ReadString(env, cable, name);
    return Bridge().SetCableType(name);
}

JNIEXPORT void SCOPEX(SetUSBFirmwareDir)(JNIEnv* env, jclass, jstring directory)
{
    std::string dir;
    ReadString(env, directory, dir);
    Bridge().SetUSBFirmwareDir(dir);
}

JNIEXPORT void SCOPEX(SetCablePort)(JNIEnv*, jclass, jshort port) { Bridge().SetCablePort(port); }
JNIEXPORT void SCOPEX(SetTRSTOption)(JNIEnv*, jclass, jint value) { Bridge().SetTRSTOption(value); }
JNIEXPORT void SCOPEX(SetBSCANOption)(JNIEnv*, jclass, jint value) { Bridge().SetBSCANOption(value); }
JNIEXPORT void SCOPEX(SetKeyAttached)(JNIEnv*, jclass, jboolean flag) { Bridge().SetKeyAttached(flag == JNI_TRUE); }
JNIEXPORT jstring SCOPEX(GetCableType)(JNIEnv* env, jclass) { return MakeString(env, Bridge().GetCableType()); }
JNIEXPORT jshort SCOPEX(GetCablePort)(JNIEnv*, jclass) { return Bridge().GetCablePort(); }
JNIEXPORT jint SCOPEX(GetTRSTOption)(JNIEnv*, jclass) { return Bridge().GetTRSTOption(); }
JNIEXPORT jint SCOPEX(GetBSCANOption)(JNIEnv*, jclass) { return Bridge().GetBSCANOption(); }
JNIEXPORT jboolean SCOPEX(GetKeyAttached)(JNIEnv*, jclass) { return Bridge().GetKeyAttached() ? JNI_TRUE : JNI_FALSE; }
JNIEXPORT jint SCOPEX(CheckCable)(JNIEnv*, jclass) { return Bridge().CheckCable(); }
JNIEXPORT jint SCOPEX(AutoDetectCable)(JNIEnv*, jclass) { return Bridge().AutoDetectCable(); }
JNIEXPORT jint SCOPEX(Close)(JNIEnv*, jclass) { return Bridge().Close(); }
JNIEXPORT jstring SCOPEX(GetErrorMessage)(JNIEnv* env, jclass) { return MakeString(env, Bridge().GetErrorMessage()); }
JNIEXPORT void SCOPEX(ResetHeaderTrailer)(JNIEnv*, jclass) { Bridge().ResetHeaderTrailer(); }

JNIEXPORT jint SCOPEX(LoadXCFFile)(JNIEnv* env, jclass, jstring programDirectory, jstring chainFile)
{
    std::string dir;
    std::string chain;
    // Unlike in the other string setters, null matters here: it is passed on as a null pointer so
    // that the bridge can answer kNullArgument. An empty string still arrives as a non-null
    // pointer.
    const bool haveDir = ReadString(env, programDirectory, dir);
    const bool haveChain = ReadString(env, chainFile, chain);
    return Bridge().LoadXCFFile(haveDir ? dir.c_str() : nullptr, haveChain ? chain.c_str() : nullptr);
}

JNIEXPORT jint SCOPEX(ScanChain)(JNIEnv*, jclass) { return 0; }
JNIEXPORT jint SCOPEX(GetDeviceCount)(JNIEnv*, jclass) { return Bridge().GetDeviceCount(); }
JNIEXPORT jstring SCOPEX(GetDeviceArray)(JNIEnv* env, jclass) { return MakeString(env, Bridge().GetDeviceArray()); }
JNIEXPORT void SCOPEX(SetTargetDevice)(JNIEnv*, jclass, jint index) { Bridge().SetTargetDevice(index); }

JNIEXPORT jstring SCOPEX(GetDevicePON)(JNIEnv* env, jclass, jint index)
{
    return MakeString(env, Bridge().GetDevicePON(index));
}

JNIEXPORT jint SCOPEX(GetDeviceID)(JNIEnv*, jclass, jint index) { return Bridge().GetDeviceID(index); }

JNIEXPORT jint SCOPEX(GetDeviceBypassInstructionLength)(JNIEnv*, jclass, jint index)
{
    return Bridge().GetDeviceBypassInstructionLength(index);
}

JNIEXPORT jint SCOPEX(GetDeviceBypassDataLength)(JNIEnv*, jclass, jint index)
{
    return Bridge().GetDeviceBypassDataLength(index);
}

JNIEXPORT jstring SCOPEX(GetDeviceBypassInstruction)(JNIEnv* env, jclass, jint index)
{
    return MakeString(env, Bridge().GetDeviceBypassInstruction(index));
}

JNIEXPORT jstring SCOPEX(GetDeviceBypassData)(JNIEnv* env, jclass, jint index)
{
    return MakeString(env, Bridge().GetDeviceBypassData(index));
}

JNIEXPORT jstring SCOPEX(GetDeviceDataFile)(JNIEnv* env, jclass, jint index)
{
    return MakeString(env, Bridge().GetDeviceDataFile(index));
}

JNIEXPORT jint SCOPEX(Reset)(JNIEnv*, jclass) { return Bridge().Reset(); }
JNIEXPORT jint SCOPEX(RunTestIdle)(JNIEnv*, jclass) { return Bridge().RunTestIdle(); }
// JNI writes an underscore of a Java method name as _1, so this is the Java method DR_Pause; the
// name DR_Pause here would not be found by the JVM.
JNIEXPORT jint SCOPEX(DR_1Pause)(JNIEnv*, jclass) { return Bridge().DR_Pause(); }
JNIEXPORT jint SCOPEX(IR_1Pause)(JNIEnv*, jclass) { return Bridge().IR_Pause(); }

JNIEXPORT jbyteArray SCOPEX(ShiftIR)(JNIEnv* env, jclass, jint bitCount, jbyteArray tdi)
{
    return Shift(env, &bridge::ScopexBridge::ShiftIR, bitCount, tdi);
}

JNIEXPORT jbyteArray SCOPEX(ShiftDR)(JNIEnv* env, jclass, jint bitCount, jbyteArray tdi)
{
    return Shift(env, &bridge::ScopexBridge::ShiftDR, bitCount, tdi);
}

JNIEXPORT void SCOPEX(ENDIR)(JNIEnv*, jclass, jint state) { Bridge().ENDIR(state); }
JNIEXPORT void SCOPEX(ENDDR)(JNIEnv*, jclass, jint state) { Bridge().ENDDR(state); }

JNIEXPORT void SCOPEX(SetHIR)(JNIEnv* env, jclass, jint bitCount, jbyteArray bits)
{
    SetEnd(env, &bridge::ScopexBridge::SetHIR, bitCount, bits);
}

JNIEXPORT void SCOPEX(SetTIR)(JNIEnv* env, jclass, jint bitCount, jbyteArray bits)
{
    SetEnd(env, &bridge::ScopexBridge::SetTIR, bitCount, bits);
}

JNIEXPORT void SCOPEX(SetHDR)(JNIEnv* env, jclass, jint bitCount, jbyteArray bits)
{
    SetEnd(env, &bridge::ScopexBridge::SetHDR, bitCount, bits);
}

JNIEXPORT void SCOPEX(SetTDR)(JNIEnv* env, jclass, jint bitCount, jbyteArray bits)
{
    SetEnd(env, &bridge::ScopexBridge::SetTDR, bitCount, bits);
}

} // extern "C"
