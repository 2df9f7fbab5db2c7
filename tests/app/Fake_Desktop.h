/*
 * Holds one pixel buffer just wide and high enough to cover the furthest monitor edges, and serves
 * each capture as a pointer into it with the buffer width as row step, so all monitors share one
 * image. Input calls append text to events; pointer moves and clipboard writes also change what
 * later reads return. Watches register only while reports_changes is set, and Paint and
 * Move_Pointer notify those registered.
 */
#pragma once
// A desktop in memory for the remote-control tests: monitors of chosen sizes side by side on one
// 32-bit screen image that the test paints, and every input the code injects, written down. With
// reports_changes it reports each painting and pointer move to its watches, as the X server's damage
// reports do.

#include "app/remote/Tkvm_Change_Watches.h"
#include "app/remote/Tkvm_Desktop.h"

#include <algorithm>
#include <string>
#include <vector>

class Fake_Desktop : public Tkvm_Desktop {
public:
    // The default is one 64 x 64 monitor at the origin.
    explicit Fake_Desktop(std::vector<Tkvm_Monitor> monitors = {{0, 0, 64, 64}}) : monitors_(std::move(monitors))
    {
        for (const Tkvm_Monitor& m : monitors_) {
            // A monitor 64 wide at left 40 makes the buffer at least 104 wide.
            width_ = std::max(width_, m.Left + m.Width);
            height_ = std::max(height_, m.Top + m.Height);
        }
        screen_.assign(size_t(width_) * size_t(height_), 0);
    }

    // Paints a rectangle of the desktop.
    void Paint(int32_t left, int32_t top, int32_t width, int32_t height, uint32_t colour)
    {
        for (int32_t y = top; y < top + height; ++y)
            std::fill_n(screen_.begin() + y * width_ + left, width, colour);
        // Counted even with reports_changes off, though Change_Count reveals it only when on.
        ++changes_;
        watches_.Notify();
    }

    std::optional<uint64_t> Change_Count() override
    {
        return reports_changes ? std::optional<uint64_t>(changes_) : std::nullopt;
    }
    int Watch_Changes(std::function<void()> changed) override
    {
        // Returning 0 registers nothing and leaves watching unchanged.
        if (!reports_changes)
            return 0;
        ++watching;
        return watches_.Add(std::move(changed));
    }
    void Stop_Watching(int watch) override
    {
        --watching;
        watches_.Remove(watch);
    }

    std::vector<Tkvm_Monitor> Monitors() override { return monitors_; }
    int32_t Primary_Monitor() override { return primary; }
    Tkvm_Screen_Image Capture(const Tkvm_Monitor& area) override
    {
        ++captures;
        // A default-constructed image stands for the failed capture; captures is counted either
        // way.
        if (fail_capture)
            return {};
        // Starts at the area's top-left pixel in the shared buffer; the row step is the whole
        // desktop width, not the area's.
        return {screen_.data() + area.Top * width_ + area.Left, width_};
    }
    bool Cursor_Position(int32_t& x, int32_t& y) override
    {
        x = cursor_x;
        y = cursor_y;
        // x and y are filled even when the position is reported as unknown.
        return cursor_known;
    }
    void Move_Pointer(int32_t x, int32_t y) override
    {
        Note("move " + std::to_string(x) + "," + std::to_string(y));
        cursor_x = x;
        cursor_y = y;
        watches_.Notify();
    }
    void Press_Button(Tkvm_Button button, bool down) override
    {
        static const char* names[] = {"left", "middle", "right"};
        // The name is looked up by the button's numeric value.
        Note(std::string(names[int(button)]) + (down ? " down" : " up"));
    }
    void Turn_Wheel(int32_t delta) override { Note("wheel " + std::to_string(delta)); }
    // The second argument means release when true, so events read "up" for it.
    void Press_Key(uint8_t code, bool up) override { Note("key " + std::to_string(code) + (up ? " up" : " down")); }
    Tkvm_Keyboard_State Keyboard_State() override { return keyboard; }
    std::u16string Clipboard_Text() override { return clipboard; }
    void Set_Clipboard_Text(const std::u16string& text) override
    {
        clipboard = text;
        Note("clipboard");
    }
    std::string Host_Name() override { return host; }

    std::vector<std::string> events;
    int32_t primary = 0;
    int captures = 0;
    bool fail_capture = false;
    int32_t cursor_x = 5, cursor_y = 7;
    bool cursor_known = true;
    Tkvm_Keyboard_State keyboard;
    std::u16string clipboard;
    std::string host = "customer-pc";
    // Off by default: Change_Count then gives no count and Watch_Changes returns 0.
    bool reports_changes = false;
    // Watches set and not stopped.
    int watching = 0;

private:
    void Note(std::string event) { events.push_back(std::move(event)); }

    std::vector<Tkvm_Monitor> monitors_;
    int32_t width_ = 0, height_ = 0;
    std::vector<uint32_t> screen_;
    uint64_t changes_ = 0;
    Tkvm_Change_Watches watches_;
};
