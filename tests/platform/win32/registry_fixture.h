// A settings store of its own for each test: a fresh folder named by GLIMMERPRESS_REGISTRY, and short
// ways to make keys, set values and read them back.
#pragma once

#include "platform/win32/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace regtest {

namespace fs = std::filesystem;

// The registry calls give LONG, the shared error codes are DWORD.
constexpr LONG Code(DWORD error) { return static_cast<LONG>(error); }

inline std::string Text(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The lines of a file (what a process said on stderr).
inline std::vector<std::string> Lines(const fs::path& file)
{
    std::vector<std::string> lines;
    std::istringstream in(Text(file));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class RegistryStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/gp-reg-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        Point(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    static void Point(const fs::path& folder) { ::setenv("GLIMMERPRESS_REGISTRY", folder.c_str(), 1); }

    static HKEY Create(const char* path)
    {
        HKEY k = 0;
        EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr),
                  Code(ERROR_SUCCESS));
        return k;
    }
    static void Set(HKEY k, const char* name, const std::string& bytes, DWORD type = REG_SZ)
    {
        EXPECT_EQ(RegSetValueExA(k, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                                 static_cast<DWORD>(bytes.size())),
                  Code(ERROR_SUCCESS));
    }
    // The value's bytes, or "<missing>" / "<no key>".
    static std::string Get(const char* path, const char* name, DWORD* type = nullptr)
    {
        HKEY k = 0;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &k) != Code(ERROR_SUCCESS))
            return "<no key>";
        struct AClose { // also when the query throws: a handle left open would hold back later batches
            HKEY key;
            ~AClose() { RegCloseKey(key); }
        } close{k};
        BYTE buf[512];
        DWORD size = sizeof buf;
        const LONG rc = RegQueryValueExA(k, name, nullptr, type, buf, &size);
        if (rc != Code(ERROR_SUCCESS))
            return "<missing>";
        return std::string(reinterpret_cast<char*>(buf), size);
    }
    std::string FileText() const { return Text(dir_ / "user.reg"); }

    fs::path dir_;
};

} // namespace regtest
