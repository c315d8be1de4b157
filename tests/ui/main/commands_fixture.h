// The main window's commands in tests: the window shown, pictures opened into it, actions clicked after
// the idle pass that enables them, and picture commands made to fail on a chosen run.
#pragma once

#include "mainform_fixture.h"

#include "ui/services/Messagetext.h"

#include <stdexcept>
#include <string>

struct Commands : AMainFormTest {
    void SetUp() override
    {
        AMainFormTest::SetUp();
        Show();
    }
    void TearDown() override
    {
        TFormPainter::CommandFaultInjector = nullptr;
        AMainFormTest::TearDown();
    }
    TFormPainter* Open(const std::string& name, TColorMode mode = 1)
    {
        EXPECT_TRUE(form->OpenPictureFile(Picture(name, 16, 12, mode)));
        Pump();
        return form->Painters[0];
    }
    // A click on the action, after the idle pass that enables it.
    void Trigger(TAction* action)
    {
        form->ActionList->UpdateActions();
        action->trigger();
    }
    // Makes the picture command fail on its n-th run from now (0: the next one).
    void FailRun(int n)
    {
        TFormPainter::CommandFaultInjector = [n](ACommandStep step) mutable {
            if (step == ACommandStep::Operation && n-- == 0)
                throw std::runtime_error("failing");
        };
    }
    std::string Question(int title) const { return std::string(MessageText(title).CStr()) + "\n" + MessageText(63).CStr(); }
};
