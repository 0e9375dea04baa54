/*
 * Finds a component's version by scanning raw bytes for the record's signature and comparing the
 * name stored behind it. No file format is parsed, so the record may lie at any offset.
 */
#include "common/VersionRecord.h"

#include <QFile>

#include <cstring>

namespace cafe {

namespace {

std::uint32_t readLe32(const char* p)
{
    // Through unsigned bytes, so that values above 127 are not sign-extended, and independent of
    // the host's byte order and alignment.
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return std::uint32_t(u[0]) | std::uint32_t(u[1]) << 8 | std::uint32_t(u[2]) << 16 | std::uint32_t(u[3]) << 24;
}

} // namespace

QString fileVersionText(const FixedVersionInfo& info)
{
    // The upper 16 bits come first: 0x00040002 gives "4.2".
    return QStringLiteral("%1.%2.%3.%4")
        .arg(info.fileVersionMS >> 16)
        .arg(info.fileVersionMS & 0xFFFFu)
        .arg(info.fileVersionLS >> 16)
        .arg(info.fileVersionLS & 0xFFFFu);
}

QString findFileVersion(const QByteArray& bytes, const QString& component)
{
    const QByteArray name = component.toLatin1();
    // At most 31 characters, which leaves room for the closing NUL.
    if (name.isEmpty() || name.size() >= kVersionNameSize)
        return {};
    static const char signature[4] = {'\xBD', '\x04', '\xEF', '\xFE'};
    const QByteArrayView needle(signature, 4);
    constexpr qsizetype recordSize = qsizetype(sizeof(VersionRecord));
    // The bound keeps the whole record inside the bytes before its name is read. After a mismatch
    // the search resumes one byte further on.
    for (qsizetype at = bytes.indexOf(needle); at >= 0 && at + recordSize <= bytes.size();
         at = bytes.indexOf(needle, at + 1)) {
        const char* p = bytes.constData() + at;
        const char* stored = p + sizeof(FixedVersionInfo);
        // The name must match exactly and be NUL-terminated within its field.
        if (std::memcmp(stored, name.constData(), size_t(name.size())) != 0 || stored[name.size()] != '\0')
            continue;
        FixedVersionInfo info{};
        info.signature = readLe32(p);
        info.structVersion = readLe32(p + 4);
        info.fileVersionMS = readLe32(p + 8);
        info.fileVersionLS = readLe32(p + 12);
        return fileVersionText(info);
    }
    return {};
}

QString fileVersionOf(const QString& path, const QString& component)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("N/A");
    const QString version = findFileVersion(file.readAll(), component);
    return version.isEmpty() ? QStringLiteral("N/A") : version;
}

} // namespace cafe
