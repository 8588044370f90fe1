// The operating system's side of loading modules, one branch per platform:
// dlopen, dlsym and realpath on Linux; LoadLibraryExW, GetProcAddress and
// GetFullPathNameW on Windows. Paths and the loader's reasons are UTF-8 on
// both (HostText.h); on Windows they are turned into the system's wide
// texts here and nowhere else in the host core.
//
// No state of its own; callable on any thread, though the host calls it on
// its one thread.
#pragma once

#include <string>

namespace geo2d::host::system {

// What a module's file is called around its name: "lib" and ".so" on Linux,
// "lib" and ".dll" on Windows (as the build names the modules it makes).
extern const char* const kModulePrefix;
extern const char* const kModuleSuffix;

// Loads the shared library at path and binds its symbols now. Returns its
// handle, which the caller owns until Unload; null with the loader's reason
// in *why when it cannot.
void* Load(const std::string& path, std::string* why);
// The address of an exported symbol of a loaded library; null when it
// exports none of that name.
void* EntryOf(void* library, const char* name);
// Gives up one load of the library.
void Unload(void* library);

// True for a regular file (not a folder) at path.
bool IsFile(const std::string& path);
// The absolute form of path (links resolved where the system does); path
// itself when it cannot be made.
std::string AbsolutePath(const std::string& path);
// True when the name holds a folder separator ('/', and '\\' on Windows).
bool HasFolder(const std::string& name);
// What follows the last folder separator of path.
std::string FileNameOf(const std::string& path);
// The file name of the library or program that holds the code at address;
// empty when the system cannot tell.
std::string FileOfCode(const void* address);
// The running program's file, absolute, in UTF-8; empty when the system
// cannot tell.
std::string ProgramFile();
// The environment variable's value in UTF-8; empty when it is not set.
std::string EnvironmentText(const char* name);

}  // namespace geo2d::host::system
