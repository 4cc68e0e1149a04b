// Loading and unloading the shared library at run time, as a plug-in host would:
// every load maps the fonts and sets up the library, every unload tears it down.
#include "QUOLAN_Decoder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>

namespace {

template <class Fn>
Fn Symbol(void *library, const char *name)
{
    void *address = dlsym(library, name);
    EXPECT_NE(address, nullptr) << name;
    Fn fn;
    std::memcpy(&fn, &address, sizeof(fn));
    return fn;
}

TEST(DecoderLibrary, LoadsAndUnloadsRepeatedly)
{
    for (int round = 0; round < 5; ++round) {
        void *library = dlopen(QL_DECODER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        auto version = Symbol<const char *(*)()>(library, "QL_GetDecoderSDKVersion");
        auto support = Symbol<int32_t (*)()>(library, "QL_IsSystemSupport");
        auto close = Symbol<int32_t (*)(QL_HDECODER)>(library, "QL_CloseDecoder");
        auto open = Symbol<QL_HDECODER (*)(int32_t, int32_t)>(library, "QL_OpenDecoder");
        EXPECT_STREQ(version(), "1.00.02C.D");
        EXPECT_EQ(support(), 1);
        EXPECT_EQ(open(7, 1), nullptr);
        EXPECT_EQ(close(nullptr), 0);
        EXPECT_EQ(dlsym(library, "_ZN2ql13LibraryUnloadEv"), nullptr) << "internal symbols stay hidden";
        EXPECT_EQ(dlclose(library), 0);
    }
}

} // namespace
