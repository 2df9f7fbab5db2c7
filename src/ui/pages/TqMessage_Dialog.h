#pragma once
// The framework's message box: a borderless dialog with a title strip, the markup text and the
// buttons OK, or YES and NO (Enter for OK and YES, Escape for NO or to close), with a Help button when
// the request names a help address. It runs modally and closes itself with its default answer after
// the request's time-out, counted on the message loop's timer clock.
//
// Installed as the message-box host while a window host with a display is in place, so that
// Show_Message and Ask_Confirmation show it; without one they keep writing to the log.

#include "platform/Message_Box.h"
#include "ui/buttons/TqButtonsArea.h"
#include "ui/buttons/TqDialogFormTitle.h"
#include "ui/pages/TqPage.h"
#include "ui/pages/TqTitleBar.h"
#include "ui/windows/TqForm.h"

class TqMessage_Dialog : public TqForm {
public:
    explicit TqMessage_Dialog(const TqMessage_Box_Request& Request);
    ~TqMessage_Dialog() override;

    // Shows the box modally; true for OK or YES.
    bool Execute();

    TqDialogFormTitle& Title() { return Title_; }
    TqTitleBar& Text() { return Text_; }
    TqButtonsArea& Buttons() { return Buttons_; }

    void WMTimer(uint32_t id) override;

    static constexpr uint32_t Timeout_Timer = 1;

private:
    // The dialog's buttons: Escape answers the box when no button carries it.
    class Dialog_Buttons : public TqButtonsArea {
    public:
        using TqButtonsArea::TqButtonsArea;
        void Do_KeyDown(uint16_t& Key, TShiftState Shift) override;
    };

    void Add_Buttons();
    void Lay_Out();
    void Button_Click(const std::u16string& Name);

    TqMessage_Box_Request Request_;
    TqDialogFormTitle Title_{nullptr};
    TqPage Page_{nullptr};
    TqTitleBar Text_{nullptr};
    Dialog_Buttons Buttons_{nullptr};
};

// Makes Show_Message and Ask_Confirmation show the dialog (On), or gives them back to the log when the
// dialog was the one installed (not On).
void Install_Message_Dialogs(bool On);
