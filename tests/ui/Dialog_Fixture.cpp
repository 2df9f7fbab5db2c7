#include "Dialog_Fixture.h"

#include "ui/dialogs/TqBand_Dialog.h"
#include "ui/windows/TScreen.h"

Dialog_Fixture::Dialog_Fixture()
{
    Host.Monitor_List = {TqMonitor{{0, 0, 1280, 1024}, {0, 0, 1280, 1000}, true}};
    Screen().Set_Main_Form(main_form.get());
}

Dialog_Fixture::~Dialog_Fixture()
{
    Screen().Set_Main_Form(nullptr);
}

void Dialog_Fixture::While_Shown(TqBand_Dialog& dialog, std::vector<std::function<void()>> steps)
{
    auto remaining = std::make_shared<std::vector<std::function<void()>>>(std::move(steps));
    auto next = std::make_shared<std::function<void()>>();
    auto waits = std::make_shared<int>(0);
    const std::weak_ptr<void> alive = dialog.Alive_Token();
    // The step holds itself only weakly (the posted calls hold it), so it is freed once it stops posting.
    const std::weak_ptr<std::function<void()>> self = next;
    const auto post_again = [self] { Application().Post_Call(0, [next = self.lock()] { (*next)(); }); };
    *next = [remaining, post_again, waits, alive, &dialog] {
        if (alive.expired())
            return;
        // A click's handler pumps messages while the form is locked: the next step waits for its end,
        // and the end waits for a few quiet turns, so that clicks posted by the last step have run.
        const bool quiet = !dialog.BA.Busy() && (!remaining->empty() || ++*waits >= Quiet_Turns);
        if (!quiet && *waits < Max_Waits) {
            ++*waits;
            post_again();
            return;
        }
        *waits = 0;
        if (remaining->empty()) {
            // A dialog that the steps did not close ends with a result no button gives.
            if (dialog.Modal() && dialog.ModalResult == mrNone)
                dialog.ModalResult = Not_Closed;
            return;
        }
        const std::function<void()> step = remaining->front();
        remaining->erase(remaining->begin());
        step();
        post_again();
    };
    Application().Post_Call(0, [next] { (*next)(); });
}

void Dialog_Fixture::While_Next_Shown(std::vector<std::function<void(TqBand_Dialog&)>> steps)
{
    Application().Post_Call(0, [this, steps] {
        auto* dialog = dynamic_cast<TqBand_Dialog*>(Screen().Active_Form());
        ASSERT_NE(dialog, nullptr);
        std::vector<std::function<void()>> bound;
        for (const auto& step : steps)
            bound.push_back([step, dialog] { step(*dialog); });
        While_Shown(*dialog, bound);
    });
}

std::unique_ptr<TqPrvTable> Dialog_Fixture::String_Table(int fields, uint16_t length, TComponent* owner)
{
    auto table = std::make_unique<TqPrvTable>(owner);
    for (int i = 0; i < fields; ++i) {
        std::u16string n;
        for (char digit : std::to_string(i))
            n += char16_t(digit);
        table->Fields.AddNew(u"F" + n, u"Field " + n, qe_String, false, length, qe_Edit, false, false, false);
    }
    table->GlobalInit();
    return table;
}
