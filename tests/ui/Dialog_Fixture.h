#pragma once
// A headless host with one 1280 x 1024 monitor (work area 1280 x 1000) and a main form, and steps
// that run once a dialog's modal loop is running.

#include "Headless_Fixture.h"

#include "data/TqPrvTable.h"
#include "platform/TqApplication.h"
#include "support/Settings_Guard.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TqBand_Dialog;

class Dialog_Fixture : public Headless_Fixture {
protected:
    Dialog_Fixture();
    ~Dialog_Fixture() override;

    static constexpr int Not_Closed = -1;
    static constexpr int Max_Waits = 100000;
    static constexpr int Quiet_Turns = 3;
    // Runs the steps one after the other once the dialog's modal loop runs, each after everything
    // posted before it was handled; then ends the loop with Not_Closed if the steps did not.
    void While_Shown(TqBand_Dialog& dialog, std::vector<std::function<void()>> steps);
    // The same for the dialog that code run next opens: the steps receive it.
    void While_Next_Shown(std::vector<std::function<void(TqBand_Dialog&)>> steps);
    // A stand-alone private table with string fields F0 .. F<n-1> ("Field 0" ...) of that length.
    static std::unique_ptr<TqPrvTable> String_Table(int fields, uint16_t length, TComponent* owner = nullptr);

    Settings_Guard settings;
    std::unique_ptr<TCustomForm> main_form = Make_Form(600, 400);
};
