// Public: the procedure slots of the image key library and its binding at run time.
//
// The slots are filled once at start-up (BindImageKeyLibrary) and read afterwards from any
// thread. The wrappers throw TImageKeyError when the slot they need is empty, so a missing
// library or export makes PAK operations fail with an error instead of calling through null.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "launcher/imagelib/WilRecords.h"
#include "launcher/imagelib/keylib/ImageKeyExports.h"

namespace torvane {

// File name of the key library as it is loaded by bare name.
inline constexpr std::string_view kImageKeyLibraryName = "Config" TORVANE_SHARED_LIBRARY_SUFFIX;

class TImageKeyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TImageKeyProcs {
    decltype(&::DecryptPakInfo) DecryptPakInfo = nullptr;
    decltype(&::DecryptImageInfo) DecryptImageInfo = nullptr;
    decltype(&::DecryptIndexInfo) DecryptIndexInfo = nullptr;
    decltype(&::EncryptIndexInfo) EncryptIndexInfo = nullptr;
};

// The process-wide slots.
TImageKeyProcs& ImageKeyProcs();

// Loads the library (a bare name is searched the way the dynamic loader searches, a path is
// used as it is) and stores each export found in its slot; a missing export leaves its slot
// empty. Returns false, with every slot empty, when the library does not load. The library
// stays loaded until the process ends.
bool BindImageKeyLibrary(const std::string& nameOrPath);

// Empties every slot (the library itself stays loaded).
void UnbindImageKeyLibrary();

// Throws TImageKeyError unless both index calls are bound.
void RequireIndexCiphers();

// Wrappers over the slots. Passwords are UTF-8 and are handed over in the ANSI code page.
bool KeyDecryptPakInfo(PAK_INFO& info, std::string_view password);
void KeyDecryptImageInfo(TPakImageInfo& head, std::string_view password);
void KeyDecryptIndexInfo(std::int32_t* entries, std::int32_t count, std::string_view password);
void KeyEncryptIndexInfo(std::int32_t* entries, std::int32_t count, std::string_view password);

}  // namespace torvane
