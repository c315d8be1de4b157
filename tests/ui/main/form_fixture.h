// Picture windows for the selection forms of the matching commands: each test gets a settings store of its
// own and preferences back at their defaults.
#pragma once

#include "lib/Registry.h"
#include "ui/main/PictureListForm.h"
#include "ui/services/Preference.h"
#include "ui/picture/painter_fixture.h"

#include <string>

struct APictureFormTest : APainterTest {
    void SetUp() override
    {
        APainterTest::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        setenv("GLIMMERPRESS_REGISTRY",
               (TestTempDir() + "/registry-" + info->test_suite_name() + "-" + info->name()).c_str(), 1);
        APreference* p = APreference::Instance();
        const std::int32_t columns[18] = {50, 70, 150, 50, 50, 80, 50, 70, 150, 50, 50, 80, 50, 70, 150, 50, 50, 80};
        std::copy(columns, columns + 18, p->SizeMatchColumns);
        p->SizeMatchMethod = 0;
        p->SizeMatchWidth = AMString();
        p->SizeMatchHeight = AMString();
        p->SizeMatchSize = 0;
    }

    // A window with a picture of the given size and file name (Windows form, ASCII).
    TFormPainter* Picture(int width, int height, const char* file = "")
    {
        TFormPainter* w = NewWindow();
        w->Picture = State(width, height);
        w->Manager->FileName = AFileName(file);
        return w;
    }

    static AForms Forms(std::initializer_list<TFormPainter*> windows)
    {
        AForms forms;
        for (TFormPainter* w : windows)
            forms.push_back(w);
        return forms;
    }

    // The store on the program's key joined with a key name.
    static _TK::ARegistry Store(const char* keyName)
    {
        const AFileName key = AFileName::Combine(AFileName(APreference::SettingsKey()), AFileName(keyName));
        return _TK::ARegistry(_TK::rrCurrentUser, key.CStr(), _TK::reSjis);
    }

    // The texts of a list's column, row after row, joined by blanks.
    static std::string Column(const Vcl::TListView* list, int column)
    {
        std::string s;
        for (int i = 0; i < list->Count(); ++i)
            s.append(i ? " " : "").append(list->Item(i)->text(column).toStdString());
        return s;
    }
    static std::string Numbers(const Vcl::TListView* list) { return Column(list, 0); }

    // The number of a window as its rows show it.
    static std::string No(const TFormPainter* w) { return std::to_string(w->WindowNumber); }
};
