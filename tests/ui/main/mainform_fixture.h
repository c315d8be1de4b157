// The main window in tests: a private settings store and drive T: on a fresh folder, a fake desktop that
// answers message boxes from a script, counts beeps and sets the work area, and small picture files.
#pragma once

#include "lib/Filename.h"
#include "picture/Imagebuffer.h"
#include "picture/Savegraphics.h"
#include "platform/vcl/qt/qtext.h"
#include "platform/vcl/qt/runtime_env.h"
#include "platform/win32/cmdline.h"
#include "platform/win32/drives.h"
#include "support/fake_desktop.h"
#include "support/sjis.h"
#include "ui/main/MainForm.h"
#include "ui/services/Preference.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

struct AMainFormTest : ::testing::Test {
    void SetUp() override
    {
        namespace fs = std::filesystem;
        // Preferences an earlier test left behind are written as they go: to that test's store, before this
        // test's store is named.
        APreference::Release();
        const std::string& base = TestTempDir();
        // Every test has a drive of its own; B: holds the test program with its version block.
        static int run = 0;
        root = base + "/main" + std::to_string(++run);
        fs::create_directories(root);
        setenv("GLIMMERPRESS_REGISTRY", (root + "/registry").c_str(), 1);
        setenv("GLIMMERPRESS_DRIVES", ("T=" + root + ";B=" GP_BINARY_DIR ";Z=").c_str(), 1);
        w32::ReloadDriveTable();
        desktop.metrics.screenWidth = 1024;
        desktop.metrics.screenHeight = 768;
        desktop.metrics.workArea = RECT{0, 0, 1024, 740};
        APreference::Instance()->AllowMultiOpen = false;
        TMemoryMode = 0;
        SetCommandLine({});
        form = new TFormQuorvane(nullptr);
    }
    void TearDown() override
    {
        delete form.data();
        Pump();
        APreference::Release();
    }

    // The process's command line: the program and these arguments (POSIX paths).
    static void SetCommandLine(const std::vector<std::string>& arguments)
    {
        std::vector<char*> argv{const_cast<char*>("glimmerpress")};
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        w32::InitCommandLine(static_cast<int>(argv.size() - 1), argv.data());
    }

    static void Pump()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    // Shows the main window as the program does and lets its start-up finish.
    void Show()
    {
        form->show();
        Pump();
    }

    // Writes a picture of the size and colour mode (1 full colour, 3 grey) to T:\<name>.
    AFileName Picture(const std::string& name, int width = 16, int height = 12, TColorMode mode = 1)
    {
        namespace fs = std::filesystem;
        fs::create_directories(fs::path(root + "/" + name).parent_path());
        PMemBitmap b = CreateMemBitmap();
        b->SetSize(width, height);
        std::memset(b->Bits(), 0x40, b->ByteSize());
        const AFileName file(("T:\\" + WindowsName(name)).c_str());
        TColorMode m = mode;
        SaveGraphicsFile(file, b, &m, 100, false);
        return file;
    }
    // A file with a picture's extension that holds no picture.
    AFileName Damaged(const std::string& name)
    {
        std::ofstream(root + "/" + name) << "not a picture";
        return AFileName(("T:\\" + WindowsName(name)).c_str());
    }
    static std::string WindowsName(std::string name)
    {
        for (char& c : name)
            if (c == '/')
                c = '\\';
        return name;
    }
    std::string Posix(const std::string& name) const { return root + "/" + name; }

    // The list as it stands, once the posted label notices have arrived: the window numbers of Painters,
    // and the combo's texts.
    std::vector<int> Numbers() const
    {
        std::vector<int> n;
        for (TFormPainter* p : form->Painters)
            n.push_back(p->WindowNumber);
        return n;
    }
    std::vector<std::string> Labels() const
    {
        Pump();
        std::vector<std::string> l;
        for (int i = 0; i < form->ComboFiles->count(); ++i)
            l.push_back(form->ComboFiles->itemText(i).toStdString());
        return l;
    }
    // Labels as MakePictureLabel makes them, in UTF-8.
    static std::string Label(int number, const std::string& name) { return std::to_string(number) + ". " + name; }
    // The combo matches the list, item for item, and shows item 0.
    void ExpectInStep() const
    {
        Pump();
        ASSERT_EQ(form->ComboFiles->count(), static_cast<int>(form->Painters.size()));
        for (size_t i = 0; i < form->Painters.size(); ++i) {
            EXPECT_EQ(form->ComboFiles->itemText(static_cast<int>(i)).toStdString(),
                      QStringFromSjisLossy(MakePictureLabel(form->Painters[i]).CStr()).toStdString());
        }
        if (!form->Painters.empty()) {
            EXPECT_EQ(form->ComboFiles->currentIndex(), 0);
        }
    }
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> t;
        for (const AFakeMessageBox& b : desktop.boxes)
            t.push_back(b.text);
        return t;
    }

    AFakeDesktop desktop;
    std::string root;
    QPointer<TFormQuorvane> form;
};
