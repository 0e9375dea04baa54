#pragma once

#include <QString>

#include <cstdint>

namespace cafe {

// The fixed version layout of the system's deliverables (52 bytes, little-endian), followed by the component's
// name, so that the diagnosis tool can read a workstation's versions out of the installed files.
struct FixedVersionInfo {
    std::uint32_t signature;        // 0xFEEF04BD
    std::uint32_t structVersion;    // 0x00010000
    std::uint32_t fileVersionMS;    // major << 16 | minor
    std::uint32_t fileVersionLS;    // build << 16 | revision
    std::uint32_t productVersionMS;
    std::uint32_t productVersionLS;
    std::uint32_t fileFlagsMask;
    std::uint32_t fileFlags;
    std::uint32_t fileOS;
    std::uint32_t fileType;
    std::uint32_t fileSubtype;
    std::uint32_t fileDateMS;
    std::uint32_t fileDateLS;
};
static_assert(sizeof(FixedVersionInfo) == 52, "the fixed version layout is 52 bytes");

constexpr std::uint32_t kVersionSignature = 0xFEEF04BDu;
constexpr int kVersionNameSize = 32; // the component name, NUL-padded

struct VersionRecord {
    FixedVersionInfo info;
    char component[kVersionNameSize];
};
static_assert(sizeof(VersionRecord) == 52 + kVersionNameSize);

constexpr VersionRecord makeVersionRecord(const char* component, std::uint16_t major, std::uint16_t minor,
                                          std::uint16_t build, std::uint16_t revision)
{
    VersionRecord r{};
    r.info.signature = kVersionSignature;
    r.info.structVersion = 0x00010000u;
    r.info.fileVersionMS = std::uint32_t(major) << 16 | minor;
    r.info.fileVersionLS = std::uint32_t(build) << 16 | revision;
    r.info.productVersionMS = r.info.fileVersionMS;
    r.info.productVersionLS = r.info.fileVersionLS;
    for (int i = 0; i < kVersionNameSize - 1 && component[i]; ++i)
        r.component[i] = component[i];
    return r;
}

// The version every deliverable of this release carries.
constexpr std::uint16_t kReleaseMajor = 4, kReleaseMinor = 0, kReleaseBuild = 0, kReleaseRevision = 0;

// Scans a file for the record of `component`. "a.b.c.d" of its file version (each part unsigned), or "N/A"
// when the file cannot be read or holds no such record.
QString fileVersionOf(const QString& path, const QString& component);
// The same over bytes already read; an empty text when there is no record.
QString findFileVersion(const QByteArray& bytes, const QString& component);
// "a.b.c.d" of a record's file version.
QString fileVersionText(const FixedVersionInfo& info);

} // namespace cafe

// Puts a component's version record into the binary that links this translation unit. The symbol is external
// (cafe_version_record_<component>), so a library's record can be kept by the linker with
// `-Wl,--undefined=cafe_version_record_<component>` (cafe_keep_version_record in CMake does that).
#define CAFE_VERSION_RECORD(component, major, minor, build, revision)                                   \
    extern "C" {                                                                                        \
    extern const ::cafe::VersionRecord cafe_version_record_##component;                                 \
    __attribute__((used)) const ::cafe::VersionRecord cafe_version_record_##component =                 \
        ::cafe::makeVersionRecord(#component, major, minor, build, revision);                           \
    }
