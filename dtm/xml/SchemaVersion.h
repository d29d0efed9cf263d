// The four-part version of an FDT schema (major.minor.release.build), as the communication
// documents and the frame's channels state it.
#pragma once

#include "platform/com/Bstr.h"

class SchemaVersion {
public:
    SchemaVersion() = default;
    SchemaVersion(LONG major, LONG minor, LONG release, LONG build);
    SchemaVersion(const SchemaVersion&) = default;
    SchemaVersion& operator=(const SchemaVersion&) = default;
    virtual ~SchemaVersion() = default;

    void Set(LONG major, LONG minor, LONG release, LONG build);
    void Assign(const SchemaVersion& other) { *this = other; }

    // 0 when all four parts are equal; otherwise, at the first part that differs (major,
    // minor, release, build), this version's part minus the given one: positive when this
    // version is the newer one.
    LONG Compare(LONG major, LONG minor, LONG release, LONG build) const;
    LONG CompareWith(const SchemaVersion& other) const;

    // Reads a version text. All four parts are reset first. A text with two or more dots is
    // the dotted form, one decimal number per part ("1.2.1.0"); a text with one dot is the
    // FDT form, in which each character after the dot is one further part ("1.21" is
    // 1.2.1.0, "1.2" is 1.2.0.0). A text it cannot read raises and leaves all parts 0: 573
    // without a dot, with more than four parts or with a character that is not a digit in
    // the FDT form; the number conversions' errors ("Input is empty", "Input format is not
    // valid", "Value is out of range") for the numbers.
    void Parse(const _bstr_t& text);

    LONG GetMajor() const { return m_major; }
    LONG GetMinor() const { return m_minor; }
    LONG GetRelease() const { return m_release; }
    LONG GetBuild() const { return m_build; }

    friend bool operator==(const SchemaVersion& a, const SchemaVersion& b) { return a.CompareWith(b) == 0; }

private:
    LONG m_major = 0;
    LONG m_minor = 0;
    LONG m_release = 0;
    LONG m_build = 0;
};
