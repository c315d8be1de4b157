// The surroundings of the main window's dialogs in tests: a private settings store and runtime folder,
// drive T: on the test's temporary folder, message boxes answered and recorded, preferences reset to their
// defaults for every test.
#pragma once

#include "platform/win32/drives.h"
#include "platform/win32/gui.h"
#include "support/program_temp_dir.h"
#include "ui/services/Preference.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

struct AMainDialogTest : ::testing::Test {
    void SetUp() override
    {
        // Preferences an earlier test left behind are written as they go: to that test's store, before this
        // test's store is named.
        APreference::Release();
        dir = ProgramTempDir("gp-ui-main-test");
        std::filesystem::remove_all(dir + "/registry");
        setenv("GLIMMERPRESS_REGISTRY", (dir + "/registry").c_str(), 1);
        setenv("GLIMMERPRESS_RUNTIME_DIR", (dir + "/run").c_str(), 1);
        setenv("GLIMMERPRESS_DRIVES", ("T=" + dir).c_str(), 1);
        w32::ReloadDriveTable();
        SetMessageBoxResponder([this](HWND owner, const std::string& text, const std::string& caption, UINT flags) {
            boxes.push_back({owner, text, caption, flags});
            return DefaultMessageBoxAnswer(flags);
        });
        APreference::Instance(); // every value at its default
    }
    void TearDown() override
    {
        SetMessageBoxResponder(nullptr);
        APreference::Release();
    }

    struct ABox {
        HWND owner;
        std::string text;
        std::string caption;
        UINT flags;
    };
    std::string dir;
    std::vector<ABox> boxes;
};
