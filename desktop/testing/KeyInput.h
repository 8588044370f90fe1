// Keys on the keyboard as system input, for the desktop driver's parts: what
// a person types reaches the window in front, through the same queue.
#pragma once

#include <windows.h>

#include <utility>
#include <vector>

namespace geo2d::desktop::testing {

// Each key is a virtual key, or with KEYEVENTF_UNICODE a character, with its
// flags; true when the system took them all. Called on the user-interface
// thread.
inline bool SendKeys(const std::vector<std::pair<WORD, DWORD>>& keys) {
    std::vector<INPUT> input(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        input[i].type = INPUT_KEYBOARD;
        input[i].ki.dwFlags = keys[i].second;
        (keys[i].second & KEYEVENTF_UNICODE ? input[i].ki.wScan : input[i].ki.wVk) = keys[i].first;
    }
    return SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT)) == input.size();
}

}  // namespace geo2d::desktop::testing
