#pragma once
// Keys the program asks about while the mouse does something else: the space bar (which turns
// the pointer into a hand) is followed from key events, the modifiers from the system.
class QObject;

namespace gf {

class KeyState {
public:
    // Starts following the space bar through an application-wide event filter.
    static void Install(QObject* application);
    static bool SpaceHeld();
    static void SetSpaceHeld(bool held); // for tests
    static bool ShiftHeld();
    static bool CtrlHeld();
};

} // namespace gf
