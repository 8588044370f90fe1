// The desktop host's modal answerer: the person at the window answers. The
// platform hands every dialog and message box to the installed answerer
// from inside its modal loop and ends a dialog the answerer leaves open, so
// this one keeps the loop running (the thread's messages, the dialog
// manager's keys) until the person has ended the dialog or pressed a
// button of the box.
//
// Installed for the scope of a PersonAnswering on the user-interface thread
// (the program's life); tests install their scripted answerer over it. In
// plain types, so that the program's start, on <windows.h>, can make one.
#pragma once

#include <memory>

namespace geo2d::desktop {

class PersonAnswering {
public:
    PersonAnswering();
    ~PersonAnswering();
    PersonAnswering(const PersonAnswering&) = delete;
    PersonAnswering& operator=(const PersonAnswering&) = delete;

private:
    class Answerer;
    std::unique_ptr<Answerer> m_answerer;
};

}  // namespace geo2d::desktop
