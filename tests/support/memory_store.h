// A settings store in memory, for tests: sections of named text values; writes can be made to fail.
#pragma once

#include "lib/Recordbase.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

class AMemoryStore : public _TK::ARecordBase {
public:
    bool Read(const char* section, const char* name, char* buffer, uint32_t& size) override
    {
        auto s = values.find(section);
        if (s == values.end())
            return false;
        auto v = s->second.find(name);
        if (v == s->second.end() || v->second.size() > size)
            return false;
        std::memcpy(buffer, v->second.data(), v->second.size());
        size = static_cast<uint32_t>(v->second.size());
        return true;
    }
    bool Write(const char* section, const char* name, const char* data, uint32_t size) override
    {
        if (failWritesAfter == 0)
            return false;
        if (failWritesAfter > 0)
            --failWritesAfter;
        values[section][name] = std::string(data, size);
        return true;
    }
    bool DeleteKey(const char* section) override { return values.erase(section) > 0; }
    bool DeleteValue(const char* section, const char* name) override
    {
        auto s = values.find(section);
        return s != values.end() && s->second.erase(name) > 0;
    }
    // The stored text of a value ("" when missing).
    std::string Value(const std::string& section, const std::string& name) const
    {
        auto s = values.find(section);
        if (s == values.end())
            return {};
        auto v = s->second.find(name);
        if (v == s->second.end())
            return {};
        // Values are written with their terminating zero, as registry strings are.
        std::string text = v->second;
        if (!text.empty() && text.back() == '\0')
            text.pop_back();
        return text;
    }

    std::map<std::string, std::map<std::string, std::string>> values;
    int failWritesAfter = -1; // writes left before every write fails; -1: never
};
