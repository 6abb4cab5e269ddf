#pragma once
// What the 1-Wire access reads from and writes to the main window: the driver item,
// the speed options and their frame, the communication-mode text, and the window's
// own reaction to a session start. The main window implements it and registers once;
// until then a stand-in shows nothing and checks no driver item.

#include <string>

namespace device {

class OneWireWindow {
public:
    virtual ~OneWireWindow() = default;
    // Runs after every successful session start of a search step.
    virtual void Set_CommModeWindow() = 0;
    // The driver item "Dallas DS9097U" is checked.
    virtual bool ds9097uDriverChecked() = 0;
    // The "Communication Speed" frame.
    virtual void setSpeedFrameVisible(bool visible) = 0;
    // Speed option set: 0 "Normal", 1 "Relaxed for long lines".
    virtual bool speedOptionSet(int index) = 0;
    // The communication-mode text box.
    virtual void showCommMode(const std::string& text) = 0;
};

// What answers until the main window registers (tests derive their windows from it and
// override what they watch).
class StandInOneWireWindow : public OneWireWindow {
public:
    void Set_CommModeWindow() override {}
    bool ds9097uDriverChecked() override { return false; }
    void setSpeedFrameVisible(bool) override {}
    bool speedOptionSet(int) override { return false; }
    void showCommMode(const std::string&) override {}
};

// nullptr restores the stand-in. The caller keeps ownership.
void setOneWireWindow(OneWireWindow* window);
OneWireWindow& oneWireWindow();

} // namespace device
