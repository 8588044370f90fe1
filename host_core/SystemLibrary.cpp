// The operating system's side of loading modules; see SystemLibrary.h.
#include "SystemLibrary.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#endif

namespace geo2d::host::system {

#if defined(_WIN32)

// Gives the host one set of functions for loading modules and asking about files, written once
// over Win32 and once over the dlopen family; the preprocessor keeps one half. Load's result is an
// opaque handle that EntryOf and Unload take back. Failures come back as null, false, an empty
// string or the path unchanged, and only Load also gives a reason. In the Windows half, text is
// UTF-8 at the interface and passes through Wide and Utf8 around the system calls.
const char* const kModulePrefix = "lib";
const char* const kModuleSuffix = ".dll";

namespace {

std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return std::wstring();
    // The first call only measures. As the length is passed explicitly, the count holds no
    // terminator and fits the string exactly; a failed conversion gives 0 and so an empty string.
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], size);
    return wide;
}

// Takes a length because callers pass buffers longer than the text in them.
std::string Utf8(const wchar_t* wide, size_t length) {
    if (length == 0) return std::string();
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), &utf8[0], size, nullptr, nullptr);
    return utf8;
}

// The system's own words for the last error, without the line break it
// ends them with, and its number.
std::string LastError() {
    // Read before anything else here, since later system calls may overwrite it.
    const DWORD code = GetLastError();
    wchar_t* text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
    // through this argument, hence the cast and the LocalFree below. If no text is found the
    // pointer stays null, and code 126 would read "error (Windows error 126)".
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string words = text ? Utf8(text, length) : std::string();
    if (text) LocalFree(text);
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == ' ')) words.pop_back();
    return (words.empty() ? std::string("error") : words) + " (Windows error " + std::to_string(code) + ")";
}

}  // namespace

// The library's own folder first for what it needs, as a host loading a
// module by its full path expects.
void* Load(const std::string& path, std::string* why) {
    HMODULE module = LoadLibraryExW(Wide(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) *why = LastError();
    return reinterpret_cast<void*>(module);
}

void* EntryOf(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

// Once the last reference to the library is dropped, pointers got from EntryOf no longer point at
// loaded code.
void Unload(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

bool IsFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string AbsolutePath(const std::string& path) {
    const std::wstring wide = Wide(path);
    // The measuring call counts the terminator, the second does not: for C:\a.dll size is 9 and
    // length 8. A length of size or more means the path did not fit after all.
    const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0) return path;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(wide.c_str(), size, &full[0], nullptr);
    return length == 0 || length >= size ? path : Utf8(full.data(), length);
}

bool HasFolder(const std::string& name) { return name.find_first_of("/\\") != std::string::npos; }

// Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so a bare name comes back
// whole.
std::string FileNameOf(const std::string& path) { return path.substr(path.find_last_of("/\\") + 1); }

std::string FileOfCode(const void* address) {
    HMODULE module = nullptr;
    // FROM_ADDRESS makes the name argument an address inside the module; UNCHANGED_REFCOUNT takes
    // no reference, so there is nothing to free.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<const wchar_t*>(address), &module))
        return std::string();
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    // A truncated path is reported as the full buffer size, so a length of MAX_PATH counts as
    // failure.
    return length == 0 || length >= MAX_PATH ? std::string() : FileNameOf(Utf8(path, length));
}

std::string ProgramFile() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
        if (length == 0) return std::string();
        // A length equal to the buffer size means truncation, so the buffer doubles, from 260 to
        // 520 characters and on, until the path fits with room to spare.
        if (length < path.size()) return Utf8(path.data(), length);
        path.resize(path.size() * 2);
    }
}

std::string EnvironmentText(const char* name) {
    const std::wstring wide = Wide(name);
    const DWORD size = GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
    // An unset variable gives 0 here; one set to nothing also ends as an empty string, so callers
    // cannot tell the two apart.
    if (size == 0) return std::string();
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(wide.c_str(), &value[0], size);
    return length == 0 || length >= size ? std::string() : Utf8(value.data(), length);
}

#else

const char* const kModulePrefix = "lib";
const char* const kModuleSuffix = ".so";

void* Load(const std::string& path, std::string* why) {
    // RTLD_NOW resolves all undefined symbols at once, so a missing one fails here and not at a
    // later call. RTLD_LOCAL keeps the module's symbols from resolving those of libraries loaded
    // after it.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        // Reading dlerror clears it, so its one result is kept for both the test and the copy.
        const char* reason = dlerror();
        *why = reason ? reason : "unknown reason";
    }
    return library;
}

void* EntryOf(void* library, const char* name) { return dlsym(library, name); }

void Unload(void* library) { dlclose(library); }

bool IsFile(const std::string& path) {
    struct stat info;
    // stat follows symbolic links, so a link to a regular file counts as a file.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string AbsolutePath(const std::string& path) {
    char resolved[PATH_MAX];
    // realpath also resolves symbolic links and needs the file to exist; for a missing one the
    // path is returned as given.
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

bool HasFolder(const std::string& name) { return name.find('/') != std::string::npos; }

// As npos + 1 is 0, a name without a slash is returned whole.
std::string FileNameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::string FileOfCode(const void* address) {
    Dl_info info;
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return std::string();
    return FileNameOf(info.dli_fname);
}

std::string ProgramFile() {
    std::string path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", &path[0], path.size());
    // readlink adds no terminator and cuts a long path silently, so a completely filled buffer is
    // treated as failure.
    if (length <= 0 || static_cast<size_t>(length) >= path.size()) return std::string();
    path.resize(static_cast<size_t>(length));
    return path;
}

std::string EnvironmentText(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

#endif

}  // namespace geo2d::host::system
