// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/net/curllibrary.h"

#include <memory>

#include <dlfcn.h>

namespace tessaly {

namespace {

// The soname of the libcurl the program was built with; its ABI has kept this name since 2006.
constexpr const char* kCurlSoname = TESSALY_CURL_SONAME;

// Stores the address dlsym finds for `name` in `function`, cast to the pointer type that field
// declares; false when the library exports no such symbol.
template <typename Function>
bool Resolve(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

std::unique_ptr<CurlLibrary> Open() {
    // Never closed: curl's global state lives as long as the program.
    void* library = ::dlopen(kCurlSoname, RTLD_NOW | RTLD_LOCAL);
    // No libcurl of that soname: LoadCurl then gives nullptr to every caller.
    if (library == nullptr)
        return nullptr;
    auto curl = std::make_unique<CurlLibrary>();
    // curl_global_init is called only here, once, so it needs no field in CurlLibrary.
    decltype(&::curl_global_init) globalInit = nullptr;
    // The && chain stops at the first missing symbol; the half-filled CurlLibrary is then dropped
    // by the return below.
    const bool resolved = Resolve(library, "curl_global_init", globalInit) &&
                          Resolve(library, "curl_easy_init", curl->easyInit) &&
                          Resolve(library, "curl_easy_cleanup", curl->easyCleanup) &&
                          Resolve(library, "curl_easy_reset", curl->easyReset) &&
                          Resolve(library, "curl_easy_perform", curl->easyPerform) &&
                          Resolve(library, "curl_easy_setopt", curl->easySetopt) &&
                          Resolve(library, "curl_easy_getinfo", curl->easyGetinfo) &&
                          Resolve(library, "curl_easy_strerror", curl->easyStrerror) &&
                          Resolve(library, "curl_slist_append", curl->slistAppend) &&
                          Resolve(library, "curl_slist_free_all", curl->slistFreeAll) &&
                          Resolve(library, "curl_getdate", curl->getdate) &&
                          Resolve(library, "curl_multi_init", curl->multiInit) &&
                          Resolve(library, "curl_multi_cleanup", curl->multiCleanup) &&
                          Resolve(library, "curl_multi_add_handle", curl->multiAddHandle) &&
                          Resolve(library, "curl_multi_remove_handle", curl->multiRemoveHandle) &&
                          Resolve(library, "curl_multi_perform", curl->multiPerform) &&
                          Resolve(library, "curl_multi_poll", curl->multiPoll) &&
                          Resolve(library, "curl_multi_info_read", curl->multiInfoRead);
    if (!resolved)
        return nullptr;
    // Global initialisation comes only after every symbol resolved, so a library lacking one is
    // never initialised; the result of the call is not looked at.
    globalInit(CURL_GLOBAL_DEFAULT);
    return curl;
}

} // namespace

const CurlLibrary* LoadCurl() {
    // A function-local static, so Open runs once, on the first call, and C++ makes that
    // initialisation thread-safe; a failed load stays nullptr and later calls do not try again.
    static const std::unique_ptr<CurlLibrary> curl = Open();
    return curl.get();
}

} // namespace tessaly
