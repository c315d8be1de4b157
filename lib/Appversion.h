// The version-block texts of a module, the running system's name and version as texts, and the
// computer and user names.
#pragma once

#include "lib/Filename.h"
#include "lib/Mstring.h"
#include "platform/win32/sysinfo.h"

class AAppVersion {
public:
    // Reads "FileDescription", "ProductVersion", "LegalCopyright" and "InternalName" of the block's
    // first language; raises _TK::ASystemError when the block or one of the texts is missing or empty.
    explicit AAppVersion(const AFileName& moduleFileName);
    virtual ~AAppVersion();

    // The program file's own version texts, read on first use and kept: reading them scans the program
    // file. A failure raises as the constructor does, and the next call reads again.
    static const AAppVersion& Program();

    const AMString& FileDescription() const { return fileDescription_; }
    // The first digit of the product version, "." and the next digit after it ("0" when none);
    // empty when the product version holds no digit. "2, 2, 2, 1" gives "2.2".
    const AMString& ShortVersion() const { return shortVersion_; }
    const AMString& ProductVersion() const { return productVersion_; }
    // Every digit of the product version: "2, 2, 2, 1" gives "2221".
    const AMString& VersionDigits() const { return versionDigits_; }
    const AMString& LegalCopyright() const { return legalCopyright_; }
    const AMString& InternalName() const { return internalName_; }

    // The system texts; the first of them asks the system once for this object. The name of a Windows
    // family's system is its family's name; this system's is its own name and version ("Linux 6.1.0");
    // "Unknown" when the system does not tell.
    AMString GetOSName();
    AMString GetOSMajorText();
    AMString GetOSMinorText();
    AMString GetOSBuildText();

private:
    const OSVERSIONINFOA& SystemVersion();

    AMString fileDescription_;
    AMString shortVersion_;
    AMString productVersion_;
    AMString versionDigits_;
    AMString legalCopyright_;
    AMString internalName_;
    OSVERSIONINFOA systemVersion_{}; // size field 0 until fetched
};

// Empty when the system cannot tell.
AMString GetComputerNameText();
AMString GetUserNameText();
