// The settings store on the registry under one base key; sections are sub-keys of it. What one object
// writes reaches the file in one piece, when the object ends.
#pragma once

#include "lib/Filename.h"
#include "lib/Recordbase.h"

namespace _TK {

enum TRegistryRoot : unsigned char { rrCurrentUser = 0, rrLocalMachine = 1 };

class ARegistry : public ARecordBase {
public:
    // Reads "Record Base" / "encoding" and writes it back, so the key exists after the first use.
    ARegistry(TRegistryRoot root, const char* baseKey, TRecordEncoding encoding);
    ~ARegistry() override;

    // Each call opens the key (base key joined with the section) for itself and closes it again.
    bool Read(const char* section, const char* name, char* buffer, uint32_t& size) override;
    bool Write(const char* section, const char* name, const char* data, uint32_t size) override;
    bool DeleteKey(const char* section) override;
    bool DeleteValue(const char* section, const char* name) override;

private:
    // Empty when the joined path is too long for a name: such a key is never touched, since the empty
    // path would name the root itself.
    AFileName KeyPath(const char* section) const;

    TRegistryRoot root_;
    AFileName baseKey_;
    std::uintptr_t held_ = 0; // the base key's handle
};

} // namespace _TK
