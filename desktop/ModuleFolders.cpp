// The desktop host's module folders (see ModuleFolders.h).
#include "ModuleFolders.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>

namespace geo2d::desktop {

const wchar_t* const kExampleModuleFile = L"libgeo2d_examples.dll";

namespace {

bool EndsWithDll(const std::wstring& name) {
    return name.size() > 4 && lstrcmpiW(name.c_str() + name.size() - 4, L".dll") == 0;
}

// The file names of the folder's *.dll, in order of their names, ignoring
// case as Explorer does. The pattern alone would also match longer
// extensions through short names, so the suffix is checked again.
std::vector<std::wstring> DllsIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((folder + L"\\*.dll").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && EndsWithDll(found.cFileName))
            names.emplace_back(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end(),
              [](const std::wstring& a, const std::wstring& b) { return lstrcmpiW(a.c_str(), b.c_str()) < 0; });
    return names;
}

bool IsFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void AddFolder(const std::wstring& folder, std::vector<std::wstring>& modules) {
    if (folder.empty()) return;
    for (const std::wstring& name : DllsIn(folder)) modules.push_back(folder + L"\\" + name);
}

}  // namespace

ModuleFolders ProgramModuleFolders() {
    ModuleFolders folders;
    wchar_t program[MAX_PATH * 2] = {0};
    GetModuleFileNameW(nullptr, program, MAX_PATH * 2);
    folders.program = program;
    folders.program.resize(folders.program.find_last_of(L"\\/"));
    wchar_t roaming[MAX_PATH] = {0};
    if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, roaming)))
        folders.user = std::wstring(roaming) + L"\\Geo2D\\modules";
    return folders;
}

std::vector<std::wstring> ModulesToLoad(const ModuleFolders& folders, const std::vector<std::wstring>& given) {
    std::vector<std::wstring> modules;
    if (!folders.program.empty()) {
        const std::wstring beside = folders.program + L"\\modules";
        AddFolder(beside, modules);
        const std::wstring example = folders.program + L"\\" + kExampleModuleFile;
        if (!IsFile(beside + L"\\" + kExampleModuleFile) && IsFile(example)) modules.push_back(example);
    }
    AddFolder(folders.user, modules);
    modules.insert(modules.end(), given.begin(), given.end());
    return modules;
}

}  // namespace geo2d::desktop
