/*
 * Binds the four cipher exports of an external key library into one process-wide TImageKeyProcs
 * and wraps each slot. Binding clears the slots, loads the library and looks up each export by
 * name. Each wrapper fetches its slot through Require, which throws rather than return null. It
 * then passes the record as raw bytes and the password converted to the ANSI code page.
 */
#include "launcher/imagelib/ImageKeyLibrary.h"

#include "platform/CodePage.h"
#include "platform/DynamicLibrary.h"

namespace torvane {
namespace {

template <typename Proc>
Proc Require(Proc proc, std::string_view name) {
    if (proc == nullptr) {
        throw TImageKeyError("image key library: " + std::string(name) + " is not available");
    }
    return proc;
}

template <typename Proc>
void Lookup(void* handle, const char* name, Proc& slot) {
    // A symbol that is not found leaves its slot null, which Require later turns into
    // TImageKeyError.
    slot = reinterpret_cast<Proc>(platform::FindLibrarySymbol(handle, name));
}

}  // namespace

TImageKeyProcs& ImageKeyProcs() {
    static TImageKeyProcs procs;
    return procs;
}

bool BindImageKeyLibrary(const std::string& nameOrPath) {
    // Clearing first means a failed load leaves no slot from an earlier binding.
    UnbindImageKeyLibrary();
    void* handle = platform::LoadSharedLibrary(nameOrPath);
    if (handle == nullptr) return false;
    auto& procs = ImageKeyProcs();
    Lookup(handle, "DecryptPakInfo", procs.DecryptPakInfo);
    Lookup(handle, "DecryptImageInfo", procs.DecryptImageInfo);
    Lookup(handle, "DecryptIndexInfo", procs.DecryptIndexInfo);
    Lookup(handle, "EncryptIndexInfo", procs.EncryptIndexInfo);
    return true;
}

void UnbindImageKeyLibrary() {
    ImageKeyProcs() = TImageKeyProcs{};
}

void RequireIndexCiphers() {
    Require(ImageKeyProcs().DecryptIndexInfo, "DecryptIndexInfo");
    Require(ImageKeyProcs().EncryptIndexInfo, "EncryptIndexInfo");
}

bool KeyDecryptPakInfo(PAK_INFO& info, std::string_view password) {
    const auto proc = Require(ImageKeyProcs().DecryptPakInfo, "DecryptPakInfo");
    // The converted password is a temporary that lives until the end of this full expression, so
    // its c_str stays valid for the whole call.
    return proc(reinterpret_cast<std::uint8_t*>(&info), platform::Utf8ToAnsi(password).c_str()) !=
           0;
}

void KeyDecryptImageInfo(TPakImageInfo& head, std::string_view password) {
    const auto proc = Require(ImageKeyProcs().DecryptImageInfo, "DecryptImageInfo");
    proc(reinterpret_cast<std::uint8_t*>(&head), platform::Utf8ToAnsi(password).c_str());
}

void KeyDecryptIndexInfo(std::int32_t* entries, std::int32_t count, std::string_view password) {
    const auto proc = Require(ImageKeyProcs().DecryptIndexInfo, "DecryptIndexInfo");
    proc(entries, count, platform::Utf8ToAnsi(password).c_str());
}

void KeyEncryptIndexInfo(std::int32_t* entries, std::int32_t count, std::string_view password) {
    const auto proc = Require(ImageKeyProcs().EncryptIndexInfo, "EncryptIndexInfo");
    proc(entries, count, platform::Utf8ToAnsi(password).c_str());
}

}  // namespace torvane
