#include "platform/DbSqliteFunctions.h"

#include "platform/Database.h"

#include <QCollator>
#include <QList>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

namespace cafe::dbdetail {

namespace {

QString utf8Arg(sqlite3_value* value)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return QString::fromUtf8(text, sqlite3_value_bytes(value));
}

void resultText(sqlite3_context* ctx, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

bool isAscii(const char* s, int n)
{
    for (int i = 0; i < n; ++i) {
        if (static_cast<unsigned char>(s[i]) >= 0x80)
            return false;
    }
    return true;
}

// The root collation as it orders printable ASCII once letters are folded: each such byte's place among them
// (from 1), else 0. Taken from the collator itself, so that it cannot disagree with the slow path. ICU gives each
// of them a primary weight of its own and none a contraction, so two texts of them alone compare as the sequences
// of their places do; a byte the collator ties with another stays out and goes the slow way.
std::array<uchar, 256> collationPlaces()
{
    QList<char> bytes;
    for (int c = 0x20; c < 0x7f; ++c) {
        if (c < 'A' || c > 'Z')
            bytes << char(c);
    }
    const QCollator collator(QLocale(QLocale::English, QLocale::UnitedStates));
    auto text = [](char c) { return QString(QLatin1Char(c)); };
    std::stable_sort(bytes.begin(), bytes.end(),
        [&](char a, char b) { return collator.compare(text(a), text(b)) < 0; });
    std::array<uchar, 256> places{};
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const bool tied = (i > 0 && collator.compare(text(bytes[i - 1]), text(bytes[i])) == 0)
            || (i + 1 < bytes.size() && collator.compare(text(bytes[i]), text(bytes[i + 1])) == 0);
        if (!tied)
            places[uchar(bytes[i])] = uchar(i + 1);
    }
    for (int c = 'A'; c <= 'Z'; ++c)
        places[c] = places[c - 'A' + 'a'];
    return places;
}

const std::array<uchar, 256>& kCollationPlace()
{
    static const std::array<uchar, 256> places = collationPlaces();
    return places;
}

bool placedFrom(const std::array<uchar, 256>& places, const char* s, int from, int n)
{
    for (int i = from; i < n; ++i) {
        if (!places[uchar(s[i])])
            return false;
    }
    return true;
}

} // namespace

std::optional<int> placedByteOrder(const char* s1, int n1, const char* s2, int n2)
{
    const std::array<uchar, 256>& places = kCollationPlace();
    const int n = std::min(n1, n2);
    for (int i = 0; i < n; ++i) {
        const uchar a = places[uchar(s1[i])];
        const uchar b = places[uchar(s2[i])];
        if (!a || !b)
            return std::nullopt;
        if (a != b) {
            if (!placedFrom(places, s1, i + 1, n1) || !placedFrom(places, s2, i + 1, n2))
                return std::nullopt;
            return a < b ? -1 : 1;
        }
    }
    if (!placedFrom(places, s1, n, n1) || !placedFrom(places, s2, n, n2))
        return std::nullopt;
    return n1 == n2 ? 0 : (n1 < n2 ? -1 : 1);
}

namespace {

// Case-folded text in the root collation order (as PostgreSQL's ICU "und" orders citext); ties broken by
// code point so that only texts equal after folding compare equal and the order stays total.
int collateUnicase(void*, int n1, const void* p1, int n2, const void* p2)
{
    const auto* s1 = static_cast<const char*>(p1);
    const auto* s2 = static_cast<const char*>(p2);
    // The same text, as a group or a join meets it row after row.
    if (n1 == n2 && std::memcmp(s1, s2, size_t(n1)) == 0)
        return 0;
    // Names, numbers and descriptions are mostly printable ASCII; a sort of 100,000 of them would spend most of
    // its time in the collator.
    if (const std::optional<int> order = placedByteOrder(s1, n1, s2, n2))
        return *order;
    if (n1 == n2 && isAscii(s1, n1) && isAscii(s2, n2) && qstrnicmp(s1, s2, n1) == 0)
        return 0;
    const QString a = QString::fromUtf8(s1, n1).toCaseFolded();
    const QString b = QString::fromUtf8(s2, n2).toCaseFolded();
    thread_local const QCollator collator(QLocale(QLocale::English, QLocale::UnitedStates));
    int c = collator.compare(a, b);
    if (c == 0)
        c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void functionLower(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    resultText(ctx, utf8Arg(argv[0]).toLower());
}

void functionUpper(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    resultText(ctx, utf8Arg(argv[0]).toUpper());
}

bool likeMatch(std::span<const uint> p, std::span<const uint> s, uint escape)
{
    const qsizetype pn = qsizetype(p.size());
    const qsizetype sn = qsizetype(s.size());
    qsizetype pi = 0, si = 0, starP = -1, starS = 0;
    while (si < sn) {
        if (pi < pn) {
            const uint c = p[size_t(pi)];
            if (escape && c == escape && pi + 1 < pn) {
                if (p[size_t(pi + 1)] == s[size_t(si)]) {
                    pi += 2;
                    ++si;
                    continue;
                }
            } else if (c == U'%') {
                starP = ++pi;
                starS = si;
                continue;
            } else if (c == U'_' || c == s[size_t(si)]) {
                ++pi;
                ++si;
                continue;
            }
        }
        if (starP >= 0) {
            pi = starP;
            si = ++starS;
            continue;
        }
        return false;
    }
    while (pi < pn && p[size_t(pi)] == U'%')
        ++pi;
    return pi == pn;
}

// The text's code points case-folded into `out`. ASCII, which most names are, is folded by its bytes as
// toCaseFolded folds it: a search compares every row of a table and would otherwise make three texts for each.
void foldedCodePoints(sqlite3_value* value, std::vector<uint>& out)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    const int n = sqlite3_value_bytes(value);
    if (isAscii(text, n)) {
        out.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            const uchar c = uchar(text[i]);
            out[size_t(i)] = c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
        }
        return;
    }
    const QList<uint> folded = QString::fromUtf8(text, n).toCaseFolded().toUcs4();
    out.assign(folded.cbegin(), folded.cend());
}

// like(pattern, text [, escape]) as SQLite calls it for "text LIKE pattern [ESCAPE escape]". The folded pattern is
// kept with the statement while its value stays the same.
void functionLike(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return sqlite3_result_null(ctx);
    }
    uint escape = 0;
    if (argc == 3) {
        const QList<uint> e = utf8Arg(argv[2]).toUcs4();
        if (e.size() != 1)
            return sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
        escape = e.front();
        escape = QString::fromUcs4(reinterpret_cast<const char32_t*>(&escape), 1).toCaseFolded().toUcs4().value(0, escape);
    }
    using CodePoints = std::vector<uint>;
    const auto* pattern = static_cast<const CodePoints*>(sqlite3_get_auxdata(ctx, 0));
    CodePoints made;
    if (!pattern) {
        foldedCodePoints(argv[0], made);
        pattern = &made;
        sqlite3_set_auxdata(ctx, 0, new CodePoints(made), [](void* kept) { delete static_cast<CodePoints*>(kept); });
    }
    thread_local CodePoints text;
    foldedCodePoints(argv[1], text);
    sqlite3_result_int(ctx, likeMatch(*pattern, text, escape) ? 1 : 0);
}

// date_trunc('day' | 'hour', value) as PostgreSQL has it, on the stored "YYYY-MM-DD HH:MM:SS" text, so that one
// statement groups by day or hour on both backends. Anything else is NULL.
void functionDateTrunc(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) != SQLITE_TEXT)
        return sqlite3_result_null(ctx);
    const auto* unit = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const auto* value = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    const int size = sqlite3_value_bytes(argv[1]);
    char out[20] = "0000-00-00 00:00:00";
    int keep = 0;
    if (qstricmp(unit, "day") == 0)
        keep = 10;
    else if (qstricmp(unit, "hour") == 0)
        keep = 13;
    if (keep == 0 || size < keep || value[4] != '-' || value[7] != '-' || (keep == 13 && value[10] != ' ' && value[10] != 'T'))
        return sqlite3_result_null(ctx);
    memcpy(out, value, size_t(keep));
    sqlite3_result_text(ctx, out, 19, SQLITE_TRANSIENT);
}

} // namespace

QVariantList& answeredOnThisThread()
{
    thread_local QVariantList answered;
    return answered;
}

namespace {

// cafe_answer(n, value): value, kept in slot n of this thread's answers.
void functionAnswer(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const sqlite3_int64 slot = sqlite3_value_int64(argv[0]);
    if (slot < 0 || slot >= kAnswerSlots) {
        sqlite3_result_error(ctx, "cafe_answer: no such slot", -1);
        return;
    }
    QVariantList& answered = answeredOnThisThread();
    if (answered.size() <= slot)
        answered.resize(slot + 1);
    sqlite3_value* value = argv[1];
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        answered[slot] = QVariant(qint64(sqlite3_value_int64(value)));
        break;
    case SQLITE_FLOAT:
        answered[slot] = QVariant(sqlite3_value_double(value));
        break;
    case SQLITE_TEXT:
        answered[slot] = QVariant(utf8Arg(value));
        break;
    case SQLITE_BLOB:
        answered[slot] = QVariant(
            QByteArray(static_cast<const char*>(sqlite3_value_blob(value)), sqlite3_value_bytes(value)));
        break;
    default:
        answered[slot] = QVariant();
        break;
    }
    sqlite3_result_value(ctx, value);
}

} // namespace

void registerSqliteFunctions(sqlite3* h)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    // Text columns are declared NOCASE, which every SQLite tool knows (there it folds ASCII letters only); our
    // connections give it the Unicode rule. UNICASE is what files of older versions name.
    int rc = sqlite3_create_collation_v2(h, "NOCASE", SQLITE_UTF8, nullptr, collateUnicase, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_collation_v2(h, "UNICASE", SQLITE_UTF8, nullptr, collateUnicase, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(h, "lower", 1, flags, nullptr, functionLower, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(h, "upper", 1, flags, nullptr, functionUpper, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(h, "like", 2, flags, nullptr, functionLike, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(h, "like", 3, flags, nullptr, functionLike, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(h, "date_trunc", 2, flags, nullptr, functionDateTrunc, nullptr, nullptr,
                                        nullptr);
    // Called once for each row a write changes: neither deterministic nor for a schema's triggers and views.
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(h, "cafe_answer", 2, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, functionAnswer,
            nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        throw DbError(DbError::ConnectionFailed,
                      QStringLiteral("Cannot register text functions: %1\r\n\r\nDie Textfunktionen der Datenbank lassen sich nicht einrichten.").arg(QString::fromUtf8(sqlite3_errstr(rc))),
                      QString::number(rc));
    }
}

} // namespace cafe::dbdetail
